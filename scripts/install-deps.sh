#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need; skips apt when all are present.
set -euo pipefail
# Real package names only: dpkg -s does not know virtual ones.
PKGS=(build-essential cmake ninja-build
      qt6-base-dev libgl-dev
      libgtest-dev libbenchmark-dev
      libhidapi-dev
      srecord
      ccache
      qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-translations-l10n
      libxlsxwriter-dev libqrcodegencpp-dev
      ffmpeg libavcodec-extra
      zbar-tools python3-openpyxl desktop-file-utils lintian appstream
      xvfb xauth imagemagick
      libqt6sql6-sqlite libqt6sql6-psql postgresql
      python3-markdown poppler-utils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
