#!/usr/bin/env bash
# Installs what is missing, builds, prepares the plant folder ./plant and starts the repair
# tool Remendo2012 on it. The tool reads the settings the main program writes at its first
# start on the plant (KTDirec.ZUL): run ./scripts/run.sh once before.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
./scripts/prepare-plant.sh build plant
./build/tools/kstrplanta plant
if [ ! -e plant/ZUL/KTDirec.ZUL ]; then
  echo "The main program has not started on ./plant yet: run ./scripts/run.sh once first, so that" >&2
  echo "it writes the settings the repair tool reads (plant/ZUL/KTDirec.ZUL)." >&2
  exit 1
fi
export KSTR_HOME="$PWD/plant"
exec ./build/apps/Remendo2012/Remendo2012 "$@"
