#!/usr/bin/env bash
# Renders the sample invoice's HTML export with headless Chromium and its PDF export with
# pdftoppm, side by side in one folder, to be looked at by eye:
#   tests/report/html_vs_pdf.sh TOLVEX_BINARY SAMPLE.KVT [OUTPUT_FOLDER]
# Skips (exit 77) where Chromium is not installed.
set -euo pipefail

tolvex="$1"
sample="$2"
out="${3:-$(mktemp -d)}"
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then
  echo "Chromium is not installed; nothing to compare"
  exit 77
fi
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/config"
env -u DISPLAY "$tolvex" --export html "$sample" "$out/invoice.html"
env -u DISPLAY "$tolvex" --export pdf "$sample" "$out/invoice.pdf"
# A4 at 96 dots per inch is 794 x 1123 pixels.
"$chromium" --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$out/chromium" --hide-scrollbars \
  --window-size=794,1123 --screenshot="$out/html.png" "file://$out/invoice.html" >/dev/null 2>&1
pdftoppm -r 96 -png -singlefile "$out/invoice.pdf" "$out/pdf"
for picture in "$out/html.png" "$out/pdf.png"; do
  if [ ! -s "$picture" ] || [ "$(stat -c %s "$picture")" -lt 10000 ]; then
    echo "no proper picture: $picture"
    exit 1
  fi
done
echo "compare $out/html.png with $out/pdf.png"
