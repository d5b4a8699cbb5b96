#!/usr/bin/env bash
# installer-test.sh INSTALLER.exe HOST_BUILD: installs the Windows installer silently into a
# new wine prefix, runs what it installed (the manager's version and its help window,
# offscreen; arvelctl.exe making a settings file that the Linux arvelctl reads), and
# uninstalls it: the programs and the manual go, the user's settings and data stay.
set -euo pipefail
installer=$1 host=$2
export WINEPREFIX=$(mktemp -d /tmp/arvel-install.XXXXXX) WINEDLLOVERRIDES=mscoree,mshtml= WINEDEBUG=-all
wine=/usr/lib/wine/wine64
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
"$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
"$wine" "$installer" /S
/usr/lib/wine/wineserver -w
dir="$WINEPREFIX/drive_c/Program Files/ArvelLTE Manager"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ArvelLTE Manager"
for f in ArvelLTEManager.exe Arvel2update.exe arvelctl.exe hidapi.dll Qt6Core.dll platforms/qwindows.dll \
         sqldrivers/qsqlite.dll data/smscenter.txt qt.conf Uninstall.exe help/pl/00-start.html help/pl/contents.tsv \
         help/en/sections.tsv; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
for l in "ArvelLTE Manager.lnk" Arvel2update.lnk "Pomoc - Manual.lnk"; do
  [ -f "$menu/$l" ] || fail "no Start-menu entry $l"
done
"$wine" reg query 'HKLM\Software\Classes\.tvk' 2>/dev/null | grep -q ArvelLTEManager.tvk || fail "no .tvk association"

version=$(cd "$dir" && WINEQT_QPA_PLATFORM=offscreen "$wine" ./ArvelLTEManager.exe --version)
echo "installed: $version"
grep -q '^ArvelLTEManager [0-9]' <<<"$version" || fail "the manager's version: $version"
# The flasher's "?" starts the manager's help window alone: it finds the installed manual.
shown=$(cd "$dir" && WINEQT_QPA_PLATFORM=offscreen "$wine" ./ArvelLTEManager.exe --help-section flasher --measure-start 2>&1) ||
  fail "the installed manager's help window: $shown"
grep -q '^shown_ms=' <<<"$shown" || fail "the installed manager's help window: $shown"
out=$(mktemp -d /tmp/arvel-install-out.XXXXXX)
"$wine" "$dir/arvelctl.exe" --lang en tvk new --board plexa -o "Z:${out//\//\\}\\site.tvk" >/dev/null
"$host/cli/arvelctl" --lang en tvk dump "$out/site.tvk" >/dev/null || fail "the Linux arvelctl cannot read the file of arvelctl.exe"

# The user's own folders, as the manager makes them, stay when the programs go.
user="$WINEPREFIX/drive_c/users/$(id -un)"
mkdir -p "$user/AppData/Roaming/ArvelLTEManager" "$user/AppData/Local/ArvelLTEManager/backups"
echo '[ID]' >"$user/AppData/Roaming/ArvelLTEManager/config.ini"
cp "$out/site.tvk" "$user/AppData/Local/ArvelLTEManager/backups/"
rm -rf "$out"
"$wine" "$dir/Uninstall.exe" /S
/usr/lib/wine/wineserver -w
sleep 1
[ ! -e "$dir/ArvelLTEManager.exe" ] || fail "the uninstaller left the programs"
[ ! -e "$dir/help" ] || fail "the uninstaller left the manual"
[ ! -e "$menu" ] || fail "the uninstaller left the Start menu"
[ -f "$user/AppData/Roaming/ArvelLTEManager/config.ini" ] || fail "the uninstaller took the user's settings"
[ -f "$user/AppData/Local/ArvelLTEManager/backups/site.tvk" ] || fail "the uninstaller took the user's backups"
echo "the installer installed, ran and uninstalled; the user's data stayed"
