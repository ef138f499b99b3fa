#!/usr/bin/env bash
# Installs the Debian packages Tolvex needs (only those missing), then configures and
# builds in build/. Called by run.sh, test.sh and fuzz-short.sh; extra CMake options come as
# arguments, TOLVEX_TARGETS names the targets to build (all of them when unset) and
# TOLVEX_EXTRA_PACKAGES adds Debian packages that one script alone needs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  cmake ninja-build g++ pkg-config clang-format openssl
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-wayland qt6-translations-l10n libgl-dev
  libgif-dev libpng-dev poppler-utils libbenchmark-dev
  libqt6sql6-sqlite libqt6sql6-psql libpq-dev postgresql qt6-charts-dev libqt6opengl6-dev libqt6charts6
  libreoffice-writer-nogui
  desktop-file-utils shared-mime-info libxml2-utils dpkg-dev
  xvfb xauth x11-utils
)
# shellcheck disable=SC2206 # a list of package names, split on spaces on purpose
packages+=(${TOLVEX_EXTRA_PACKAGES:-})

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="${TOLVEX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
targets=()
for target in ${TOLVEX_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" --parallel "${targets[@]}"
