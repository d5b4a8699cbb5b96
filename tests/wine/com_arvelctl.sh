#!/usr/bin/env bash
# com_arvelctl.sh RUNNER ARVELCTL.exe HOST_BUILD: arvelctl.exe module info, read and write
# through the Windows serial code and a wine COM port, against the Linux module emulator on a
# pseudo-terminal; the Linux arvelctl checks what the module then holds.
RUNNER=$1 EXE=$2 HOST=$3
. "$(dirname "$0")/common.sh"
start_module 41 --board plexa

info=$(windows_arvelctl module info --port COM41) || fail "module info: $info"
echo "$info"
grep -q '^board: *PlexaLTE/PS' <<<"$info" || fail "module info names no PlexaLTE/PS board"
grep -q '^module ID: *ARVSIM0000000001' <<<"$info" || fail "module info names no module ID"

# A name with Polish letters for the file; the configuration read is the module's.
windows_arvelctl module read -o "$(win "$tmp/odczyt żółw.tvk")" --port COM41 --no-registry || fail "module read"
linux_arvelctl module read -o "$tmp/linux.tvk" --port "$tmp/module" --no-registry >/dev/null
linux_arvelctl tvk diff "$tmp/odczyt żółw.tvk" "$tmp/linux.tvk" || fail "the read through COM41 differs from the module"

# A new configuration written through COM41 is what the module holds afterwards.
linux_arvelctl tvk new --board plexa -o "$tmp/new.tvk" >/dev/null
windows_arvelctl module write "$(win "$tmp/new.tvk")" --port COM41 --no-registry || fail "module write"
linux_arvelctl module read -o "$tmp/back.tvk" --port "$tmp/module" --no-registry >/dev/null
linux_arvelctl tvk diff "$tmp/new.tvk" "$tmp/back.tvk" || fail "the module does not hold what was written"

# A port that is not there is said as on Linux.
out=$(windows_arvelctl module info --port COM199 2>&1) && fail "a missing port worked"
grep -q 'COM199 does not exist' <<<"$out" || fail "a missing port: $out"
echo "arvelctl.exe read and wrote the module through COM41"
