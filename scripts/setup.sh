#!/usr/bin/env bash
# Installs the Debian packages the suite builds and tests with; does nothing when all are present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite
  libsqlite3-dev sqlite3 unixodbc-dev unixodbc odbcinst libsqliteodbc
  libcurl4-openssl-dev libzip-dev libpugixml-dev libboost-math-dev libsodium-dev
  mdbtools googletest libgtest-dev libgmock-dev libbenchmark-dev
  socat fonts-dejavu-core poppler-utils qt6-translations-l10n
  xvfb xdotool openbox x11-utils imagemagick
  espeak-ng alsa-utils
  python3-openpyxl python3-pil python3-aiosmtpd xclip xdg-utils openssl chromium
  mdbtools-dev
  postgresql odbc-postgresql
  tdsodbc
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
