#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the .deb from it, then checks what a
# desktop needs to find the program: the menu entry, the icons and the invoice file type.
# Both the installed and the packaged program must export the sample invoice to PDF.
#   tests/install/install_tree.sh BUILD_DIR SAMPLE.KVT VERSION
# Skips (exit 77) where one of the checking tools is missing.
set -euo pipefail

build="$1"
sample="$2"
version="$3"

for tool in cmake cpack desktop-file-validate xmllint update-mime-database dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed; cannot check the install tree"
    exit 77
  fi
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Width and height from a PNG's header chunk.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}

# Checks the share/ part of an install rooted at $1.
check_share() {
  local share="$1/share"
  local desktop="$share/applications/tolvex.desktop"
  local size png
  for file in "$desktop" "$share/mime/packages/tolvex.xml" "$share/icons/hicolor/scalable/apps/tolvex.svg"; do
    [ -s "$file" ] || fail "missing $file"
  done
  for size in 16 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/tolvex.png"
    if [ ! -s "$png" ]; then
      fail "missing $png"
    elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
      fail "$png is $(png_size "$png"), not ${size}x${size}"
    fi
  done
}

export_pdf() {
  local program="$1" out="$2"
  if ! env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" \
      "$program" --export pdf "$sample" "$out"; then
    fail "$program could not export $sample"
  elif [ "$(head -c 4 "$out")" != "%PDF" ]; then
    fail "$out is not a PDF"
  fi
}

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/tolvex" ] || fail "missing $prefix/bin/tolvex"
check_share "$prefix"

desktop="$prefix/share/applications/tolvex.desktop"
if [ -s "$desktop" ]; then
  report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate failed"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  for line in 'Name[fa]=تولوکس' 'GenericName=Invoice editor' 'Exec=tolvex %f' 'Icon=tolvex' \
      'Categories=Office;' 'MimeType=application/x-tolvex-invoice;'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
  done
fi

mime="$prefix/share/mime"
xmllint --noout "$mime/packages/tolvex.xml" || fail "the MIME package is not well-formed XML"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database failed"
[ -s "$mime/application/x-tolvex-invoice.xml" ] || fail "update-mime-database made no application/x-tolvex-invoice"
for glob in '*.KVT' '*.kvt'; do
  grep -qxF "application/x-tolvex-invoice:$glob" "$mime/globs" || fail "globs lacks $glob"
done
grep -q '<comment xml:lang="fa">' "$mime/application/x-tolvex-invoice.xml" || fail "no Persian comment on the file type"

export_pdf "$prefix/bin/tolvex" "$tmp/installed.pdf"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >/dev/null
debs=("$tmp"/pkg/*.deb)
if [ ! -s "${debs[0]}" ]; then
  fail "cpack made no .deb"
else
  deb="${debs[0]}"
  [ "$(dpkg-deb -f "$deb" Package)" = tolvex ] || fail "package name is not tolvex"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
  [ "$(dpkg-deb -f "$deb" Section)" = office ] || fail "package section is not office"
  depends="$(dpkg-deb -f "$deb" Depends)"
  for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 libgif7; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
  done
  [[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-translations-l10n* ]] || fail "Recommends lacks qt6-translations-l10n"

  contents="$(dpkg-deb -c "$deb" | awk '{ print $NF }')"
  for path in ./usr/bin/tolvex ./usr/share/applications/tolvex.desktop ./usr/share/mime/packages/tolvex.xml \
      ./usr/share/icons/hicolor/48x48/apps/tolvex.png ./usr/share/icons/hicolor/scalable/apps/tolvex.svg; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
  done

  dpkg-deb -x "$deb" "$tmp/extracted"
  check_share "$tmp/extracted/usr"
  export_pdf "$tmp/extracted/usr/bin/tolvex" "$tmp/packaged.pdf"
fi

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "install tree and package are complete"
