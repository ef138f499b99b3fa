#!/usr/bin/env bash
# Every C++ source of the project is formatted as .clang-format says (with Debian's
# clang-format, which scripts/setup.sh installs).
set -euo pipefail
cd "$1"
files=$(git ls-files '*.cpp' '*.h')
# shellcheck disable=SC2086
clang-format --dry-run -Werror $files
