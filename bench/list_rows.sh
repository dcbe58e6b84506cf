#!/usr/bin/env bash
# The list report of bench/bench_list.h from CSV files of 10 000 and 300 000
# rows (or the counts given) to a prepared-report file and to PDF: CPU
# microseconds a row, system seconds and peak memory of the whole process, so
# that time a row staying flat with the length of the report shows.
# Usage: bench/list_rows.sh [BUILD_DIR] [ROWS ...]   (a Release build; default build, 10000 300000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 300000)
tool="$build/bin/tabellomatics"
fixture="$build/bin/list_fixture"
if [ ! -x "$tool" ] || [ ! -x "$fixture" ]; then
  echo "tabellomatics or list_fixture not found under $build: build the Release tree first (./bench.sh)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

printf '%-10s %6s %12s %10s %10s %12s\n' rows output "CPU us/row" "user s" "sys s" "peak MB"
for rows in "${counts[@]}"; do
  mkdir -p "$work/$rows"
  "$fixture" "$work/$rows" "$rows"
  for kind in ksp pdf; do
    /usr/bin/python3 - "$rows" "$kind" "$tool" render "$work/$rows/list.ksf" --data "Orders=$work/$rows/orders.csv" \
      -o "$work/$rows/list.$kind" <<'PY'
import resource, subprocess, sys
rows, kind, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = usage.ru_utime + usage.ru_stime
print("%-10d %6s %12.1f %10.2f %10.2f %12.1f" % (rows, kind, cpu * 1e6 / rows, usage.ru_utime, usage.ru_stime,
                                                 usage.ru_maxrss / 1024))
PY
    rm -f "$work/$rows/list.$kind"
  done
done
