#!/usr/bin/env bash
# Starts the project's private CUPS test server (quick when it already runs):
# configuration, spool, cache, logs and PDF output under build/cups/, its own
# port on localhost, three queues; the system's CUPS is left alone. The third,
# tk-ipp, is a driverless queue on the test's own IPP Everywhere printer
# (scripts/ipp-printer.sh); without ippeveprinter it is left out with a note.
#   scripts/cups.sh           start when needed; build/cups/port holds the port
#   scripts/cups.sh --stop    stop it and the driverless printer
#   scripts/cups.sh --status  exit 0 when it runs, print CUPS_SERVER=...
# Clients reach it with CUPS_SERVER=localhost:$(cat build/cups/port).
set -euo pipefail
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BASE="$TK_ROOT/build/cups"
FIXTURES="$TK_ROOT/tests/print/fixtures"
PDF_QUEUE=tk-pdf
ODD_QUEUE=tk-odd
IPP_QUEUE=tk-ipp

pid_alive() { [[ -f $BASE/cupsd.pid ]] && kill -0 "$(cat "$BASE/cupsd.pid")" 2>/dev/null; }
port() { cat "$BASE/port" 2>/dev/null || true; }
server() { echo "localhost:$(port)"; }
responds() { [[ -n $(port) ]] && timeout 3 lpstat -h "$(server)" -r 2>/dev/null | grep -q 'is running'; }
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

stop_server() {
  if pid_alive; then
    kill "$(cat "$BASE/cupsd.pid")" 2>/dev/null || true
    for _ in $(seq 50); do pid_alive || break; sleep 0.1; done
  fi
  rm -f "$BASE/cupsd.pid"
}

# Each worktree prefers its own port (from its path) so that several checkouts
# on one machine can each run a server; the next free one is taken on a clash.
choose_port() {
  local sum p
  sum=$(printf '%s' "$TK_ROOT" | cksum | cut -d' ' -f1)
  p=$((18631 + sum % 200))
  while ! port_free "$p"; do p=$((p + 1)); done
  echo "$p"
}

# Our PDF backend, and the system's IPP backend for the driverless queue (cupsd
# looks them up per request, so a running server takes them too).
install_backends() {
  install -m 0700 "$TK_ROOT/scripts/cups-backend-tkpdf" "$BASE/bin/backend/tkpdf"
  ln -sfn /usr/lib/cups/backend/ipp "$BASE/bin/backend/ipp"
}

write_config() {
  local p=$1
  mkdir -p "$BASE"/{etc/ppd,spool/tmp,cache,state,log,pdf,bin/backend}
  chmod 0755 "$BASE" "$BASE/bin" "$BASE/bin/backend"
  chmod 1777 "$BASE/pdf"
  # Programs cupsd runs come from the system's folder, except the backends.
  for part in cgi-bin daemon driver filter monitor notifier; do
    ln -sfn "/usr/lib/cups/$part" "$BASE/bin/$part"
  done
  install_backends

  local user group
  if [[ $(id -u) -eq 0 ]]; then user=lp; group=lp; else user=$(id -un); group=$(id -gn); fi
  cat >"$BASE/etc/cups-files.conf" <<EOF
ServerRoot $BASE/etc
RequestRoot $BASE/spool
TempDir $BASE/spool/tmp
CacheDir $BASE/cache
StateDir $BASE/state
ServerBin $BASE/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $BASE/log/access_log
ErrorLog $BASE/log/error_log
PageLog $BASE/log/page_log
Printcap $BASE/state/printcap
User $user
Group $group
SystemGroup root
FileDevice No
EOF
  cat >"$BASE/etc/cupsd.conf" <<EOF
LogLevel warn
MaxLogSize 1m
Listen 127.0.0.1:$p
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
JobRetryLimit 0
MaxJobs 200
PreserveJobFiles No
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  echo "$p" >"$BASE/port"
}

