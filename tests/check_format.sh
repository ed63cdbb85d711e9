#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what clang-format makes of it with the
# project's .clang-format; prints what it would change.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is missing: run scripts/setup"; exit 1; }
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null ||
                       find src tests bench packaging -name '*.cpp' -o -name '*.h')
[ ${#sources[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
status=0
changes="$(mktemp)"
trap 'rm -f "$changes"' EXIT
for file in "${sources[@]}"; do
  if ! diff -u "$file" <(clang-format --style=file "$file") >"$changes" 2>&1; then
    echo "not formatted: $file (run clang-format -i $file)"
    head -20 "$changes"
    status=1
  fi
done
[ $status -eq 0 ] && echo "${#sources[@]} sources formatted"
exit $status
