#!/usr/bin/env bash
# The test print server's driverless printer: an IPP Everywhere printer
# (ippeveprinter, cups-ipp-utils) on localhost at a port of its own, with the
# private message bus it needs to start; it announces nothing (-r off). Every
# job's document is kept in build/cups/ipp/spool/ as NUMBER-TITLE.pdf, its
# attributes beside it (scripts/ipp-printer-job). No service of the system is
# used or changed.
#   scripts/ipp-printer.sh           start when needed; prints nothing
#   scripts/ipp-printer.sh --uri     its address (exit 1 when it does not run)
#   scripts/ipp-printer.sh --stop    stop it and its bus
# Exit status 3: ippeveprinter or dbus-daemon is not installed.
set -euo pipefail
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BASE="$TK_ROOT/build/cups/ipp"
FIXTURE="$TK_ROOT/tests/print/fixtures/tk-ipp.ppd"
NAME=tk-ipp

pid_alive() { [[ -f $1 ]] && kill -0 "$(cat "$1")" 2>/dev/null; }
port() { cat "$BASE/port" 2>/dev/null || true; }
uri() { echo "ipp://localhost:$(port)/ipp/print"; }
listens() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
running() { pid_alive "$BASE/printer.pid" && [[ -n $(port) ]] && listens "$(port)"; }

stop_pid() {
  if pid_alive "$1"; then
    kill "$(cat "$1")" 2>/dev/null || true
    for _ in $(seq 50); do pid_alive "$1" || break; sleep 0.1; done
  fi
  rm -f "$1"
}

stop_all() {
  stop_pid "$BASE/printer.pid"
  stop_pid "$BASE/bus.pid"
}

# A port from the checkout's path (away from the print servers' range), the
# next free one on a clash.
choose_port() {
  local sum p
  sum=$(printf '%s' "$TK_ROOT" | cksum | cut -d' ' -f1)
  p=$((18901 + sum % 200))
  while listens "$p"; do p=$((p + 1)); done
  echo "$p"
}

# ippeveprinter will not start without a system message bus to reach DNS-SD
# through; it gets a bus of its own that starts no services.
start_bus() {
  local listen="unix:dir=$BASE"
  # Socket paths are limited to about 100 bytes.
  ((${#BASE} < 80)) || listen="unix:tmpdir=/tmp"
  cat >"$BASE/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>tabellomatics-test</type>
  <listen>$listen</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  rm -f "$BASE/bus-address"
  setsid dbus-daemon --config-file="$BASE/bus.conf" --nofork --nopidfile --print-address=3 \
    3>"$BASE/bus-address" </dev/null >>"$BASE/log" 2>&1 &
  echo $! >"$BASE/bus.pid"
  for _ in $(seq 50); do
    [[ -s $BASE/bus-address ]] && return 0
    pid_alive "$BASE/bus.pid" || break
    sleep 0.1
  done
  echo "ipp-printer.sh: the message bus did not start; see $BASE/log" >&2
  exit 1
}

start_printer() {
  local p
  p=$(choose_port)
  echo "$p" >"$BASE/port"
  DBUS_SYSTEM_BUS_ADDRESS="$(head -n 1 "$BASE/bus-address")" \
    setsid ippeveprinter -d "$BASE/spool" -k -n localhost -p "$p" -r off -P "$FIXTURE" \
    -F application/pdf -c "$TK_ROOT/scripts/ipp-printer-job" \
    -l "Tabellomatics test" "$NAME" \
    </dev/null >>"$BASE/log" 2>&1 &
  echo $! >"$BASE/printer.pid"
  for _ in $(seq 50); do
    listens "$p" && return 0
    pid_alive "$BASE/printer.pid" || break
    sleep 0.1
  done
  echo "ipp-printer.sh: the driverless test printer did not start; see $BASE/log" >&2
  tail -n 5 "$BASE/log" >&2 || true
  exit 1
}

case "${1:-}" in
  --stop) stop_all; exit 0 ;;
  --uri) running && uri && exit 0; exit 1 ;;
  "") ;;
  *) echo "usage: scripts/ipp-printer.sh [--uri|--stop]" >&2; exit 2 ;;
esac

for tool in ippeveprinter dbus-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "ipp-printer.sh: $tool is not installed (scripts/deps.sh installs it)" >&2
    exit 3
  fi
done
running && exit 0
stop_all
mkdir -p "$BASE/spool"
rm -rf "${BASE:?}/spool/"*
: >"$BASE/log"
start_bus
start_printer
