#!/usr/bin/env bash
# Times writing a 100-row invoice as PDF with Tolvex against converting the same invoice,
# written as HTML, with LibreOffice and with Chromium (both headless). Installs the two
# converters when they are missing. Prints the median of five runs of each.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! command -v libreoffice >/dev/null || ! command -v chromium >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libreoffice-writer chromium
fi

"$root/build/bench/make_invoice" 100 "$work/invoice.KVT" "$work/invoice.html"

median() {  # runs "$@" five times after one warm-up; prints the median wall time in seconds
  "$@" >/dev/null 2>&1 || true
  for _ in 1 2 3 4 5; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
  done | sort -n | sed -n 3p
}

export XDG_CONFIG_HOME="$work/config"
echo "tolvex     $(median env -u DISPLAY "$root/build/app/tolvex" --export pdf "$work/invoice.KVT" "$work/tolvex.pdf") s"
echo "libreoffice $(median libreoffice --headless --convert-to pdf --outdir "$work/lo" "$work/invoice.html") s"
echo "chromium   $(median chromium --headless --no-sandbox --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/chromium" --print-to-pdf="$work/chromium.pdf" "file://$work/invoice.html") s"
