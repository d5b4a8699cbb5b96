#!/usr/bin/env bash
# Installs what is missing, builds three times (plain; with AddressSanitizer + UndefinedBehaviorSanitizer;
# without the widget programs, with ThreadSanitizer) and runs every test of each build under CTest.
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

# Threads: the link, the emulators, the bootloader link and the interpreter run on threads of their own.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
bash "$here/scripts/build.sh" "$here/build-tsan" -DARVEL_TSAN=ON -DARVEL_BUILD_UI=OFF -DARVEL_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
# ThreadSanitizer of this compiler cannot map its shadow memory under the wide address randomisation
# of newer kernels; without randomisation it always can, so the tests run with it off where allowed.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
(cd "$here/build-tsan" && "${norandom[@]}" ctest --output-on-failure -j "$jobs")
