#!/usr/bin/env bash
# Installs what is missing, builds, prepares the plant folder ./plant and starts the acquisition
# station TAV2012 on it. The station reads the settings the main program writes at its first
# start on the plant (KTDirec.ZUL, TavDirec.ZUL): run ./scripts/run.sh once before.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/comun.sh
construye
prepara_planta
planta_iniciada "the station" "plant/ZUL/KTDirec.ZUL and TavDirec.ZUL"
export KSTR_HOME="$PWD/plant"
exec ./build/apps/TAV2012/TAV2012 "$@"
