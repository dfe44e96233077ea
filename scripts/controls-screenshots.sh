#!/usr/bin/env bash
# Renders the gallery of the field controls (view mode, edit mode, edit mode after changes), a
# grid with its pop-up menu and the report response dialog on a virtual X display and writes the
# pictures into docs/screenshots/ (or the given folder).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${W260_BUILD_DIR:-$root/build}
[[ $build = /* ]] || build=$root/$build
out=${1:-$root/docs/screenshots}

cmake --build "$build" --target vq_ctls_gallery screenshots_vq_ctls -j"$(nproc)" >/dev/null
gallery=$(find "$build" -name vq_ctls_gallery -type f -perm -u+x | head -n 1)
windows=$(find "$build" -name screenshots_vq_ctls -type f -perm -u+x | head -n 1)
mkdir -p "$out"
# A fixed locale and time zone; the X display is private to this run.
TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$gallery" "$out"
TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$windows" "$out"
