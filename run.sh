#!/usr/bin/env bash
# Builds the project, makes the demo database and the login files, and starts the planners'
# client on the demo database. Where there is no display (neither DISPLAY nor WAYLAND_DISPLAY),
# it says so and makes the catalogue report of the demo database as a PDF instead (through the
# report server, which needs no display).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

build_dir=$(bash scripts/build.sh)
build_dir=$(cd "$build_dir" && pwd)
bin="$build_dir/bin"

# The demo database, made once.
demo="$build_dir/demo"
mkdir -p "$demo/temp"
db="$demo/planung.db"
if [[ ! -f "$db" ]]; then
  "$build_dir/db/w260_make_demo_db" "$db"
  echo "run.sh: demo database $db"
fi

# Login files beside the programs, enciphered, written with the set-up tool.
vqinst="$build_dir/setup/VqInst"
for program in W260Client W260Repo; do
  uli="$bin/$program.uli"
  [[ -f "$uli" ]] && continue
  "$vqinst" CRYPATCH "$uli" USERLOGIN DBTYPE ADOMDB
  "$vqinst" CRYPATCH "$uli" USERLOGIN DBDATABASEFILE "$db"
  "$vqinst" CRYPATCH "$uli" USERLOGIN DIRTEMP "$demo/temp/"
  "$vqinst" CRYPATCH "$uli" USERLOGIN DIRREPO "$root/reports/"
  "$vqinst" CRYPATCH "$uli" USERLOGIN REPSERVER "$bin/W260Repo"
  echo "run.sh: login file $uli"
done

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$bin/W260Client"
fi

echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so instead of the client the catalogue report of the demo database is made as a PDF:"
W260_BUILD_DIR="$build_dir" bash scripts/catalogue-pdf.sh "$demo/catalogue"
