#!/usr/bin/env bash
# deps.sh PREFIX: cross-builds, from Debian's source packages, the Qt modules and libraries the
# Windows build links (Qt base and Charts, libpq, hidapi, libxlsxwriter, qrcodegen, GoogleTest)
# and installs them into PREFIX. build-windows.sh runs it when PREFIX is missing or was built by
# another version of this file (or of the toolchain file).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1
jobs=${ARVEL_WIN_DEPS_JOBS:-$(nproc)}
work=$(dirname "$prefix")/work
src=$(dirname "$prefix")/src
toolchain=$here/cmake/mingw-w64.cmake
host=x86_64-w64-mingw32
export ARVEL_WIN_PREFIX=$prefix
rm -rf "$work" "$prefix"
mkdir -p "$work" "$src" "$prefix"

# Sources: Debian's, with Debian's patches applied.
fetch() {   # fetch SOURCE-PACKAGE: unpacks it into $work and prints its folder
  (cd "$src" && { ls "$1"_*.dsc >/dev/null 2>&1 || apt-get source --download-only "$1" >/dev/null 2>&1 || true; })
  local dsc orig
  dsc=$(ls "$src/$1"_*.dsc 2>/dev/null | tail -1)
  [ -n "$dsc" ] || { echo "no source package $1" >&2; return 1; }
  if (cd "$work" && dpkg-source --no-check -x "$dsc" >/dev/null 2>&1); then
    ls -d "$work/$1"-*/ | tail -1
    return
  fi
  # The archive may lack the Debian part of a source package (a 404 for its .debian.tar.xz):
  # the upstream source alone serves.
  orig=$(ls "$src/$1"_*.orig.tar.* 2>/dev/null | tail -1)
  [ -n "$orig" ] || { echo "no source of $1" >&2; return 1; }
  mkdir -p "$work/$1-orig"
  tar -xf "$orig" -C "$work/$1-orig" --strip-components=1
  echo "$work/$1-orig"
}
timed() {   # timed NAME COMMAND...: runs it and notes its seconds in $prefix/timings
  local name=$1 t0=$SECONDS
  shift
  "$@"
  echo "$name $((SECONDS - t0)) s at -j$jobs" | tee -a "$prefix/timings"
}
cmake_cross() {   # cmake_cross SOURCE BUILD [options...]
  local s=$1 b=$2; shift 2
  cmake -S "$s" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DARVEL_WIN_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$b.log" 2>&1 || { tail -40 "$b.log"; return 1; }
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 || { tail -40 "$b.log"; return 1; }
  cmake --install "$b" >>"$b.log" 2>&1
}

libpq() {   # the PostgreSQL client library alone, without SSL
  local d
  d=$(fetch postgresql-15)
  (cd "$d" && ./configure --host=$host --prefix="$prefix" CC=$host-gcc-posix \
       --without-readline --without-zlib --without-icu --without-openssl --without-ldap --without-gssapi \
       >"$work/libpq.log" 2>&1 &&
   make -C src/include install >>"$work/libpq.log" 2>&1 &&
   make -C src/common -j "$jobs" >>"$work/libpq.log" 2>&1 &&
   make -C src/port -j "$jobs" >>"$work/libpq.log" 2>&1 &&
   make -C src/interfaces/libpq -j "$jobs" install >>"$work/libpq.log" 2>&1) || { tail -40 "$work/libpq.log"; return 1; }
}

qtbase() {
  local d s
  d=$(fetch qt6-base)
  # Debian leaves SQLite's amalgamation out of Qt's source: make it from Debian's SQLite source.
  s=$(fetch sqlite3)
  (cd "$s" && ./configure >"$work/sqlite.log" 2>&1 && make sqlite3.c >>"$work/sqlite.log" 2>&1) || { tail -20 "$work/sqlite.log"; return 1; }
  mkdir -p "$d/src/3rdparty/sqlite"
  cp "$s/sqlite3.c" "$s/sqlite3.h" "$s/sqlite3ext.h" "$d/src/3rdparty/sqlite/"
  # Wintab (tablets) is left out of Debian's source too: the tablet feature is off. What the
  # programs do not use stays out, for a shorter build: Qt Network, Xml and Concurrent, JPEG
  # pictures.
  cmake_cross "$d" "$work/qtbase" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_zstd=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_system_sqlite=OFF -DFEATURE_sql_sqlite=ON -DFEATURE_sql_psql=ON \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF \
    -DPostgreSQL_ROOT="$prefix"
}

qtcharts() {
  local d
  d=$(fetch qt6-charts)
  cmake_cross "$d" "$work/qtcharts" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
}

hidapi() {   # hidapi.dll, the name the flasher loads
  local d
  d=$(fetch hidapi)
  cmake_cross "$d" "$work/hidapi" -DBUILD_SHARED_LIBS=ON -DHIDAPI_WITH_TESTS=OFF
  # The flasher loads it by the name the hidapi project gives it on Windows.
  mv "$prefix/bin/libhidapi.dll" "$prefix/bin/hidapi.dll"
}

xlsxwriter() {
  local d
  d=$(fetch libxlsxwriter)
  cmake_cross "$d" "$work/xlsxwriter" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  # Its CMake build installs no pkg-config file; the project finds it by one, as on Debian.
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: xlsxwriter\nDescription: libxlsxwriter\nVersion: 1.1.4\nCflags: -I${prefix}/include\nLibs: -L${prefix}/lib -lxlsxwriter\n' \
    "$prefix" >"$prefix/lib/pkgconfig/xlsxwriter.pc"
}

qrcodegen() {   # the C++ library alone, as Debian's libqrcodegencpp
  local d
  d=$(fetch qr-code-generator)
  mkdir -p "$prefix/include/qrcodegen" "$prefix/lib" "$work/qrcodegen"
  $host-g++-posix -std=c++17 -O2 -c "$d/cpp/qrcodegen.cpp" -o "$work/qrcodegen/qrcodegen.o"
  $host-ar rcs "$prefix/lib/libqrcodegencpp.a" "$work/qrcodegen/qrcodegen.o"
  cp "$d/cpp/qrcodegen.hpp" "$prefix/include/qrcodegen/"
}

googletest() {
  local d
  d=$(fetch googletest)
  cmake_cross "$d" "$work/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

timed libpq libpq
timed qtbase qtbase
timed qtcharts qtcharts
timed hidapi hidapi
timed xlsxwriter xlsxwriter
timed qrcodegen qrcodegen
timed googletest googletest
# Qt's own dialogs and buttons in the languages Debian's catalogues have (data, the same files
# on every platform): the Windows programs and their tests find them where Qt looks.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qt_*.qm /usr/share/qt6/translations/qtbase_*.qm "$prefix/translations/"
rm -rf "$work"
