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
  linux_arvelctl tvk check "$tmp/$f" --json >"$tmp/check.linux" || fail "Linux refuses a value of $f"
  windows_arvelctl tvk check "$(win "$tmp/$f")" --json >"$tmp/check.windows" || fail "Windows refuses a value of $f"
  cmp "$tmp/check.linux" "$tmp/check.windows" || fail "the checks of $f differ"
done
# A settings file packed on Windows from the Linux image is the Linux file, byte for byte
# (the same image, identity and scrambling).
linux_arvelctl tvk pack "$tmp/z linux.tvk.linux.bin" --board arvel -o "$tmp/packed.linux.tvk" >/dev/null
windows_arvelctl tvk pack "$(win "$tmp/z linux.tvk.linux.bin")" --board arvel -o "$(win "$tmp/packed.windows.tvk")" >/dev/null
cmp "$tmp/packed.linux.tvk" "$tmp/packed.windows.tvk" || fail "tvk pack differs"
# A change set reads the same and applies to the same bytes on both platforms (CRLF lines, a
# text of the code page, a real number), and the change set of a difference is the same file.
printf '# ArvelLTE change set 1\r\nboard = arvel\r\nSmtpStruct.siteName = "\305\201\303\263d\305\272 \\"1\\""\r\nAninpStruct.entries[0].alarmAThreshold = 1.2345678\r\n' >"$tmp/change.txt"
linux_arvelctl tvk apply "$tmp/z linux.tvk" --change "$tmp/change.txt" -o "$tmp/applied.linux.tvk" >/dev/null || fail "tvk apply on Linux"
windows_arvelctl tvk apply "$(win "$tmp/z linux.tvk")" --change "$(win "$tmp/change.txt")" -o "$(win "$tmp/applied.windows.tvk")" >/dev/null ||
  fail "tvk apply on Windows"
cmp "$tmp/applied.linux.tvk" "$tmp/applied.windows.tvk" || fail "tvk apply differs"
linux_arvelctl tvk diff "$tmp/z linux.tvk" "$tmp/applied.linux.tvk" --save-change "$tmp/made.linux.txt" >/dev/null
windows_arvelctl tvk diff "$(win "$tmp/z linux.tvk")" "$(win "$tmp/applied.linux.tvk")" --save-change "$(win "$tmp/made.windows.txt")" >/dev/null ||
  fail "tvk diff --save-change on Windows"
cmp "$tmp/made.linux.txt" "$tmp/made.windows.txt" || fail "the change sets differ"
grep -q 'alarmAThreshold = 1.2345678 ' "$tmp/made.linux.txt" || fail "the real number is not the one applied"
echo "settings files are the same bytes on Linux and Windows"
