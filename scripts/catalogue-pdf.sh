#!/usr/bin/env bash
# Makes the catalogue report QEB91 of a planning database as a PDF file, without a display, and
# prints the PDF's path on its last line.
#
#   scripts/catalogue-pdf.sh [work folder] [database file] [report folder]
#
# The work folder (default: <build folder>/catalogue) receives the exchange file and the PDF.
# Without a database file a demo database is made there once (demo.mdb, with w260_make_demo_db);
# ./run.sh passes its own demo database, the one the client edits. The report templates come
# from the report folder (default: the project's reports/). The report server W260Repo is built
# into <build folder>/bin when it is not there yet ($W260_BUILD_DIR, default build/); its login
# file W260Repo.uli beside it is written when missing. The request is a plain exchange file
# (mode 0600); W260Repo answers into it, enciphered.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build_dir=${W260_BUILD_DIR:-build}
build_dir=$(cd "$build_dir" 2>/dev/null && pwd || echo "$root/$build_dir")
server="$build_dir/bin/W260Repo"
make_db="$build_dir/db/w260_make_demo_db"
if [[ ! -x "$server" || ! -x "$make_db" ]]; then
  bash scripts/setup.sh >&2
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target W260Repo w260_make_demo_db >&2
fi

work=${1:-$build_dir/catalogue}
mkdir -p "$work"
work=$(cd "$work" && pwd)
db=${2:-$work/demo.mdb}
if [[ ! -f "$db" ]]; then
  if [[ -n "${2:-}" ]]; then
    echo "catalogue-pdf.sh: the database file $db does not exist" >&2
    exit 1
  fi
  "$make_db" "$db" >&2
fi
db=$(cd "$(dirname "$db")" && pwd)/$(basename "$db")
reports=${3:-$root/reports/}

umask 077
mkdir -p "$work/temp"
if [[ ! -f "$server.uli" ]]; then
  printf '[USERLOGIN]\r\nDIRTEMP=$%s/\r\nDIRREPO=$%s\r\n' "$work/temp" "$reports" >"$server.uli"
fi

request="$work/REPO0001.REP"
rm -f "$request"
printf '%s\r\n' \
  '[ParamRpcRequest]' \
  'Rq_DbType=ADOMDB' \
  "Rq_DatabaseFile=$db" \
  '' \
  '[ParamRpcMethode]' \
  'Rm_Methode=QEB91' \
  'Rm_ReportName=QEB91' \
  "Rm_ReportDir=$reports" \
  "Rm_OutputClientDir=$work/" \
  'Rm_OutputFilePattern=Katalog' \
  'Rm_OutputFileType=PDF' \
  'Rm_ViewerModus=OUTPUT' \
  'Rm_TransferTyp=INIFILE' >"$request"

marker="$work/.started"
touch "$marker"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM W260_NO_SHELL_OPEN=1 "$server" "$request"
pdf=$(find "$work" -maxdepth 1 -name 'Katalog*.pdf' -newer "$marker" | sort | tail -n 1)
rm -f "$marker"
if [[ -z "$pdf" ]]; then
  echo "catalogue-pdf.sh: W260Repo wrote no PDF; its answer is in $request" >&2
  exit 1
fi
echo "$pdf"
