#!/usr/bin/env bash
# scripts/fuzz_campaign.sh SECONDS [TARGET...]
# Fuzzes every target of fuzz/ (or the ones named) for SECONDS seconds each,
# FUZZ_JOBS (5) at a time and at low priority, on the build scripts/fuzz.sh
# makes in build-fuzz/. Each target starts from a copy of its seed corpus in
# build-fuzz/corpus/<target>, writes its output to build-fuzz/logs/<target>.log
# (an earlier log is kept under a dated name) and its findings to
# build-fuzz/findings/<target>/. Undefined behaviour halts a run like a crash.
# At the end a table gives per target the runs executed, the corpus size,
# the peak memory and the findings.
#   FUZZ_BUILD=0   skip the configure and build step
#   JOBS=N         build with N jobs (4)
#   FUZZ_JOBS=N    run N targets at a time (5)
#   scripts/fuzz_campaign.sh --table [TARGET...]   only print the table
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...] | $0 --table [TARGET...]"; exit 2
fi
mode="$1"; shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ls "$root/fuzz" | sed -n 's/_fuzz\.cpp$//p')
fi

table() {
  printf '%-20s %12s %8s %8s  %s\n' target runs corpus rss_mb findings
  local t log runs rss corp findings
  for t in "$@"; do
    log="$build/logs/$t.log"
    [ -f "$log" ] || { printf '%-20s %12s\n' "$t" "(no log)"; continue; }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
    corp=$(find "$build/corpus/$t" -type f | wc -l)
    findings=$(grep -hoE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-z-]+|runtime error: .*|ALARM: working on the last Unit for [0-9]+ seconds' "$log" \
               | head -1 | cut -c1-90 || true)
    if [ -z "$findings" ] && grep -q '^Slowest unit' "$log"; then
      findings="slow unit $(sed -n 's/^Slowest unit: \([0-9]*\) s.*/\1/p' "$log" | sort -n | tail -1) s"
    fi
    if [ -z "$findings" ] && grep -q 'Test unit written to' "$log"; then findings="(artifact)"; fi
    printf '%-20s %12s %8s %8s  %s\n' "$t" "${runs:-?}" "$corp" "${rss:-?}" "${findings:-none}"
    grep -ho 'Test unit written to .*' "$log" | sed 's/^/                      /' || true
  done
}

if [ "$mode" = "--table" ]; then table "${targets[@]}"; exit 0; fi
seconds="$mode"

if [ "${FUZZ_BUILD:-1}" = 1 ]; then
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVEXO_FUZZ=ON -DVEXO_BENCH=OFF -DVEXO_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
  nice -n 19 cmake --build "$build" -j "${JOBS:-4}" --target $(printf '%s_fuzz ' "${targets[@]}")
fi

run_one() {
  local t="$1" corpus="$build/corpus/$1" art="$build/findings/$1/" log="$build/logs/$1.log"
  mkdir -p "$corpus" "$art" "$build/logs"
  cp -rn "$root/fuzz/corpus/$t/." "$corpus/" 2>/dev/null || true
  [ -f "$log" ] && mv "$log" "$build/logs/$t.$(date -u -r "$log" +%Y%m%dT%H%M%S).log"
  echo "$(date -u +%H:%M:%S) start $t"
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
  LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:${LSAN_OPTIONS:-}" \
    nice -n 19 "$build/fuzz/${t}_fuzz" "$corpus" -max_total_time="$seconds" \
      -print_final_stats=1 -artifact_prefix="$art" -rss_limit_mb=2048 -timeout=25 \
      >"$log" 2>&1 || true
  echo "$(date -u +%H:%M:%S) end   $t"
}
export -f run_one
export root build seconds
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-5}" -I{} bash -c 'run_one "$1"' _ {}
table "${targets[@]}"
