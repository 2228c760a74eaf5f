#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# With --fuzz (or VELTRAN_FUZZ=1) also clang, its fuzzing and sanitizer runtimes and the
# symbolizer that names the lines of a report, for scripts/fuzz.sh.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config
      qt6-base-dev libgl-dev
      libjpeg62-turbo-dev libpng-dev zlib1g-dev libgif-dev libtiff-dev libraw-dev
      libexiv2-dev libimage-exiftool-perl
      libgtest-dev libgmock-dev libbenchmark-dev
      libasound2-dev
      parallel libfreetype-dev libfontconfig-dev fonts-liberation libimage-exiftool-perl)
if [ "${1:-}" = --fuzz ] || [ "${VELTRAN_FUZZ:-0}" = 1 ]; then
  pkgs+=(clang-14 libclang-rt-14-dev llvm-14)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >&2
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
