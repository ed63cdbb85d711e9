#!/usr/bin/env bash
# Runs one fault test in the setting it needs:
#   tmpfs       - the current directory on a tiny tmpfs of a private mount namespace (a full disk)
#   user        - as the unprivileged user "nobody", so that file permissions hold; beside the
#                 current directory lies "foreign", nobody's folder holding a file of root's that
#                 nobody may write (another user's file in a shared folder)
#   tmpfs-user  - both: nobody on a tiny tmpfs of its own
# Needs root; exits 77 (skipped) where the setting cannot be made.
set -euo pipefail
mode="$1"; binary="$2"; test="$3"
[ "$(id -u)" -eq 0 ] || { echo "needs root to prepare the fault"; exit 77; }
# Under /tmp, which every user can reach, whatever TMPDIR says.
dir="$(mktemp -d -p /tmp lunoris-faults.XXXXXX)"
trap 'umount "$dir/cwd" 2>/dev/null || true; umount "$dir" 2>/dev/null || true; rm -rf "$dir"' EXIT

# nobody runs a copy of the test: the build may lie in a private folder (a home, a clone made
# with mktemp -d) that nobody cannot enter.
as_nobody() {
  command -v setpriv >/dev/null || exit 77
  setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null || exit 77
  chown nobody "$dir"
  chmod 0755 "$dir"
  mkdir -p "$dir/bin" "$dir/cwd" "$dir/foreign"
  cp "$binary" "$dir/bin/"
  binary="$dir/bin/$(basename "$binary")"
  chmod -R a+rX "$dir/bin"
  chown nobody "$dir/cwd" "$dir/foreign"
  printf 'foreign\r\n' >"$dir/foreign/Save.Bmp"
  chmod 0666 "$dir/foreign/Save.Bmp"
  runtime="$dir/.runtime"
  mkdir -p "$runtime" && chown nobody "$runtime" && chmod 0700 "$runtime"
}
nobody_env=(env HOME="$dir" XDG_RUNTIME_DIR="$dir/.runtime" TMPDIR="$dir")

case "$mode" in
  tmpfs)
    command -v unshare >/dev/null || exit 77
    unshare -m --propagation private bash -c '
      mount -t tmpfs -o size=256k,mode=0755 lunoris-faults "$1" || exit 77
      LUNORIS_FAULTS_DIR="$1" LUNORIS_FAULTS_MODE=tmpfs "$2" "$3"
    ' _ "$dir" "$binary" "$test"
    ;;
  user)
    as_nobody
    setpriv --reuid=nobody --regid=nogroup --clear-groups "${nobody_env[@]}" \
      LUNORIS_FAULTS_DIR="$dir/cwd" LUNORIS_FAULTS_MODE=user "$binary" "$test"
    ;;
  tmpfs-user)
    command -v unshare >/dev/null || exit 77
    as_nobody
    unshare -m --propagation private bash -c '
      mount -t tmpfs -o size=256k,mode=0755,uid="$(id -u nobody)" lunoris-faults "$1/cwd" || exit 77
      shift
      exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
    ' _ "$dir" "${nobody_env[@]}" LUNORIS_FAULTS_DIR="$dir/cwd" LUNORIS_FAULTS_MODE=tmpfs-user \
      "$binary" "$test"
    ;;
esac
