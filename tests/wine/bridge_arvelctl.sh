#!/usr/bin/env bash
# bridge_arvelctl.sh RUNNER ARVELCTL.exe HOST_BUILD: the Windows bridge client (Winsock)
# against the Linux bridge emulator over loopback: a service request, a module session with a
# module that dialled in, and a refused connection said in the program's words.
RUNNER=$1 EXE=$2 HOST=$3
. "$(dirname "$0")/common.sh"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
mport=$(free_port) sport=$(free_port) closed=$(free_port)
id=ARVSIM0000000001 key=0123456789abcdef service=SERVICEID0000001
"$HOST/emulator/bridgesim/arvel-bridge-sim" --module-port "$mport" --service-port "$sport" --service-id "$service" \
  --register "$id" >"$tmp/bridge.log" 2>&1 &
pids+=($!)
sleep 0.5
"$HOST/emulator/modulesim/arvel-module-sim" --bridge "127.0.0.1:$mport" --id "$id" --key "$key" >"$tmp/module.log" 2>&1 &
pids+=($!)

out=$(windows_arvelctl bridge check "$id" --bridge "127.0.0.1:$sport" --service-id "$service") || fail "bridge check: $out"
echo "$out"
grep -q OK <<<"$out" || fail "the service did not answer OK: $out"
info=$(windows_arvelctl module info --bridge "127.0.0.1:$mport" --id "$id" --key "$key" --wait 20) || fail "module info: $info"
echo "$info"
grep -q "^module ID: *$id" <<<"$info" || fail "module info over the bridge names no module ID"
out=$(windows_arvelctl bridge check "$id" --bridge "127.0.0.1:$closed" --service-id "$service" 2>&1) && fail "a closed port answered"
grep -q 'connection refused' <<<"$out" || fail "a closed port: $out"
echo "arvelctl.exe reached the module and the service through the Linux bridge emulator"
