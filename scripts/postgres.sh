#!/usr/bin/env bash
# A private PostgreSQL server for the tests: a cluster made by initdb in a
# folder of the build tree, listening on a port of its own on localhost and on
# a socket in that folder. The system's PostgreSQL service is left alone.
#   scripts/postgres.sh start DIR   # prints the port once it accepts connections
#   scripts/postgres.sh stop DIR    # stops it (immediately: tests own it)
# The superuser is "tk" with the password in DIR/password. As root the server
# runs as the "postgres" account (PostgreSQL refuses to run as root).
set -euo pipefail

command=${1:-}
dir=${2:-}
if [[ -z $command || -z $dir ]]; then
  echo "usage: scripts/postgres.sh start|stop DIR" >&2
  exit 2
fi
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z $bin || ! -x $bin/initdb ]]; then
  echo "PostgreSQL server binaries not found (scripts/deps.sh installs them)" >&2
  exit 3
fi

as_server() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case $command in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [[ $(id -u) -eq 0 ]]; then chown postgres: "$dir"; fi
  if [[ ! -f $dir/data/PG_VERSION ]]; then
    as_server bash -c "umask 077; echo tk-test-secret > '$dir/password'"
    as_server "$bin/initdb" -D "$dir/data" -U tk --auth=scram-sha-256 --pwfile="$dir/password" \
      -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  # A server a killed test run left behind is stopped first.
  if [[ -f $dir/data/postmaster.pid ]]; then
    as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  # A free port: a few random ones are tried, the server says whether it got one.
  for attempt in 1 2 3 4 5 6; do
    port=$((20000 + RANDOM % 30000))
    if as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
         -o "-p $port -k '$dir' -c listen_addresses=localhost -c fsync=off" start >/dev/null 2>&1; then
      echo "$port" >"$dir/port"
      echo "$port"
      exit 0
    fi
  done
  tail -20 "$dir/server.log" >&2 || true
  exit 1
  ;;
stop)
  if [[ -f $dir/data/postmaster.pid ]]; then
    as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  ;;
*)
  echo "usage: scripts/postgres.sh start|stop DIR" >&2
  exit 2
  ;;
esac
