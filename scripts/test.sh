#!/usr/bin/env bash
# Sets Tolvex up (missing packages, build with warnings as errors) and runs every test on
# the offscreen platform. Exits non-zero when anything fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every package, the program's and the tests'; the benchmarks are built too, as CI builds them.
TOLVEX_PACKAGES=test "$root/scripts/setup.sh" -DTOLVEX_WERROR=ON -DBUILD_TESTING=ON -DTOLVEX_BENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build" --output-on-failure --parallel 2
