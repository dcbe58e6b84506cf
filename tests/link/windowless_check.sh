#!/usr/bin/env bash
# A program that prepares and exports reports without windows calls nothing of
# the widget library nor of the spreadsheet library (opened on the first
# spreadsheet), and works without them. Symbols, not NEEDED entries: the
# sanitizer build links every library named on the command line.
set -euo pipefail
probe=$1 work=$2
shift 2
symbols() { nm -D "$@" | awk '{print $NF}' | sed 's/@.*//' | sort -u; }
status=0
for library in "$@"; do
  used=$(comm -12 <(symbols --undefined-only "$probe") <(symbols --defined-only "$library"))
  if [[ -n $used ]]; then
    echo "$probe uses $(basename "$library"): $(echo "$used" | sed -n 1,5p)"
    status=1
  fi
done
out="$work/windowless_probe.pdf"
rm -f "$out"
"$probe" "$out" || { echo "the probe failed"; exit 1; }
[[ $(head -c 5 "$out") == "%PDF-" ]] || { echo "the probe wrote no PDF"; exit 1; }
exit $status
