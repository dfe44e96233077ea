#!/usr/bin/env bash
# Builds the project and starts the planners' client.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/setup.sh

build_dir=${W260_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

client="$build_dir/client/W260Client"
if [[ ! -x "$client" ]]; then
  echo "run.sh: the foundation libraries are built; the client program W260Client is not part of this build yet."
  echo "run.sh: ./test.sh runs the tests of what is built."
  exit 0
fi
exec "$client"
