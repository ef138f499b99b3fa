#!/usr/bin/env bash
# Sets Tolvex up (missing packages, build) and starts it; arguments go to the program,
# so `scripts/run.sh invoice.KVT` opens that invoice.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The commands that need no window pass without a desktop session.
# "--database URL" alone or before a file chooses the archive of the window, which needs one.
case "${1:-}" in
  --export | --sales | --archive-import) windowless=1 ;;
  --database)
    case "${3:-}" in
      --sales | --archive-import) windowless=1 ;;
      *) windowless=0 ;;
    esac
    ;;
  *) windowless=0 ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$windowless" = 0 ]; then
  echo "Tolvex needs a desktop session (no DISPLAY or WAYLAND_DISPLAY); without one, write an invoice as PDF with: scripts/run.sh --export pdf [--page A4|A5] invoice.KVT invoice.pdf" >&2
  exit 1
fi

# Only the program and what it needs: the tests and benchmarks, and the packages only they
# need (a PostgreSQL server, LibreOffice, Google Benchmark, clang-format), are scripts/test.sh's.
TOLVEX_PACKAGES=run TOLVEX_TARGETS=tolvex "$root/scripts/setup.sh" -DBUILD_TESTING=OFF -DTOLVEX_BENCH=OFF
exec "$root/build/app/tolvex" "$@"
