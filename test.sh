#!/usr/bin/env bash
# Builds the project and runs every test through CTest; arguments go to CTest (-R <pattern>
# runs some). $W260_BUILD_DIR and $W260_JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")"

build_dir=$(bash scripts/build.sh)

# Two private MariaDB servers for the tests of database type "MYSQL", on loopback only; they
# are stopped however the run ends. The tests find them through W260_TEST_MARIADB (set up as
# the system's own servers are) and W260_TEST_MARIADB_OLD (latin1, MyISAM and a lax sql_mode,
# as older installations run).
mariadb_dir="$(realpath "$build_dir")/mariadb-test"
mariadb_old_dir="$(realpath "$build_dir")/mariadb-test-old"
trap 'bash scripts/mariadb-test-server.sh stop "$mariadb_dir";
      bash scripts/mariadb-test-server.sh stop "$mariadb_old_dir"' EXIT
trap 'exit 130' INT TERM
bash scripts/mariadb-test-server.sh start "$mariadb_dir"
W260_MARIADB_OLD_DEFAULTS=1 bash scripts/mariadb-test-server.sh start "$mariadb_old_dir"
export W260_TEST_MARIADB="$mariadb_dir/connection.env"
export W260_TEST_MARIADB_OLD="$mariadb_old_dir/connection.env"

# Fixed locale and time zone, and no desktop opener, whatever the calling shell has.
export TZ=Europe/Berlin LC_ALL=C.UTF-8 W260_NO_SHELL_OPEN=1 QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "${W260_JOBS:-$(nproc)}" "$@"
