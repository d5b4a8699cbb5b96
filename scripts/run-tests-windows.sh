#!/usr/bin/env bash
# The Windows lane: cross-builds everything (scripts/build-windows.sh: the libraries' cache
# when its recipe changed, the host build, the Windows build, the staged folder, the
# installer), runs every test of the Windows build under wine64, then installs, runs and
# uninstalls the installer in a new wine prefix. Benchmarks and sanitizers are the Linux
# lanes' alone. Prints how long each part took.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ARVEL_JOBS:-$(nproc)}
t0=$SECONDS
bash "$here/scripts/build-windows.sh"
t1=$SECONDS
(cd "$here/build-win" && ctest --output-on-failure -j "$jobs")
t2=$SECONDS
bash "$here/scripts/windows/installer-test.sh" "$(ls "$here"/build-win/ArvelLTEManager-*-win64.exe | tail -1)" "$here/build"
t3=$SECONDS
echo "windows lane: build $((t1 - t0)) s, wine tests $((t2 - t1)) s, installer $((t3 - t2)) s"
