#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for SECONDS (default 20). Fails on a crash, a leak, a sanitizer report, a broken
# property, a hang or a memory blow-up; the input that did it is kept in the artifacts folder.
#
#   tests/fuzz/run_fuzzers.sh [SECONDS]
#
# LUNORIS_FUZZ_BUILD_DIR: the build folder (default build/fuzz). The inputs the fuzzers find are
# kept there in corpus/ and used again by the next run.
set -euo pipefail

seconds="${1:-20}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${LUNORIS_FUZZ_BUILD_DIR:-$root/build/fuzz}"

for tool in clang clang++ cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: run scripts/setup" >&2
    exit 1
  fi
done

mkdir -p "$build"
build="$(cd "$build" && pwd)"
echo "== building the fuzz targets in $build"
CC=clang CXX=clang++ cmake -S "$here/standalone" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)"

# Sanitizer reports must end the run; leaks are looked for at the end of each input's run.
# AddressSanitizer's own memory must not reach -rss_limit_mb in long runs: with its default
# quarantine (256 MB of freed blocks) or fake stacks (detect_stack_use_after_return) it grows
# through the hours; with 16 MB it stays flat.
export ASAN_OPTIONS="quarantine_size_mb=16:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer)"
fi

# target, longest input, more options: a settings file is 77 bytes; the large files of
# fuzz_text_capacity are grown from short patterns, at a few runs a second, too few for
# libFuzzer to lengthen its inputs step by step; the seed clips of fuzz_avi are up to 13 KB, and
# the names of the AVI chunks are handed to it as a dictionary.
targets=("settings 1024" "text 4096" "text_capacity 64 -len_control=0"
  "avi 16384 -dict=$here/avi.dict")

# The artifacts folder holds the failing inputs of this run only.
rm -rf "$build/artifacts" "$build/tmp"
failed=()
for entry in "${targets[@]}"; do
  read -r name max_len options <<<"$entry"
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts"
  work="$build/tmp"  # TMPDIR of the targets: fuzz_text writes its files there
  log="$build/fuzz_$name.log"
  mkdir -p "$corpus" "$artifacts" "$work"
  echo "== fuzz_$name for $seconds s (log: $log)"
  status=0
  # New inputs go to the first folder; the committed seeds are only read.
  TMPDIR="$work" "$build/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=512 \
    -max_len="$max_len" -timeout=60 -print_final_stats=1 ${options:-} \
    -artifact_prefix="$artifacts/${name}-" "$corpus" "$here/corpus/$name" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|PROPERTY FAILED' "$log"; then
    echo "fuzz_$name FAILED (exit $status):" >&2
    tail -n 80 "$log" >&2
    failed+=("$name")
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    grep -E 'cov: ' "$log" | tail -n 1 || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "failing inputs (rerun one with $build/fuzz_NAME FILE):" >&2
  ls -l "$build/artifacts" >&2
  exit 1
fi
echo "== no findings"
