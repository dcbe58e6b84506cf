#!/usr/bin/env bash
# Installs what is missing, builds the test build (ASan + UBSan) and runs every test.
set -euo pipefail
TK_ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$TK_ROOT"
scripts/deps.sh test
source scripts/ccache.sh

# The print tests use the project's own CUPS server (build/cups/); the system's
# CUPS is left alone. Tests reach it through the standard client environment.
TK_CUPS_SERVER=""
if [[ -x scripts/cups.sh ]]; then
  # Private to this run: stopped (with the driverless printer the tests add)
  # however the run ends.
  trap 'scripts/cups.sh --stop >/dev/null 2>&1 || true' EXIT
  scripts/cups.sh
  TK_CUPS_SERVER="localhost:$(cat build/cups/port)"
  export CUPS_SERVER="$TK_CUPS_SERVER"
fi

BUILD_DIR=build/test
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DTK_SANITIZE=ON -DTK_TESTS=ON \
  -DTK_CUPS_SERVER="$TK_CUPS_SERVER" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$BUILD_DIR" -j2  # two cores: more jobs only thrash

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 900
