#!/usr/bin/env bash
# Times writing a 100-row invoice as PDF with Tolvex against converting the same invoice,
# written as HTML, with LibreOffice and with Chromium (both headless). Installs the two
# converters when they are missing. Also times the floor, a minimal Qt program that draws the
# same texts into a QPdfWriter (bench/pdf_floor.cpp). Prints the medians and three ratios.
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

font="$root/assets/fonts/NotoSansArabicUI-Regular.ttf"
export XDG_CONFIG_HOME="$work/config"
floor_cmd=(env -u DISPLAY QT_QPA_PLATFORM=offscreen "$root/build/bench/pdf_floor" "$font" "$work/invoice.KVT" "$work/floor.pdf")
tolvex_cmd=(env -u DISPLAY "$root/build/app/tolvex" --export pdf "$work/invoice.KVT" "$work/tolvex.pdf")
libreoffice_cmd=(libreoffice --headless --convert-to pdf --outdir "$work/lo" "$work/invoice.html")
chromium_cmd=(chromium --headless --no-sandbox --disable-gpu --no-first-run
  --disable-background-networking --disable-component-update --disable-sync
  --user-data-dir="$work/chromium" --print-to-pdf="$work/chromium.pdf" "file://$work/invoice.html")

seconds() {  # wall time of one run of "$@"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# One warm-up each, then RUNS rounds in which the four run one after another, so that a
# machine busy at one moment slows all four alike; the medians are compared.
runs=${RUNS:-7}
for name in floor tolvex libreoffice chromium; do
  declare -n cmd="${name}_cmd"
  "${cmd[@]}" >/dev/null 2>&1 || true
done
for _ in $(seq "$runs"); do
  for name in floor tolvex libreoffice chromium; do
    declare -n cmd="${name}_cmd"
    seconds "${cmd[@]}" >>"$work/$name.times"
  done
done
median() { sort -n "$work/$1.times" | sed -n "$(((runs + 1) / 2))p"; }
floor=$(median floor); tolvex=$(median tolvex); lo=$(median libreoffice); chrome=$(median chromium)
printf 'floor (QPdfWriter) %.3f s\ntolvex             %.3f s\nlibreoffice        %.3f s\nchromium           %.3f s\n' \
  "$floor" "$tolvex" "$lo" "$chrome"
printf 'tolvex / floor        %.2f\nlibreoffice / tolvex  %.2f\nchromium / tolvex     %.2f\n' \
  "$(echo "$tolvex / $floor" | bc -l)" "$(echo "$lo / $tolvex" | bc -l)" "$(echo "$chrome / $tolvex" | bc -l)"
