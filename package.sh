#!/usr/bin/env bash
# Installs what is missing, builds the Release build into build/ and packs it
# as a Debian package: build/tearvello_<version>_<arch>.deb.
set -euo pipefail
TK_ROOT="$(cd "$(dirname "$0")" && pwd)"
cd "$TK_ROOT"
scripts/deps.sh package
source scripts/ccache.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build -j2
rm -f build/tearvello_*.deb
(cd build && cpack -G DEB)
ls build/tearvello_*.deb
