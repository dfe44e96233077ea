#!/usr/bin/env bash
# Installs what is missing, configures and builds the project into $W260_BUILD_DIR (default
# build/) with $W260_JOBS jobs (default: one per processor). Prints the build folder on its last
# line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh >&2

build_dir=${W260_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "${W260_JOBS:-$(nproc)}" >&2
echo "$build_dir"
