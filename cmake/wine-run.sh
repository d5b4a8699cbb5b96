#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS...]: runs a program of the Windows build under wine64, as
# CTest's emulator of the cross-build. A prefix of the build's own (made on first use), no
# Mono or Gecko prompts, the DLL folders on WINEPATH, and Qt's variables handed over as
# WINEQT_… (wine drops the host's QT_… ones).
set -euo pipefail
build=${ARVEL_WINE_BUILD:-@ARVEL_WINE_BUILD@}
export WINEPREFIX=${ARVEL_WINEPREFIX:-$build/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEQT_FORCE_STDERR_LOGGING=1
export WINEPATH="@ARVEL_WINE_PATH@${WINEPATH:+;$WINEPATH}"
while IFS='=' read -r name value; do
  case $name in QT_*) export "WINE$name=$value" ;; esac
done < <(env)
# Qt's offscreen platform of Windows draws text only with fonts of a folder: DejaVu Sans, as
# on the Linux host.
fonts=$build/fonts
if [ ! -d "$fonts" ]; then
  mkdir -p "$fonts.new" && ln -sf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$fonts.new/" && mv -T "$fonts.new" "$fonts" 2>/dev/null || true
fi
export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-Z:$fonts}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Two tests may start at once on a new prefix: one makes it, the others wait.
  mkdir -p "$WINEPREFIX"
  (flock 9; [ -f "$WINEPREFIX/system.reg" ] || { /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1;
   /usr/lib/wine/wineserver -w; }) 9>"$WINEPREFIX.lock"
fi
exec /usr/lib/wine/wine64 "$@"
