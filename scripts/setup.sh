#!/usr/bin/env bash
# Installs the Debian packages Tolvex needs (only those missing), then configures and
# builds in build/. Called by run.sh, test.sh and fuzz-short.sh; extra CMake options come as
# arguments, TOLVEX_TARGETS names the targets to build (all of them when unset),
# TOLVEX_PACKAGES chooses the packages ("run": what building and running the program needs;
# "test", the default: those and what the tests, benchmarks and package checks need) and
# TOLVEX_EXTRA_PACKAGES adds Debian packages that one script alone needs.
# `setup.sh --list-packages` prints the chosen packages, one a line, and does nothing else.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Building and running the program: the compiler and build tools, Qt with its platform,
# database and chart modules, the image libraries of the exports, and what writes the PDF
# (Cairo, with HarfBuzz and FriBidi to shape and order its lines).
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-wayland qt6-translations-l10n libgl-dev
  libgif-dev libpng-dev libcairo2-dev libharfbuzz-dev libfribidi-dev libfreetype-dev
  libqt6sql6-sqlite libqt6sql6-psql libpq-dev qt6-charts-dev libqt6opengl6-dev libqt6charts6
)
# The tests and benchmarks only: the formatting check, certificates and a PostgreSQL server
# of their own, PDF text, RTF conversion and printing HTML with a browser, Google Benchmark,
# the install and package checks, and a virtual display for the window tests.
test_packages=(
  clang-format openssl postgresql poppler-utils libreoffice-writer-nogui chromium libbenchmark-dev
  desktop-file-utils shared-mime-info libxml2-utils dpkg-dev
  xvfb xauth x11-utils
)

# The PDF tests run pdf.js and PDFium under node, installed by npm into the build tree. A
# machine that has node and npm from elsewhere keeps them: Debian's npm conflicts with those.
if ! command -v npm >/dev/null 2>&1; then
  test_packages+=(nodejs npm)
fi

packages=("${run_packages[@]}")
case "${TOLVEX_PACKAGES:-test}" in
  run) ;;
  test) packages+=("${test_packages[@]}") ;;
  *)
    echo "TOLVEX_PACKAGES is run or test, not ${TOLVEX_PACKAGES}" >&2
    exit 2
    ;;
esac
# shellcheck disable=SC2206 # a list of package names, split on spaces on purpose
packages+=(${TOLVEX_EXTRA_PACKAGES:-})

if [ "${1:-}" = --list-packages ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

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
