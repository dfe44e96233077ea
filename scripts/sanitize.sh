#!/usr/bin/env bash
# A developer's check beside ./test.sh: builds the project with the compiler's sanitizers into a
# folder of its own and runs the tests there, with the two MariaDB test servers as ./test.sh
# starts them.
#
#   scripts/sanitize.sh [address|thread] [ctest arguments]
#
#   address (the default)  AddressSanitizer (with its leak check) and UndefinedBehaviorSanitizer
#                          over the whole suite, in build-asan/
#   thread                 ThreadSanitizer, in build-tsan/: over the whole suite as well, which
#                          holds every test that runs work on threads of its own (several
#                          planners on their own connections, a program beside the client, a
#                          relay that silences the network) and costs little more than they do;
#                          ctest arguments narrow it (-R 'Planer|Aenderung|MariaDB').
#
# Every program the tests start (W260Repo, W260Client, VqInst, Qel103.so) is built the same way,
# so a fault in a child process counts as well. The sanitizers write their findings into
# <build>/sanitizer-reports/ (one file per process; the tests' own output stays as it is); the
# script lists them at the end and fails when there is one, even if every test passed.
# $W260_JOBS (default 4) is the number of build and test jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-address}
[[ $# -gt 0 ]] && shift
case "$kind" in
  address) sanitizers=address,undefined folder=build-asan ;;
  thread) sanitizers=thread folder=build-tsan ;;
  *)
    echo "usage: scripts/sanitize.sh [address|thread] [ctest arguments]" >&2
    exit 2
    ;;
esac

# Always a folder of its own, whatever $W260_BUILD_DIR names for the usual build.
build_dir=$folder
supp=$(realpath scripts/sanitizer)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DW260_SANITIZE="$sanitizers" >/dev/null

reports="$(realpath "$build_dir")/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"

# AddressSanitizer and UndefinedBehaviorSanitizer end the process at its first finding (its test
# fails with it). Leaks are looked for when each program ends: Qt under the offscreen platform
# loads fontconfig, whose caches live as long as the process, so lsan.supp names that library;
# the MariaDB client library keeps only what stays reachable and needs nothing. A program built
# with a sanitizer cannot run in a limited address space: the one test that limits it is left
# out in such a build. Use of a function's locals after it returned is looked for as well.
export ASAN_OPTIONS="log_path=$reports/asan:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:halt_on_error=1:print_stacktrace=1"
# ThreadSanitizer reports every race (not only the first), each with both stacks, and the
# process ends with a failure; tsan.supp names what Qt, which is not built with it, does on its
# own threads.
export TSAN_OPTIONS="log_path=$reports/tsan:halt_on_error=0:second_deadlock_stack=1:history_size=4:suppressions=$supp/tsan.supp"

status=0
W260_BUILD_DIR="$build_dir" W260_JOBS=${W260_JOBS:-4} ./test.sh "$@" || status=$?

shopt -s nullglob
found=("$reports"/*)
if ((${#found[@]} > 0)); then
  echo "sanitize: ${#found[@]} report(s) in $reports:" >&2
  for f in "${found[@]}"; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  ((status != 0)) || status=1
else
  echo "sanitize: no sanitizer findings ($kind)" >&2
fi
exit "$status"
