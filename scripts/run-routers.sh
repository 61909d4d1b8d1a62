#!/usr/bin/env bash
# Installs what is missing, builds, prepares the plant folder ./plant and starts one of the
# routers on it: ./scripts/run-routers.sh excel|sql|dde [arguments]. The routers read the
# settings the main program writes at its first start on the plant (KTDirec.ZUL,
# TavDirec.ZUL): run ./scripts/run.sh once before. The acquisition configuration database that
# TavDirec.ZUL names first is made when missing, and each router gets a sample channel there
# when it has none.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/comun.sh
case "${1:-}" in
  excel) programa=TavExcel2012 ;;
  sql) programa=TavSQL2012 ;;
  dde) programa=TavDDE2012 ;;
  *) echo "usage: $0 excel|sql|dde [arguments]" >&2; exit 2 ;;
esac
shift
construye
prepara_planta
planta_iniciada "the routers read" "plant/ZUL/KTDirec.ZUL and TavDirec.ZUL"
./build/tools/kstrplanta --canales plant
export KSTR_HOME="$PWD/plant"
exec "./build/apps/$programa/$programa" "$@"
