#!/usr/bin/env bash
# stage.sh BUILD PREFIX STAGE: installs the Windows build into STAGE and adds what it needs
# to run: every DLL the programs and plugins import (read from their PE import tables,
# followed transitively; found in the MinGW runtime or the cross-built libraries; the
# system's own DLLs are left out), Qt's plugins, hidapi.dll (loaded by name), Qt's
# translations of its dialogs. windeployqt is not there in a cross-build.
set -euo pipefail
build=$1 prefix=$2 stage=$3
host=x86_64-w64-mingw32
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
# Plugins: the platforms (windows, and offscreen for runs without a desktop), the style, the
# databases of the sites registry, the icon reader.
for p in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
         sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll imageformats/qico.dll; do
  mkdir -p "$stage/$(dirname "$p")"
  cp "$prefix/plugins/$p" "$stage/$p"
done
cp "$prefix/bin/hidapi.dll" "$stage/"
dirs=("$prefix/bin" "/usr/lib/gcc/$host/12-posix" "/usr/$host/lib")
copied=" "
imports() { "$host-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$stage"/*.exe "$stage"/*/*.dll "$stage/hidapi.dll")
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(imports "$file"); do
    lower=${dll,,}
    case $copied in *" $lower "*) continue ;; esac
    found=""
    # Windows names DLLs without regard to case (qsqlpsql.dll imports LIBPQ.dll).
    for d in "${dirs[@]}"; do
      found=$(find "$d" -maxdepth 1 -iname "$dll" -print -quit)
      [ -z "$found" ] || break
    done
    copied="$copied$lower "
    # Not ours: a DLL of Windows itself.
    [ -n "$found" ] || continue
    cp "$found" "$stage/"
    queue+=("$stage/$(basename "$found")")
  done
done
# Qt's own dialogs and buttons in the seven languages where Qt has them.
mkdir -p "$stage/translations"
for l in pl en it de cs sk; do
  for f in qt qtbase; do
    [ -f "/usr/share/qt6/translations/${f}_$l.qm" ] && cp "/usr/share/qt6/translations/${f}_$l.qm" "$stage/translations/"
  done
done
"$host-strip" --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll 2>/dev/null || true
echo "staged $(find "$stage" -type f | wc -l) files, $(du -sh "$stage" | cut -f1), in $stage"
