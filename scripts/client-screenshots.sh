#!/usr/bin/env bash
# Renders the client's windows on the demo database on a virtual X display and writes the
# pictures into docs/screenshots/ (or the given folder):
# - the dialogs (print, log and standard-text forms), the master-structure form after a search,
#   the project-structure form adding an element, naming an element's parts, with the largest
#   amounts, with an amount it refuses (in red), with a stored amount that is none (named in red)
#   and with project rows that no element of the
#   catalogue stands for (among them codes of older data that name no element), both forms
#   with rules of code 0 below their parents, both forms with a plant element hidden (the master form without it, the
#   project form keeping it for its project row), both forms on older data (gaps and doubles in
#   running numbers), the master form reloaded after a switch of "sichtbar?" that met another
#   planner's, the box that tells of another planner's change, of a rule in use elsewhere, of an
#   element of the project that is not hidden, of an element with a row below it or above it, of
#   a database file that stopped taking writes, of a load that met a locked file, of a page load
#   on a file made unwritable, of a start on a locked file, and (with the MariaDB test servers of
#   W260_TEST_MARIADB and W260_TEST_MARIADB_OLD) of a
#   text a latin1 column cannot hold, of a change stored without its log row and of a change
#   whose answer never came (nothing stored; not known whether stored), the main window
#   while a report is being made and with the report menu open, the report
#   server's answers for an output the desktop cannot open and for a server that ended without
#   an answer, a question box, an error box with its details, the boxes of a database file
#   that is none and of a server connection that broke, and (on a MariaDB server of the test's
#   own) both structure pages after a load that failed: the form tests take them when
#   W260_SCREENSHOT_DIR is set;
# - the report server's export dialog (the report engine's window test);
# - the main window on the page "Masterstruktur W260" with a level-4 rule marked (its rules and
#   their visibility), on the page "Projektstruktur" with the demo project's rows and on the page
#   "Hilfe && Einstellungen": the client
#   runs as planners start it and ends after its first paint (W260_CLIENT_QUIT_AFTER_START,
#   W260_CLIENT_GRAB).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${W260_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
out=${1:-$root/docs/screenshots}
[[ $out = /* ]] || out=$PWD/$out

cmake --build "$build" --target test_client_forms test_platform_report W260Client W260Repo VqInst \
  w260_make_demo_db \
  -j"$(nproc)" >/dev/null
tests=$(find "$build" -name test_client_forms -type f -perm -u+x | head -n 1)
mkdir -p "$out"
# A fixed locale and time zone; the X display is private to each run.
TZ=Europe/Berlin LC_ALL=C.UTF-8 W260_NO_SHELL_OPEN=1 QT_QPA_PLATFORM=xcb \
  W260_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$tests" --gtest_filter='PrintAndLogTest.*:StandardTexteTest.*:ProjektStrukturTest.Add*:ProjektStrukturTest.Largest*:ProjektStrukturTest.AmountsThatCannot*:ProjektStrukturTest.AmountsStoredAsText*:ProjektStrukturTest.AnotherUsers*:ProjektStrukturTest.NoRowsInside*:ProjektStrukturTest.ElementsAreNamed*:ProjektStrukturTest.AFileThatStops*:OhneElementTest.AreSeen*:CodeNullTest.*:MainWindowTest.ALoadThatMeets*:AFailedRead.*:MasterStrukturTest.ASwitchThatMet*:MasterStrukturTest.ARuleInUse*:MasterStrukturTest.HidingAnElement*:MasterStrukturTest.AnElementOfTheProject*:MasterStrukturTest.OlderData*:MasterStrukturTest.RulesOfCode0*:ClientOnMariaDbTest.AnElementStored*:ClientOnOldServerTest.*:MasterStrukturTest.Search*:MasterStrukturTest.ShowsTheTree*:MainWindowTest.AReport*:MainWindowTest.RightButton*:MainWindowTest.AnOutput*:MainWindowTest.AServer*:MessageBoxTest.*:ClientServerRestartTest.APage*:ClientSilentNetworkTest.AStatementTheNetwork*'
engine=$(find "$build" -name test_platform_report -type f -perm -u+x | head -n 1)
TZ=Europe/Berlin LC_ALL=C.UTF-8 W260_NO_SHELL_OPEN=1 QT_QPA_PLATFORM=xcb \
  W260_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$engine" --gtest_filter='ReportWindows.ExportDialog*'

# The client on a copy of the demo database, in a folder of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/temp"
"$build/db/w260_make_demo_db" "$work/planung.db" >/dev/null
ln "$build/bin/W260Client" "$work/W260Client" 2>/dev/null || cp "$build/bin/W260Client" "$work/"
uli="$work/W260Client.uli"
"$build/bin/VqInst" CRYPATCH "$uli" USERLOGIN DBTYPE ADOMDB >/dev/null
"$build/bin/VqInst" CRYPATCH "$uli" USERLOGIN DBDATABASEFILE "$work/planung.db" >/dev/null
"$build/bin/VqInst" CRYPATCH "$uli" USERLOGIN DIRTEMP "$work/temp/" >/dev/null

# The page "Masterstruktur W260": window size, the tab "Regeln bearbeiten", the tree's width,
# and a tree state: the rule 1.1.1.2 marked, its ancestors and two more nodes expanded.
printf '[frmW260Client]\r\nPage1=0\r\nLeft=0\r\nTop=0\r\nWidth=1240\r\nHeight=800\r\n[frmMasterStruktur]\r\nReiter1=3\r\nBreite1=380\r\n' \
  >"$work/temp/W260Client.inp"
printf '1.1.1.2\r\n1.1.1\r\n1.1\r\n1\r\n1.2\r\n2\r\n' >"$work/temp/W260Client.im1"
TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb W260_CLIENT_QUIT_AFTER_START=1 \
  W260_CLIENT_GRAB="$out/W260Client-masterstruktur.png" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/W260Client" >/dev/null
echo "wrote $out/W260Client-masterstruktur.png"

# The page "Projektstruktur", a window size, and the tree opened down to a plant element.
printf '[frmW260Client]\r\nPage1=1\r\nWidth=1280\r\nHeight=760\r\n' >"$work/temp/W260Client.inp"
printf '1.2.3.2.7\r\n1.2.3.2\r\n1.2.3\r\n1.1\r\n1.2\r\n1\r\n2\r\n' >"$work/temp/W260Client.ip1"
TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb W260_CLIENT_QUIT_AFTER_START=1 \
  W260_CLIENT_GRAB="$out/W260Client-projektstruktur.png" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$work/W260Client" >/dev/null
echo "wrote $out/W260Client-projektstruktur.png"

# The page "Hilfe && Einstellungen".
printf '[frmW260Client]\r\nPage1=2\r\nWidth=1024\r\nHeight=700\r\n' >"$work/temp/W260Client.inp"
TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb W260_CLIENT_QUIT_AFTER_START=1 \
  W260_CLIENT_GRAB="$out/W260Client-options.png" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/W260Client" >/dev/null
echo "wrote $out/W260Client-options.png"
