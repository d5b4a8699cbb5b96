#!/usr/bin/env bash
# tvk_bytes.sh RUNNER ARVELCTL.exe HOST_BUILD: settings files and what arvelctl says about them
# are the same bytes on both platforms: a file made by arvelctl.exe opens in the Linux
# arvelctl and the other way round, with the same image and the same dump, byte for byte.
RUNNER=$1 EXE=$2 HOST=$3
. "$(dirname "$0")/common.sh"
windows_arvelctl tvk new --board plexa -o "$(win "$tmp/z windows ąę.tvk")" >/dev/null || fail "tvk new on Windows"
linux_arvelctl tvk new --board arvel -o "$tmp/z linux.tvk" >/dev/null
for f in "z windows ąę.tvk" "z linux.tvk"; do
  linux_arvelctl tvk image "$tmp/$f" -o "$tmp/$f.linux.bin" >/dev/null || fail "Linux cannot read $f"
  windows_arvelctl tvk image "$(win "$tmp/$f")" -o "$(win "$tmp/$f.windows.bin")" >/dev/null || fail "Windows cannot read $f"
  cmp "$tmp/$f.linux.bin" "$tmp/$f.windows.bin" || fail "the images of $f differ"
  linux_arvelctl tvk dump "$tmp/$f" --show-secrets >"$tmp/dump.linux"
  windows_arvelctl tvk dump "$(win "$tmp/$f")" --show-secrets >"$tmp/dump.windows"
  cmp "$tmp/dump.linux" "$tmp/dump.windows" || fail "the dumps of $f differ"
done
# A settings file packed on Windows from the Linux image is the Linux file, byte for byte
# (the same image, identity and scrambling).
linux_arvelctl tvk pack "$tmp/z linux.tvk.linux.bin" --board arvel -o "$tmp/packed.linux.tvk" >/dev/null
windows_arvelctl tvk pack "$(win "$tmp/z linux.tvk.linux.bin")" --board arvel -o "$(win "$tmp/packed.windows.tvk")" >/dev/null
cmp "$tmp/packed.linux.tvk" "$tmp/packed.windows.tvk" || fail "tvk pack differs"
echo "settings files are the same bytes on Linux and Windows"
