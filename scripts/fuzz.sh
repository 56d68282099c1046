#!/usr/bin/env bash
# scripts/fuzz.sh TARGET SECONDS
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan and fuzzes
# TARGET (a name from fuzz/, without the _fuzz suffix) for SECONDS seconds,
# starting from its seed corpus. New findings land in build-fuzz/findings/;
# undefined behaviour halts the run like a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: $0 TARGET [SECONDS]"; echo "targets:"; ls "$root/fuzz" | sed -n 's/_fuzz\.cpp$//p'; exit 2
fi
target="$1"; seconds="${2:-60}"
bash "$root/scripts/deps.sh"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEXO_FUZZ=ON -DVEXO_BENCH=OFF -DVEXO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
cmake --build "$build" --target "${target}_fuzz" -j "${JOBS:-$(nproc)}"
corpus="$build/corpus/$target"; mkdir -p "$corpus" "$build/findings"
cp -rn "$root/fuzz/corpus/$target/." "$corpus/" 2>/dev/null || true
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
"$build/fuzz/${target}_fuzz" "$corpus" -max_total_time="$seconds" \
  -artifact_prefix="$build/findings/" -print_final_stats=1
