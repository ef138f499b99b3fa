#!/usr/bin/env bash
# What each script installs: scripts/run.sh only what building and running the program
# needs, scripts/test.sh that and what the tests need; and the program configures without
# the test-only packages.
#   tests/install/package_split.sh SOURCE_DIR
set -euo pipefail

source_dir="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run_list="$(TOLVEX_PACKAGES=run "$source_dir/scripts/setup.sh" --list-packages)"
test_list="$(TOLVEX_PACKAGES=test "$source_dir/scripts/setup.sh" --list-packages)"
default_list="$("$source_dir/scripts/setup.sh" --list-packages)"

# Packages that only the tests, benchmarks and package checks use.
for package in postgresql libreoffice-writer-nogui libbenchmark-dev clang-format poppler-utils xvfb dpkg-dev; do
  if grep -qx "$package" <<<"$run_list"; then
    fail "running installs the test-only package $package"
  fi
  if ! grep -qx "$package" <<<"$test_list"; then
    fail "the tests do not install $package"
  fi
done
# What running needs, the tests need too.
while read -r package; do
  grep -qx "$package" <<<"$test_list" || fail "the tests do not install $package, which running needs"
done <<<"$run_list"
# CI and fresh machines call setup.sh alone: they get everything.
[ "$default_list" = "$test_list" ] || fail "setup.sh alone does not install what the tests need"

# Each script asks setup.sh for its own list (a stand-in setup.sh records how it was called).
mkdir -p "$tmp/copy/scripts" "$tmp/copy/build/app" "$tmp/bin"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/test.sh" "$tmp/copy/scripts/"
cat >"$tmp/copy/scripts/setup.sh" <<'STUB'
#!/usr/bin/env bash
echo "${TOLVEX_PACKAGES:-unset} $*" >>"$(dirname "$0")/../calls"
STUB
printf '#!/bin/sh\nexit 0\n' >"$tmp/copy/build/app/tolvex"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/ctest"
chmod +x "$tmp/copy/scripts/setup.sh" "$tmp/copy/build/app/tolvex" "$tmp/bin/ctest"
DISPLAY=:99 "$tmp/copy/scripts/run.sh" || fail "run.sh failed with a stand-in setup"
PATH="$tmp/bin:$PATH" "$tmp/copy/scripts/test.sh" || fail "test.sh failed with a stand-in setup"
calls="$(cat "$tmp/copy/calls")"
run_call="$(sed -n 1p <<<"$calls")"
test_call="$(sed -n 2p <<<"$calls")"
[[ "$run_call" == "run "* ]] || fail "run.sh asked for the packages «${run_call%% *}», not run"
[[ "$run_call" == *"-DBUILD_TESTING=OFF"* && "$run_call" == *"-DTOLVEX_BENCH=OFF"* ]] ||
  fail "run.sh configures the tests or benchmarks: $run_call"
[[ "$test_call" == "test "* ]] || fail "test.sh asked for the packages «${test_call%% *}», not test"
[[ "$test_call" == *"-DBUILD_TESTING=ON"* && "$test_call" == *"-DTOLVEX_BENCH=ON"* ]] ||
  fail "test.sh leaves the tests or benchmarks out: $test_call"

# The program configures as run.sh configures it, with Google Benchmark out of reach.
if ! cmake -S "$source_dir" -B "$tmp/configure" -G Ninja -DBUILD_TESTING=OFF -DTOLVEX_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tmp/configure.log" 2>&1; then
  cat "$tmp/configure.log"
  fail "the program does not configure without the test-only packages"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package split checked"
