#!/usr/bin/env bash
# Installs what is missing, builds and starts the converter Kvert2012 with ./plant as its
# program folder: its report KvertReport.txt and its own settings file Kvert2012.ZUL stand
# there, and "Convertir" of page "MDB Conf" proposes plant/KSTR2012.MDB as the 2012 database.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/comun.sh
construye
mkdir -p plant
export KSTR_HOME="$PWD/plant"
exec ./build/apps/Kvert2012/Kvert2012 "$@"
