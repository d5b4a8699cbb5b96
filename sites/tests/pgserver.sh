#!/bin/bash
# A throw-away PostgreSQL server for the registry tests: a cluster in a temporary
# folder, listening on a Unix socket only, run by an unprivileged user (the server
# refuses root). `start STATE` writes "SOCKETDIR" into STATE (or "none: why" when no
# server can be had); `stop STATE` stops the server and removes its folder.
# With ARVEL_PG_TCP=1 (the Windows build's tests, whose libpq has no Unix sockets under
# wine) it listens on a free loopback port as well and writes "tcp 127.0.0.1 PORT" as the
# second line.
set -u
cmd=${1:-}
state=${2:-}
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|stop STATE" >&2; exit 2; }

bindir=""
if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
  bindir=$(pg_config --bindir)
fi
if [ -z "$bindir" ]; then
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
fi

as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
start)
  rm -f "$state"
  if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
    echo "none: the PostgreSQL server programs are not installed (Debian package postgresql)" >"$state"
    echo "PostgreSQL server programs not found; the PostgreSQL cases will be skipped"
    exit 0
  fi
  owner=$(id -un)
  if [ "$(id -u)" = 0 ]; then
    owner=arveltest
    if ! id "$owner" >/dev/null 2>&1; then
      useradd --system --no-create-home --shell /usr/sbin/nologin "$owner" 2>/dev/null || owner=nobody
    fi
  fi
  dir=$(mktemp -d /tmp/arvel-pg.XXXXXX)
  chmod 0755 "$dir"
  [ "$(id -u)" = 0 ] && chown "$owner" "$dir"
  if ! as_owner "$bindir/initdb" -D "$dir/data" -U arvel --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    echo "none: initdb failed: $(tail -1 "$dir/initdb.log")" >"$state"
    cat "$dir/initdb.log"
    exit 1
  fi
  listen="-c listen_addresses=''"
  if [ "${ARVEL_PG_TCP:-}" = 1 ]; then
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    listen="-c listen_addresses=127.0.0.1 -p $port"
  fi
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "$listen -k $dir -c fsync=off -c full_page_writes=off -c max_connections=60" start >/dev/null; then
    echo "none: the server did not start: $(tail -3 "$dir/server.log" | tr '\n' ' ')" >"$state"
    cat "$dir/server.log"
    exit 1
  fi
  echo "$dir" >"$state"
  [ -z "${port:-}" ] || echo "tcp 127.0.0.1 $port" >>"$state"
  echo "PostgreSQL started on the socket in $dir${port:+ and on 127.0.0.1:$port}"
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(head -1 "$state")
  rm -f "$state"
  case "$dir" in none:*) exit 0 ;; esac
  [ -d "$dir/data" ] || exit 0
  owner=$(stat -c %U "$dir/data")
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2
  exit 2
  ;;
esac
