#!/usr/bin/env bash
# The list report of bench/bench_list.h, 10 000 rows from a CSV file, written
# as PDF by tabellomatics and drawn by ReportLab from the same file
# (bench/list_reportlab.py; Debian's python3-reportlab, installed when
# missing): the CPU of each whole process side by side, and each file's
# bytes per page. ReportLab runs twice: with its standard fonts (nothing
# embedded) and with TrueType fonts embedded as tabellomatics embeds them.
# Usage: bench/pdf_vs_reportlab.sh [BUILD_DIR] [RUNS]   (a Release build; default build, as ./bench.sh makes it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-7}"
tool="$build/bin/tabellomatics"
fixture="$build/bin/list_fixture"
if [ ! -x "$tool" ] || [ ! -x "$fixture" ]; then
  echo "tabellomatics or list_fixture not found under $build: build the Release tree first (./bench.sh)" >&2
  exit 1
fi
python=/usr/bin/python3  # Debian's, which has Debian's ReportLab
"$(dirname "$0")/../scripts/deps.sh" bench  # the peer it runs beside
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$fixture" "$work" 10000

"$python" "$root/bench/side_by_side.py" "$runs" \
  "tabellomatics" "$tool render $work/list.ksf --data Orders=$work/orders.csv -o $work/list.pdf" \
  "ReportLab, standard fonts" "$python $root/bench/list_reportlab.py $work/orders.csv $work/rl-standard.pdf standard" \
  "ReportLab, fonts embedded" "$python $root/bench/list_reportlab.py $work/orders.csv $work/rl-embedded.pdf embedded"

pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
printf '\n%-28s %12s %12s\n' "" "pages" "bytes/page"
for file in list rl-standard rl-embedded; do
  n=$(pages "$work/$file.pdf")
  printf '%-28s %12s %12.0f\n' "$file.pdf" "$n" "$(echo "$(stat -c %s "$work/$file.pdf") / $n" | bc -l)"
done
