#!/usr/bin/env bash
# Builds the four programs and the demo tool (nothing else: no tests, no benchmarks), makes the
# demo (database, report templates, folder for the reports) and the login files, and starts the
# planners' client on the demo database. Where there is no display (neither DISPLAY nor
# WAYLAND_DISPLAY), it says so and makes the catalogue report of the same demo database as a PDF
# instead (through the report server, which needs no display).
#
# The demo lives in <build folder>/demo: planung.db (the database), reports/ (a copy of the
# report templates, which the report designer may change), temp/ (the user's settings and the
# reports made). It is made once; remove that folder to start again with a fresh one.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

bash scripts/setup.sh >&2
build_dir=${W260_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_dir=$(cd "$build_dir" && pwd)

# The build prints one line per tenth of the way (one running line on a terminal); the
# compiler's own lines go to a log, which is shown when the build fails.
log="$build_dir/run-build.log"
progress() {
  local line p shown=-1
  : >"$log"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[\ *([0-9]+)%\] ]] || continue
    p=${BASH_REMATCH[1]}
    if [[ -t 1 ]]; then
      printf '\rrun.sh: build %3d %%' "$p"
    elif ((p / 10 > shown)); then
      shown=$((p / 10))
      echo "run.sh: build $p %"
    fi
  done
  if [[ -t 1 ]]; then echo; fi
}
echo "run.sh: building W260Client, W260Repo, Qel103, VqInst and w260_make_demo_db" \
  "(the first build takes a while; see README) ..."
if ! cmake --build "$build_dir" -j "$(nproc)" \
  --target W260Client W260Repo Qel103 VqInst w260_make_demo_db 2>&1 | progress; then
  echo "run.sh: the build failed; its last lines (all of them in $log):" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
bin="$build_dir/bin"

# The demo: the database and a copy of the report templates, each made once.
demo="$build_dir/demo"
mkdir -p "$demo/temp"
db="$demo/planung.db"
if [[ ! -f "$db" ]]; then
  "$build_dir/db/w260_make_demo_db" "$db"
  echo "run.sh: demo database $db"
fi
reports="$demo/reports"
new_reports=0
if [[ ! -d "$reports" ]]; then
  cp -R "$root/reports" "$reports"
  new_reports=1
  echo "run.sh: report templates copied to $reports"
fi

# Login files beside the programs, enciphered, written with the set-up tool. A login file of an
# earlier run (which named the project's own templates) is pointed at a copy made just now.
vqinst="$bin/VqInst"
for program in W260Client W260Repo; do
  uli="$bin/$program.uli"
  if [[ -f "$uli" ]]; then
    if ((new_reports)); then
      "$vqinst" CRYPATCH "$uli" USERLOGIN DIRREPO "$reports/"
      echo "run.sh: login file $uli now takes the report templates from $reports"
    fi
    continue
  fi
  "$vqinst" CRYPATCH "$uli" USERLOGIN DBTYPE ADOMDB
  "$vqinst" CRYPATCH "$uli" USERLOGIN DBDATABASEFILE "$db"
  "$vqinst" CRYPATCH "$uli" USERLOGIN DIRTEMP "$demo/temp/"
  "$vqinst" CRYPATCH "$uli" USERLOGIN DIRREPO "$reports/"
  "$vqinst" CRYPATCH "$uli" USERLOGIN REPSERVER "$bin/W260Repo"
  echo "run.sh: login file $uli"
done

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: starting W260Client on $db; reports land in $demo/temp/"
  exec "$bin/W260Client"
fi

echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so instead of the client the catalogue report of the demo database $db is made as a PDF:"
W260_BUILD_DIR="$build_dir" bash scripts/catalogue-pdf.sh "$demo/catalogue" "$db" "$reports/"
