#!/usr/bin/env bash
# Renders the client's dialogs (print, log and standard-text forms) on the demo database on a
# virtual X display and writes the pictures into docs/screenshots/ (or the given folder): the
# form tests take them when W260_SCREENSHOT_DIR is set.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${W260_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
out=${1:-$root/docs/screenshots}
[[ $out = /* ]] || out=$PWD/$out

cmake --build "$build" --target test_client_forms -j"$(nproc)" >/dev/null
tests=$(find "$build" -name test_client_forms -type f -perm -u+x | head -n 1)
mkdir -p "$out"
# A fixed locale and time zone; the X display is private to this run.
TZ=Europe/Berlin LC_ALL=C.UTF-8 W260_NO_SHELL_OPEN=1 QT_QPA_PLATFORM=xcb \
  W260_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$tests" --gtest_filter='PrintAndLogTest.*:StandardTexteTest.*'
