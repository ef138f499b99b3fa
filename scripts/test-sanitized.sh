#!/usr/bin/env bash
# Builds Tolvex with the address and undefined-behaviour sanitizers in build-sanitize/ and
# runs every test under them. Exits non-zero on any failure or sanitizer report.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

TOLVEX_BUILD_DIR="$root/build-sanitize" "$root/scripts/setup.sh" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE=ON -DTOLVEX_BENCH=OFF -DBUILD_TESTING=ON
export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: with Debian's GCC 12 runtime, the leak checker's record of the
# thread-local blocks of a dlopen'ed image plugin is bogus, and it crashes at exit scanning it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel 2
