#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures (once) and builds the whole tree in DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=${ARVEL_JOBS:-$(nproc)}
# Paths below the source tree are hashed relative to it, so other clones share ccache's results.
export CCACHE_BASEDIR="$here"
# Debug information names the build folder; leave it out of the hash so other clones still hit.
export CCACHE_NOHASHDIR=1
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$dir" -G Ninja "$@"
else
  cmake -S "$here" -B "$dir" "$@" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
