#!/usr/bin/env bash
# Builds the project, makes the demo database and the login files, and starts the planners'
# client. Until the client program is part of the build, it makes the catalogue report of the
# demo database as a PDF instead (through the report server, without a display) and says so.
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

client="$bin/W260Client"
[[ -x "$client" ]] || client="$build_dir/client/W260Client"
if [[ -x "$client" ]]; then
  exec "$client"
fi

echo "run.sh: the client program W260Client is not part of this build yet."
echo "run.sh: making the catalogue report of the demo database with the report server instead:"
W260_BUILD_DIR="$build_dir" bash scripts/catalogue-pdf.sh "$demo/catalogue"
