#!/usr/bin/env bash
# Builds the project and starts the planners' client.
set -euo pipefail
cd "$(dirname "$0")"

build_dir=$(bash scripts/build.sh)

client="$build_dir/client/W260Client"
if [[ ! -x "$client" ]]; then
  echo "run.sh: the foundation and database libraries are built; the client program W260Client is not part of this build yet."
  echo "run.sh: ./test.sh runs the tests of what is built."
  exit 0
fi
exec "$client"
