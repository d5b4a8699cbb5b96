#!/usr/bin/env bash
# Builds the Windows programs on Debian 12 (as root): installs the cross compilers, wine and
# NSIS, cross-builds Qt and the libraries into a cache outside the clone (once; again only
# when their recipe changes), builds the project for the host (its build-time tools and the
# emulators of the Windows tests) and for Windows, stages a runnable folder and makes the
# installer build-win/ArvelLTEManager-<version>-win64.exe.
#   ARVEL_WIN_CACHE   the libraries' cache (default /var/cache/arvel-win64)
#   ARVEL_JOBS        parallel jobs of the builds (default: all cores)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${ARVEL_WIN_CACHE:-/var/cache/arvel-win64}
jobs=${ARVEL_JOBS:-$(nproc)}
host_build=$here/build
win_build=$here/build-win
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

# ---- packages ----------------------------------------------------------------------------
# The cross compilers (posix threads, for std::thread), their zlib, wine64 and its fonts for
# the tests, NSIS for the installer, and what unpacks and prepares Debian's sources (dpkg-dev;
# tcl makes SQLite's single-file source for Qt).
PKGS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 fonts-wine nsis dpkg-dev tcl
      fonts-dejavu-core)
# Debian's source packages of Qt and the libraries come from the same archive as its binaries.
src_list=/etc/apt/sources.list.d/arvel-debian-src.sources
need_update=""
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  $SUDO tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ -n "$need_update" ]; then
  $SUDO apt-get update
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The host build's packages (and Qt's translations, which the libraries' recipe takes).
bash "$here/scripts/install-deps.sh"

# ---- Qt and the libraries, cached by their recipe ------------------------------------------
recipe=$(cat "$here/scripts/windows/deps.sh" "$here/cmake/mingw-w64.cmake" | sha256sum | cut -c1-16)
prefix=$cache/prefix
if [ "$(cat "$prefix/.recipe" 2>/dev/null)" != "$recipe" ]; then
  echo "building Qt and the libraries for Windows into $prefix (recipe $recipe)"
  $SUDO mkdir -p "$cache"
  ARVEL_WIN_DEPS_JOBS=$jobs bash "$here/scripts/windows/deps.sh" "$prefix"
  echo "$recipe" >"$prefix/.recipe"
fi

# ---- the project: for the host, then for Windows -------------------------------------------
bash "$here/scripts/build.sh" "$host_build"
ARVEL_JOBS=$jobs bash "$here/scripts/build.sh" "$win_build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
  -DARVEL_WIN_PREFIX="$prefix" -DARVEL_HOST_BUILD="$host_build" -DARVEL_BUILD_BENCHMARKS=OFF

# ---- the runnable folder and the installer -----------------------------------------------
stage=$win_build/stage
bash "$here/scripts/windows/stage.sh" "$win_build" "$prefix" "$stage"
version=$(sed -n 's/^project(ArvelLTEManager VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
installer=$win_build/ArvelLTEManager-$version-win64.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" "$here/packaging/windows/installer.nsi"
echo "installer: $installer ($(du -h "$installer" | cut -f1))"
