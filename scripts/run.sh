#!/usr/bin/env bash
# Installs what is missing, builds, prepares the plant folder ./plant and starts kstr2012 on it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/comun.sh
construye
prepara_planta
export KSTR_HOME="$PWD/plant"
exec ./build/apps/kstr2012/kstr2012 "$@"
