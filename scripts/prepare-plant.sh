#!/usr/bin/env bash
# prepare-plant.sh <build-dir> <plant-dir>: copies the shipped files into the plant folder,
# leaving every file that is already there untouched.
set -euo pipefail
build="$1"; plant="$2"
mkdir -p "$plant"
( cd "$build/plant-template" && find . -type d ) | while read -r d; do mkdir -p "$plant/$d"; done
( cd "$build/plant-template" && find . -type f ) | while read -r f; do
  [ -e "$plant/$f" ] || cp "$build/plant-template/$f" "$plant/$f"
done
