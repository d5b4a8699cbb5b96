#!/usr/bin/env bash
# Installs what is missing, builds twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test of both builds under CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=${ARVEL_JOBS:-$(nproc)}

bash "$here/scripts/build.sh" "$here/build"
(cd "$here/build" && ctest --output-on-failure -j "$jobs")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp
bash "$here/scripts/build.sh" "$here/build-asan" -DARVEL_SANITIZE=ON -DARVEL_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$here/build-asan" && ctest --output-on-failure -j "$jobs")
