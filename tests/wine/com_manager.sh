#!/usr/bin/env bash
# com_manager.sh RUNNER TOKNO_COM_TEST.exe HOST_BUILD: the manager's window (offscreen) reads
# a module's configuration through the Windows serial code and a wine COM port, edits input
# 1's name and writes it; the Linux arvelctl then reads the name from the module.
RUNNER=$1 EXE=$2 HOST=$3
. "$(dirname "$0")/common.sh"
start_module 42 --board plexa

QT_QPA_PLATFORM=offscreen ARVEL_TEST_PORT=COM42 "$RUNNER" "$EXE" || fail "the window's read and write through COM42"
linux_arvelctl module read -o "$tmp/back.tvk" --port "$tmp/module" --no-registry >/dev/null
dump=$(linux_arvelctl tvk dump "$tmp/back.tvk")
grep -q "inputs\[0\].name = \"Brama ż\"" <<<"$dump" || fail "the module does not hold the name the window wrote: $(grep "inputs\[0\].name" <<<"$dump")"
echo "the manager read and wrote the module through COM42"
