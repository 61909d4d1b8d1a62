#!/usr/bin/env bash
# Installs what is missing, builds, prepares the plant folder ./plant and starts the repair
# tool Remendo2012 on it. The tool reads the settings the main program writes at its first
# start on the plant (KTDirec.ZUL): run ./scripts/run.sh once before.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/comun.sh
construye
prepara_planta
planta_iniciada "the repair tool" "plant/ZUL/KTDirec.ZUL"
export KSTR_HOME="$PWD/plant"
exec ./build/apps/Remendo2012/Remendo2012 "$@"
