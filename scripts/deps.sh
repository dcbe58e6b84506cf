#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, and nothing more:
#   scripts/deps.sh run      building and running the programs (./run.sh)
#   scripts/deps.sh test     that, plus the tests' servers, decoders and fonts (./test.sh)
#   scripts/deps.sh bench    that of run, plus the benchmark library and the peers run beside us
#   scripts/deps.sh package  that of run, plus the Debian packaging tools (./package.sh)
# Quick when everything is present: dpkg is asked first, apt only when needed.
set -euo pipefail

purpose="${1:-test}"

# Compilers, Qt's and the engine's libraries: what every build needs.
BUILD=(
  g++ cmake ninja-build ccache pkg-config
  # the linker (much quicker than the GNU one over the many test programs)
  lld
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6widgets6
  libqt6sql6 libqt6sql6-sqlite
  zlib1g-dev libjpeg62-turbo-dev libfreetype-dev
  # PDF documents: the font files of the faces they embed are found through
  # fontconfig; content streams are deflated by libdeflate
  libfontconfig-dev libdeflate-dev
  libxlsxwriter-dev
  # barcodes and QR codes are encoded by libzint; a shop's own QR code is
  # read from its picture by libzbar
  libzint-dev libzbar-dev
  libcups2-dev
  # icons rendered at build time
  librsvg2-bin
)

# What the programs need at run time beyond their shared libraries.
RUN=(
  qt6-qpa-plugins
  # Qt's own dialogs and buttons in Chinese (qtbase_zh_CN)
  qt6-translations-l10n
  # report data from PostgreSQL servers (Qt's driver)
  libqt6sql6-psql
  # the Chinese faces the sheet and the reports name, Latin faces, and the
  # fallbacks for characters beyond GBK: CJK extension blocks (Hanazono),
  # emoji in colour for the screen and in outlines for PDF files (Symbola)
  fonts-arphic-uming fonts-wqy-zenhei fonts-liberation fonts-dejavu-core fontconfig
  fonts-hanazono fonts-noto-color-emoji fonts-symbola
  # complex scripts shaped by Qt's HarfBuzz: Devanagari (Lohit), and FreeFont's
  # faces for most other scripts (Bengali, Tamil, Sinhala, Thai, Syriac, ...)
  fonts-lohit-deva fonts-freefont-ttf
)

# The tests: their frameworks, the private servers they start, and the real
# decoders and readers that check what the engine wrote.
TEST=(
  libqt6test6 libgtest-dev
  # the test build compiles the benchmarks too, so they cannot rot unnoticed
  libbenchmark-dev
  # the PostgreSQL server binaries for the private server (scripts/postgres.sh)
  postgresql
  # the private print server (scripts/cups.sh) and the driverless printer
  # (scripts/ipp-printer.sh): an IPP Everywhere printer, the bus daemon it needs
  # (the binary only, not the system bus), and the PDF filter its jobs pass through
  cups cups-daemon cups-client cups-ipp-utils dbus-daemon cups-filters
  # barcodes read back by zbarimg, and ZXingReader for what zbar does not read
  zbar-tools zxing-cpp-tools
  poppler-utils unzip time
  # the second reader of PDF text (mutool), PDF structure checks (qpdf), and
  # HarfBuzz's shaper as the oracle of shaped glyphs (hb-shape)
  mupdf-tools qpdf libharfbuzz-bin
  # checks of the installed tree
  desktop-file-utils shared-mime-info libxml2-utils
)

# The benchmarks and the peers they are run beside (bench/*.sh).
BENCH=(libbenchmark-dev lua5.4 python3-reportlab poppler-utils time)

# The .deb (package.sh) and the checks of the tree it installs.
PACKAGE=(dpkg-dev desktop-file-utils shared-mime-info libxml2-utils)

case "$purpose" in
  run)     wanted=("${BUILD[@]}" "${RUN[@]}") ;;
  test)    wanted=("${BUILD[@]}" "${RUN[@]}" "${TEST[@]}") ;;
  bench)   wanted=("${BUILD[@]}" "${RUN[@]}" "${BENCH[@]}") ;;
  package) wanted=("${BUILD[@]}" "${RUN[@]}" "${PACKAGE[@]}") ;;
  *) echo "usage: scripts/deps.sh run|test|bench|package" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
