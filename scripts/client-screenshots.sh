#!/usr/bin/env bash
# Renders the main window of W260Client on the demo catalogue on a virtual X display and writes
# the pictures into docs/screenshots/ (or the given folder): the master-structure form with a
# level-4 rule selected (its rules and their visibility), and the same after a search.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${W260_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
out=${1:-$root/docs/screenshots}
mkdir -p "$out"

cmake --build "$build" --target W260Client VqInst w260_make_demo_db -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/temp"
"$build/db/w260_make_demo_db" "$work/planung.db" >/dev/null
ln "$build/bin/W260Client" "$work/W260Client" 2>/dev/null || cp "$build/bin/W260Client" "$work/"
uli="$work/W260Client.uli"
"$build/setup/VqInst" CRYPATCH "$uli" USERLOGIN DBTYPE ADOMDB
"$build/setup/VqInst" CRYPATCH "$uli" USERLOGIN DBDATABASEFILE "$work/planung.db"
"$build/setup/VqInst" CRYPATCH "$uli" USERLOGIN DIRTEMP "$work/temp/"
"$build/setup/VqInst" CRYPATCH "$uli" USERLOGIN DIRREPO "$root/reports/"

# The window's size, the tab "Regeln bearbeiten", and a tree state: the rule 1.1.1.2 marked, its
# ancestors and two more nodes expanded.
printf '[frmW260Client]\r\nPage1=0\r\nLeft=0\r\nTop=0\r\nWidth=1240\r\nHeight=800\r\n[frmMasterStruktur]\r\nReiter1=3\r\nBreite1=380\r\n' \
  > "$work/temp/W260Client.inp"
printf '1.1.1.2\r\n1.1.1\r\n1.1\r\n1\r\n1.2\r\n2\r\n' > "$work/temp/W260Client.im1"

TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb W260_CLIENT_QUIT_AFTER_START=1 \
  W260_CLIENT_GRAB="$out/W260Client-masterstruktur.png" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/W260Client" >/dev/null
echo "$out/W260Client-masterstruktur.png"
