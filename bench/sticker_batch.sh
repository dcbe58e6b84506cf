#!/usr/bin/env bash
# A batch of sticker sheets whose texts need fitting: ROWS rows of a CSV with
# advertisements of 20 to 60 characters and landlines with extensions,
# written to PDF and to a prepared-report file by `tabellomatics sticker
# --csv`. Prints the CPU of each whole process (least and median of RUNS) and
# the time a sheet takes. Given a second build, runs both by turns (an older
# build of the same tool, to see what a change did) and checks that both
# wrote the same files.
# Usage: bench/sticker_batch.sh [BUILD_DIR] [ROWS] [RUNS] [OTHER_BUILD_DIR]   (Release builds; default build, 1000, 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
rows="${2:-1000}"
runs="${3:-5}"
other="${4:-}"
tool="$build/bin/tabellomatics"
if [ ! -x "$tool" ]; then
  echo "tabellomatics not found under $build: build the Release tree first (./bench.sh)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The same rows every time: a fixed seed.
/usr/bin/python3 - "$rows" "$work/shops.csv" <<'PY'
import random, sys
random.seed(46)
rows, path = int(sys.argv[1]), sys.argv[2]
words = "开业大酬宾新店优惠全场八折欢迎光临品质保证诚信经营专业维修家电空调冰箱洗衣机上门服务价格公道快捷方便搬家保洁开锁换锁管道疏通水电安装"
with open(path, "w", encoding="utf-8") as f:
    f.write("ad,address,phone\n")
    for _ in range(rows):
        ad = "".join(random.choice(words) for _ in range(random.randint(20, 60)))
        address = "人民路%d号%d栋" % (random.randint(1, 999), random.randint(1, 30))
        phone = "0%d-%d转%d" % (random.randint(10, 999), random.randint(10000000, 99999999), random.randint(1, 999))
        f.write("%s,%s,%s\n" % (ad, address, phone))
PY

for kind in pdf ksp; do
  echo "== $rows sheets to .$kind"
  if [ -n "$other" ]; then
    /usr/bin/python3 "$root/bench/side_by_side.py" "$runs" \
      "this build" "$tool sticker --csv $work/shops.csv -o $work/this.$kind" \
      "other build" "$other/bin/tabellomatics sticker --csv $work/shops.csv -o $work/other.$kind"
    if cmp -s "$work/this.$kind" "$work/other.$kind"; then
      echo "the two .$kind files are the same, byte for byte"
    else
      echo "the two .$kind files differ"
    fi
  else
    /usr/bin/python3 "$root/bench/side_by_side.py" "$runs" "tabellomatics sticker --csv" \
      "$tool sticker --csv $work/shops.csv -o $work/this.$kind"
  fi
done
