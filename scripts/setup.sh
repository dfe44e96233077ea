#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  googletest libgtest-dev libgmock-dev
  qt6-base-dev qt6-translations-l10n
  libsqlite3-dev
  libmariadb-dev mariadb-server
  unixodbc-dev tdsodbc libsqliteodbc odbc-mariadb
  libcrypto++-dev
  libzip-dev libpugixml-dev libxlsxwriter-dev
  fonts-dejavu-core
  xdg-utils
  xvfb xauth
  python3 python3-openpyxl python3-xlrd python3-pycryptodome poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
