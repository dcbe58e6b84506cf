#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Quick when everything is present: dpkg is asked first, apt only when needed.
set -euo pipefail

TK_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6test6 libqt6printsupport6 libqt6widgets6
  qt6-qpa-plugins
  # Qt's own dialogs and buttons in Chinese (qtbase_zh_CN)
  qt6-translations-l10n
  # report data from SQL databases: the Qt SQL module, its embedded SQLite driver and
  # its PostgreSQL driver; the PostgreSQL server binaries for the tests' private
  # server (scripts/postgres.sh)
  libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql postgresql
  zlib1g-dev libjpeg62-turbo-dev libfreetype-dev libgtest-dev libbenchmark-dev
  # PDF documents: the font files of the faces they embed, found through fontconfig;
  # their content streams deflated by libdeflate
  libfontconfig-dev libdeflate-dev
  libxlsxwriter-dev
  # barcodes and QR codes are encoded by libzint; the tests read them back with real
  # decoders: zbarimg, and ZXingReader for the symbologies zbar does not read
  libzint-dev zbar-tools zxing-cpp-tools
  fonts-arphic-uming fonts-wqy-zenhei fonts-liberation fonts-dejavu-core fontconfig
  # characters beyond GBK: CJK extension blocks (Hanazono), emoji in colour
  # for the screen and in outlines for PDF files (Symbola)
  fonts-hanazono fonts-noto-color-emoji fonts-symbola
  cups cups-daemon cups-client libcups2-dev
  # the tests' driverless printer (scripts/ipp-printer.sh): an IPP Everywhere printer,
  # the bus daemon it needs (the binary only, not the system bus), and the PDF filter
  # its queue's jobs pass through
  cups-ipp-utils dbus-daemon cups-filters
  poppler-utils unzip time
  # icons rendered at build time; checks of the installed tree; the .deb (package.sh)
  librsvg2-bin desktop-file-utils shared-mime-info libxml2-utils dpkg-dev
)

missing=()
for pkg in "${TK_PACKAGES[@]}"; do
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
