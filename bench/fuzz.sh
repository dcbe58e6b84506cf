#!/usr/bin/env bash
# The fuzz loops of the tests run for longer than ./test.sh runs them, in the
# sanitizer build: damaged prepared-report files loaded and drawn at preview
# sizes, damaged templates with scripts loaded and prepared, damaged script
# units run, prepared pages whose pictures are damaged or claim other sizes
# drawn, and SQL data source queries pieced together from quotes, comments
# and writing statements run against a database that must stay unchanged.
#
#   bench/fuzz.sh [SECONDS]    (per fuzzer; default 60)
#
# Prints each fuzzer's mutations per second and findings. A run that ends
# the process (crash, sanitizer report, hang, memory cap) is a finding too:
# the input of the round in progress is kept as build/fuzz/NAME-finding-N.bin
# and the fuzzer goes on with a new seed for the time left.
set -uo pipefail
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$TK_ROOT"
scripts/deps.sh test
source scripts/ccache.sh

seconds=${1:-60}
BUILD_DIR=build/test
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTK_SANITIZE=ON -DTK_TESTS=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$BUILD_DIR" --target test_core test_script test_data >/dev/null || exit 1

out="$BUILD_DIR/fuzz"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:hard_rss_limit_mb=2500"
export LSAN_OPTIONS="suppressions=$TK_ROOT/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TK_FUZZ_DIR="$out"

fuzzers=(
  "prepared test_core PreparedFileTest.FuzzedFilesNeverCrashOrHang"
  "template test_core TemplateTest.RandomDamageNeverCrashes"
  "script test_script ScriptFastExpressions.ShortcutsSurviveDamagedSources"
  "pictures test_core PicturePagesTest.DamagedPicturesInPagesNeverCrash"
  "sql test_data SqlSafetyTest.FuzzedQueriesNeverChangeTheDatabaseOrMakeFiles"
)

printf '%-10s %12s %9s %12s %9s\n' fuzzer mutations seconds per_second findings
for entry in "${fuzzers[@]}"; do
  read -r name binary filter <<<"$entry"
  mutations=0 findings=0 started=$SECONDS
  while (( SECONDS - started < seconds )); do
    left=$(( seconds - (SECONDS - started) ))
    log="$out/$name.log"
    TK_FUZZ_SECONDS=$left timeout $(( left + 120 )) \
      "$BUILD_DIR/bin/$binary" --gtest_filter="$filter" >"$log" 2>&1
    status=$?
    summary=$(grep -E "^fuzz $name: " "$log" | tail -1)
    if [[ -n $summary ]]; then
      mutations=$(( mutations + $(sed -E 's/.*: ([0-9]+) mutations.*/\1/' <<<"$summary") ))
      findings=$(( findings + $(sed -E 's/.*findings ([0-9]+).*/\1/' <<<"$summary") ))
      grep -E "^fuzz $name finding" "$log" | head -5 >&2
    fi
    if (( status != 0 )) && [[ -z $summary ]]; then
      findings=$(( findings + 1 ))
      kept="$out/$name-finding-$findings.bin"
      cp "$out/current-$name.bin" "$kept" 2>/dev/null
      echo "fuzz $name: the process ended with status $status; input kept as $kept (log $log)" >&2
      grep -m3 -E 'ERROR|SUMMARY|runtime error|Failure' "$log" >&2
    fi
  done
  elapsed=$(( SECONDS - started ))
  printf '%-10s %12d %9d %12d %9d\n' "$name" "$mutations" "$elapsed" $(( mutations / (elapsed > 0 ? elapsed : 1) )) \
    "$findings"
done
