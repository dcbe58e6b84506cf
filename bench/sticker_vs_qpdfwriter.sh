#!/usr/bin/env bash
# One sticker sheet to PDF: `tabellomatics sticker ... -o sheet.pdf` beside a
# minimal Qt program that draws the same sheet with QPdfWriter and the same
# fonts (bench/sticker_qpdfwriter.cpp): the CPU of each whole process, side
# by side, and the libraries each one loads.
# Usage: bench/sticker_vs_qpdfwriter.sh [BUILD_DIR] [RUNS]   (a Release build; default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-40}"
tool="$build/bin/tabellomatics"
minimal="$build/bin/sticker_qpdfwriter"
if [ ! -x "$tool" ] || [ ! -x "$minimal" ]; then
  echo "tabellomatics or sticker_qpdfwriter not found under $build: build the Release tree first (./bench.sh)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
sticker="$tool sticker --ad 开业大酬宾 --address 人民路88号 --phone 13912345678 -o $work/sheet.pdf"

/usr/bin/python3 "$root/bench/side_by_side.py" "$runs" \
  "tabellomatics sticker" "$sticker" \
  "QPdfWriter program" "$minimal $work/minimal.pdf"

libraries() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u | wc -l; }
printf '\n%-28s %12s\n' "" "libraries"
printf '%-28s %12s\n' "tabellomatics sticker" "$(libraries $sticker)"
printf '%-28s %12s\n' "QPdfWriter program" "$(libraries "$minimal" "$work/minimal.pdf")"
