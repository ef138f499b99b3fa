#!/usr/bin/env bash
# The main window's title as the X server holds it: exactly "تولوکس  - " and the invoice's
# path, with nothing the platform might append.
#   window_title.sh TOLVEX INVOICE
set -euo pipefail
tolvex="$1"
invoice="$2"
if ! command -v xvfb-run >/dev/null || ! command -v xprop >/dev/null; then
  echo "xvfb-run and xprop come with scripts/setup.sh" >&2
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$invoice" "$work/a.KVT"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
unset QT_QPA_PLATFORM
# Debian's libxkbcommon-x11 hands strndup a length past its buffer while connecting to the X
# server; the strict string check of a sanitized build would stop the program there.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$1" "$2" >/dev/null 2>&1 &
  app=$!
  # A loaded machine (a sanitized build, tests in parallel) can take many seconds to map the window.
  for _ in $(seq 1 600); do
    id=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o "0x[0-9a-f]*" | head -n 1 || true)
    titles=$(xwininfo -root -tree 2>/dev/null | grep -o "\"[^\"]*\"" || true)
    if printf "%s\n" "$titles" | grep -q "a.KVT"; then break; fi
    sleep 0.1
  done
  kill "$app" 2>/dev/null || true
  printf "%s\n" "$titles"
' _ "$tolvex" "$work/a.KVT" >"$work/titles"
expected="\"تولوکس  - $work/a.KVT\""
if ! grep -qxF "$expected" "$work/titles"; then
  echo "no window titled $expected; the server has:" >&2
  cat "$work/titles" >&2
  exit 1
fi
echo "window title: $expected"
