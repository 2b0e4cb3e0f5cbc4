#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Safe to run again: apt-get is only called when something is missing.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6svg6
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libjpeg62-turbo-dev libgif-dev libzip-dev zipcmp unzip zip libhpdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev libqhull-dev
  xvfb xauth x11-utils imagemagick
  fonts-liberation2 fontconfig libfontconfig-dev
  shared-mime-info desktop-file-utils xdg-utils
  poppler-utils giflib-tools povray povray-includes python3
  qt6-webengine-dev zlib1g-dev
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
