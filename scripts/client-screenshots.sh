#!/usr/bin/env bash
# Renders the client's windows on the demo database on a virtual X display and writes the
# pictures into docs/screenshots/ (or the given folder): the dialogs (print, log and
# standard-text forms) and the master-structure form's search through the form tests, which take
# them when W260_SCREENSHOT_DIR is set; the main window on the master-structure page through
# the program itself, with a level-4 rule marked (its rules and their visibility).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${W260_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
out=${1:-$root/docs/screenshots}
[[ $out = /* ]] || out=$PWD/$out

cmake --build "$build" --target test_client_forms W260Client VqInst w260_make_demo_db \
  -j"$(nproc)" >/dev/null
tests=$(find "$build" -name test_client_forms -type f -perm -u+x | head -n 1)
mkdir -p "$out"
# A fixed locale and time zone; the X display is private to each run.
TZ=Europe/Berlin LC_ALL=C.UTF-8 W260_NO_SHELL_OPEN=1 QT_QPA_PLATFORM=xcb \
  W260_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$tests" --gtest_filter='PrintAndLogTest.*:StandardTexteTest.*:MasterStrukturTest.Search*'

# The main window: the program on a demo database of its own, with its login file beside it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/temp"
"$build/db/w260_make_demo_db" "$work/planung.db" >/dev/null
ln "$build/bin/W260Client" "$work/W260Client" 2>/dev/null || cp "$build/bin/W260Client" "$work/"
uli="$work/W260Client.uli"
for setting in "DBTYPE ADOMDB" "DBDATABASEFILE $work/planung.db" "DIRTEMP $work/temp/" \
  "DIRREPO $root/reports/"; do
  # shellcheck disable=SC2086
  "$build/setup/VqInst" CRYPATCH "$uli" USERLOGIN $setting
done
# Window size, the tab "Regeln bearbeiten", the tree's width, and a tree state: the rule 1.1.1.2
# marked, its ancestors and two more nodes expanded.
printf '[frmW260Client]\r\nPage1=0\r\nLeft=0\r\nTop=0\r\nWidth=1240\r\nHeight=800\r\n[frmMasterStruktur]\r\nReiter1=3\r\nBreite1=380\r\n' \
  > "$work/temp/W260Client.inp"
printf '1.1.1.2\r\n1.1.1\r\n1.1\r\n1\r\n1.2\r\n2\r\n' > "$work/temp/W260Client.im1"
TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb W260_CLIENT_QUIT_AFTER_START=1 \
  W260_CLIENT_GRAB="$out/W260Client-masterstruktur.png" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/W260Client" >/dev/null