start_server() {
  stop_server
  write_config "$(choose_port)"
  # Queues are re-created from the fixtures on every start; job numbers may
  # start again, so earlier output goes.
  rm -f "$BASE/etc/printers.conf" "$BASE/etc/printers.conf.O" "$BASE/etc/ppd/"*.ppd
  rm -rf "${BASE:?}/pdf/"*
  setsid /usr/sbin/cupsd -f -c "$BASE/etc/cupsd.conf" -s "$BASE/etc/cups-files.conf" \
    </dev/null >>"$BASE/log/cupsd.out" 2>&1 &
  echo $! >"$BASE/cupsd.pid"
  for _ in $(seq 100); do
    responds && return 0
    pid_alive || break
    sleep 0.1
  done
  echo "cups.sh: the test print server did not start; see $BASE/log/" >&2
  tail -n 5 "$BASE/log/error_log" "$BASE/log/cupsd.out" >&2 || true
  exit 1
}

ensure_queue() {
  local name=$1 ppd=$2
  if ! lpstat -h "$(server)" -p "$name" >/dev/null 2>&1; then
    lpadmin -h "$(server)" -p "$name" -E -v "tkpdf:/$name" -P "$ppd" 2>/dev/null
  fi
  # A test may have stopped the queue or made it reject jobs.
  cupsenable -h "$(server)" "$name"
  cupsaccept -h "$(server)" "$name"
}

# The driverless queue, made by CUPS from what the printer reports over IPP
# ("-m everywhere"); made again when the printer started since (it may report
# other papers now, from another port).
ensure_ipp_queue() {
  local status=0 uri current
  "$TK_ROOT/scripts/ipp-printer.sh" || status=$?
  if ((status == 3)); then
    echo "cups.sh: no driverless queue $IPP_QUEUE (its tests skip)" >&2
    return 0
  fi
  ((status == 0)) || exit "$status"
  uri=$("$TK_ROOT/scripts/ipp-printer.sh" --uri)
  current=$(lpstat -h "$(server)" -v "$IPP_QUEUE" 2>/dev/null | sed -n 's/^device for [^:]*: //p' || true)
  if [[ $current != "$uri" || $BASE/etc/ppd/$IPP_QUEUE.ppd -ot $BASE/ipp/printer.pid ]]; then
    lpadmin -h "$(server)" -x "$IPP_QUEUE" 2>/dev/null || true
    rm -f "$BASE/cache/$IPP_QUEUE.data"
    if ! lpadmin -h "$(server)" -p "$IPP_QUEUE" -E -v "$uri" -m everywhere; then
      echo "cups.sh: the driverless queue $IPP_QUEUE could not be made from $uri" >&2
      exit 1
    fi
    # cupsd makes the description after lpadmin returns and then marks the
    # queue available (undoing a stop meanwhile); its cache file comes last.
    for _ in $(seq 100); do
      [[ -f $BASE/cache/$IPP_QUEUE.data ]] && break
      sleep 0.1
    done
    sleep 0.2
  fi
  cupsenable -h "$(server)" "$IPP_QUEUE"
  cupsaccept -h "$(server)" "$IPP_QUEUE"
}

case "${1:-}" in
  --stop) stop_server; "$TK_ROOT/scripts/ipp-printer.sh" --stop; exit 0 ;;
  --status)
    if pid_alive && responds; then echo "CUPS_SERVER=$(server)"; exit 0; fi
    exit 1 ;;
  "") ;;
  *) echo "usage: scripts/cups.sh [--stop|--status]" >&2; exit 2 ;;
esac

if ! (pid_alive && responds); then
  start_server
fi
# Output of earlier runs is kept for a day.
find "$BASE/pdf" "$BASE/ipp/spool" -type f -mmin +1440 -delete 2>/dev/null || true
install_backends
ensure_queue "$PDF_QUEUE" "$FIXTURES/tk-pdf.ppd"
ensure_queue "$ODD_QUEUE" "$FIXTURES/tk-odd.ppd"
ensure_ipp_queue
lpadmin -h "$(server)" -d "$PDF_QUEUE"
