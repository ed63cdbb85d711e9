#!/usr/bin/env bash
# Runs one fault test in the setting it needs:
#   tmpfs  - the current directory on a tiny tmpfs of a private mount namespace (a full disk)
#   user   - as the unprivileged user "nobody", so that file permissions hold
# Needs root; exits 77 (skipped) where the setting cannot be made.
set -euo pipefail
mode="$1"; binary="$2"; test="$3"
[ "$(id -u)" -eq 0 ] || { echo "needs root to prepare the fault"; exit 77; }
# Under /tmp, which every user can reach, whatever TMPDIR says.
dir="$(mktemp -d -p /tmp lunoris-faults.XXXXXX)"
trap 'umount "$dir" 2>/dev/null || true; rm -rf "$dir"' EXIT
case "$mode" in
  tmpfs)
    command -v unshare >/dev/null || exit 77
    unshare -m --propagation private bash -c '
      mount -t tmpfs -o size=256k,mode=0755 lunoris-faults "$1" || exit 77
      LUNORIS_FAULTS_DIR="$1" LUNORIS_FAULTS_MODE=tmpfs "$2" "$3"
    ' _ "$dir" "$binary" "$test"
    ;;
  user)
    command -v setpriv >/dev/null || exit 77
    chown nobody "$dir"
    chmod 0755 "$dir"
    setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null || exit 77
    # nobody runs a copy of the test: the build may lie in a private folder (a home, a clone
    # made with mktemp -d) that nobody cannot enter.
    mkdir "$dir/bin"
    cp "$binary" "$dir/bin/"
    binary="$dir/bin/$(basename "$binary")"
    chmod -R a+rX "$dir/bin"
    runtime="$dir/.runtime"
    mkdir -p "$runtime" && chown nobody "$runtime" && chmod 0700 "$runtime"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env HOME="$dir" XDG_RUNTIME_DIR="$runtime" TMPDIR="$dir" \
      LUNORIS_FAULTS_DIR="$dir/cwd" LUNORIS_FAULTS_MODE=user \
      bash -c 'mkdir -p "$LUNORIS_FAULTS_DIR" && exec "$0" "$1"' "$binary" "$test"
    ;;
esac
