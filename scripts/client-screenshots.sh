#!/usr/bin/env bash
# Renders the client's main window on the page "Projektstruktur" on a virtual X display, on a
# copy of the demo database with its project rows, and writes the picture into docs/screenshots/
# (or the given folder). The client runs as planners start it and ends after its first paint
# (W260_CLIENT_QUIT_AFTER_START, W260_CLIENT_GRAB).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${W260_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
out=${1:-$root/docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cmake --build "$build" --target W260Client VqInst w260_make_demo_db -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/temp"
"$build/db/w260_make_demo_db" "$work/planung.db"
ln "$build/bin/W260Client" "$work/W260Client" 2>/dev/null || cp "$build/bin/W260Client" "$work/"
vqinst="$build/setup/VqInst"
"$vqinst" CRYPATCH "$work/W260Client.uli" USERLOGIN DBTYPE ADOMDB >/dev/null
"$vqinst" CRYPATCH "$work/W260Client.uli" USERLOGIN DBDATABASEFILE "$work/planung.db" >/dev/null
"$vqinst" CRYPATCH "$work/W260Client.uli" USERLOGIN DIRTEMP "$work/temp/" >/dev/null

# The page "Projektstruktur", a window size, and a tree opened down to a plant element.
printf '[frmW260Client]\r\nPage1=1\r\nWidth=1280\r\nHeight=760\r\n' > "$work/temp/W260Client.inp"
printf '1.2.3.2.7\r\n1.2.3.2\r\n1.2.3\r\n1.1\r\n1.2\r\n1\r\n2\r\n' > "$work/temp/W260Client.ip1"

TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb W260_CLIENT_QUIT_AFTER_START=1 \
  W260_CLIENT_GRAB="$out/W260Client-projektstruktur.png" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$work/W260Client"
echo "wrote $out/W260Client-projektstruktur.png"
