# Shared by the wine tests: sourced with RUNNER (the build's wine-run.sh) and HOST (the Linux
# build) set. A temporary folder of the test's own; the Linux emulators started and stopped.
set -euo pipefail
prefix=$(dirname "$RUNNER")/wineprefix
tmp=$(mktemp -d /tmp/arvel-wine.XXXXXX)
pids=()
com=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  [ -z "$com" ] || rm -f "$prefix/dosdevices/$com"
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# The path of a Linux file as the Windows programs name it.
win() { echo "Z:${1//\//\\}"; }
linux_arvelctl() { ARVEL_LANG=en "$HOST/cli/arvelctl" "$@"; }
windows_arvelctl() { ARVEL_LANG=en "$RUNNER" "$EXE" "$@"; }

# start_module PORTNUMBER [emulator options]: the Linux module emulator on a pseudo-terminal,
# and wine's COM port PORTNUMBER linked to it (as usbser gives a module its COM port).
start_module() {
  local n=$1
  shift
  "$HOST/emulator/modulesim/arvel-module-sim" --link "$tmp/module" "$@" >"$tmp/module.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$tmp/module" ] && break; sleep 0.1; done
  [ -e "$tmp/module" ] || fail "the module emulator did not start: $(cat "$tmp/module.log")"
  # The prefix is made by the runner's first use.
  "$RUNNER" cmd /c exit 0 >/dev/null 2>&1 || true
  com=com$n
  ln -sfn "$(readlink -f "$tmp/module")" "$prefix/dosdevices/$com"
}
