#!/usr/bin/env bash
# A short fuzzing run of every target in fuzz/: installs clang and libFuzzer from Debian (as
# setup.sh installs the rest), builds the fuzzers in build-fuzz/, runs each for
# TOLVEX_FUZZ_SECONDS (60 unless set) on a copy of its corpus and its saved regressions, and
# prints the runs and coverage of each. Exits non-zero when any target crashed, hung or ran out
# of memory; what made it fail is kept in build-fuzz/findings/ for fuzz/regressions/<target>/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${TOLVEX_FUZZ_SECONDS:-60}"

# The targets as fuzz/FuzzTargets.cmake lists them, so a new one is run without a change here.
lister="$(mktemp)"
trap 'rm -f "$lister"' EXIT
cat >"$lister" <<CMAKE
include("$root/fuzz/FuzzTargets.cmake")
foreach(target \${tolvex_fuzz_targets})
  message(NOTICE "\${target}")
endforeach()
CMAKE
targets=()
while read -r target; do
  targets+=("$target")
done < <(cmake -P "$lister" 2>&1)

names=()
for target in "${targets[@]}"; do
  names+=("fuzz_$target")
done
CC=clang CXX=clang++ TOLVEX_BUILD_DIR="$build" TOLVEX_EXTRA_PACKAGES="clang libclang-rt-dev" \
  TOLVEX_TARGETS="${names[*]}" "$root/scripts/setup.sh" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_FUZZ=ON -DTOLVEX_BENCH=OFF -DBUILD_TESTING=OFF

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
work="$build/corpus"
findings="$build/findings"
rm -rf "$work" "$findings"
mkdir -p "$work" "$findings"
failed=()
summary=()
for target in "${targets[@]}"; do
  # New inputs go to a copy: the committed corpus changes only by hand.
  cp -r "$root/fuzz/corpus/$target" "$work/$target"
  inputs=("$work/$target")
  if [ -d "$root/fuzz/regressions/$target" ]; then
    inputs+=("$root/fuzz/regressions/$target")
  fi
  log="$build/fuzz_$target.log"
  echo "fuzz_$target: ${seconds}s"
  status=0
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" "${inputs[@]}" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  coverage="$(grep -Eo 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[^ ]+' "$log" | tail -1 || true)"
  summary+=("fuzz_$target: ${runs:-?} runs, ${coverage:-no coverage line}, exit $status")
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    tail -40 "$log"
  fi
done

printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $findings, logs in $build)" >&2
  exit 1
fi
