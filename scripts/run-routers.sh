#!/usr/bin/env bash
# Installs what is missing, builds, prepares the plant folder ./plant and starts one of the
# routers on it: ./scripts/run-routers.sh excel|sql|dde [arguments]. The routers read the
# settings the main program writes at its first start on the plant (KTDirec.ZUL,
# TavDirec.ZUL): run ./scripts/run.sh once before. The acquisition configuration database that
# TavDirec.ZUL names first is made when missing, and each router gets a sample channel there
# when it has none.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  excel) programa=TavExcel2012 ;;
  sql) programa=TavSQL2012 ;;
  dde) programa=TavDDE2012 ;;
  *) echo "usage: $0 excel|sql|dde [arguments]" >&2; exit 2 ;;
esac
shift
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
./scripts/prepare-plant.sh build plant
./build/tools/kstrplanta plant
if [ ! -e plant/ZUL/KTDirec.ZUL ]; then
  echo "The main program has not started on ./plant yet: run ./scripts/run.sh once first, so that" >&2
  echo "it writes the settings the routers read (plant/ZUL/KTDirec.ZUL and TavDirec.ZUL)." >&2
  exit 1
fi
./build/tools/kstrplanta --canales plant
export KSTR_HOME="$PWD/plant"
exec "./build/apps/$programa/$programa" "$@"
