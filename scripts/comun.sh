# The steps the start scripts share, run from the project folder.

# Installs what is missing and builds.
construye() {
  ./scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build
}

# Prepares the plant folder ./plant (its files are never overwritten).
prepara_planta() {
  ./scripts/prepare-plant.sh build plant
  ./build/tools/kstrplanta plant
}

# planta_iniciada PROGRAM FILES: stops unless the main program has started once on ./plant and
# written the settings PROGRAM reads (FILES).
planta_iniciada() {
  if [ ! -e plant/ZUL/KTDirec.ZUL ]; then
    echo "The main program has not started on ./plant yet: run ./scripts/run.sh once first, so that" >&2
    echo "it writes the settings $1 reads ($2)." >&2
    exit 1
  fi
}
