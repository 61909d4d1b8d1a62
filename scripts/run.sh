#!/usr/bin/env bash
# Installs what is missing, builds, prepares the plant folder ./plant and starts kstr2012 on it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
./scripts/prepare-plant.sh build plant
./build/tools/kstrplanta plant
export KSTR_HOME="$PWD/plant"
exec ./build/apps/kstr2012/kstr2012 "$@"
