#!/usr/bin/env bash
# Sets Tolvex up (missing packages, build) and starts it; arguments go to the program,
# so `scripts/run.sh invoice.KVT` opens that invoice.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tolvex needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi

"$root/scripts/setup.sh"
exec "$root/build/app/tolvex" "$@"
