#!/usr/bin/env bash
# Builds the project and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"

build_dir=$(bash scripts/build.sh)

# Fixed locale and time zone, and no desktop opener, whatever the calling shell has.
export TZ=Europe/Berlin LC_ALL=C.UTF-8 W260_NO_SHELL_OPEN=1 QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
