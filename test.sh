#!/usr/bin/env bash
# Builds the project and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"

build_dir=$(bash scripts/build.sh)

# A private MariaDB server for the tests of database type "MYSQL", on loopback only; it is
# stopped however the run ends. The tests find it through W260_TEST_MARIADB.
mariadb_dir="$(realpath "$build_dir")/mariadb-test"
trap 'bash scripts/mariadb-test-server.sh stop "$mariadb_dir"' EXIT
trap 'exit 130' INT TERM
bash scripts/mariadb-test-server.sh start "$mariadb_dir"
export W260_TEST_MARIADB="$mariadb_dir/connection.env"

# Fixed locale and time zone, and no desktop opener, whatever the calling shell has.
export TZ=Europe/Berlin LC_ALL=C.UTF-8 W260_NO_SHELL_OPEN=1 QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
