#!/usr/bin/env bash
# Runs a test function in a tiny tmpfs of its own: a private mount namespace, so nothing outside
# sees the mount. Needs root (CI runs as root); exits 77 (skipped) where that is not possible.
set -euo pipefail
binary="$1"; shift
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
  echo "full-disk test needs root and unshare"; exit 77
fi
dir="$(mktemp -d)"
trap 'rmdir "$dir" 2>/dev/null || true' EXIT
unshare -m --propagation private bash -c '
  mount -t tmpfs -o size=64k,mode=0755 lunoris-full "$1" || exit 77
  LUNORIS_FULL_DISK_DIR="$1" "${@:2}"
' _ "$dir" "$binary" "$@"
