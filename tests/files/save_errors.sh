#!/usr/bin/env bash
# Runs the save-error tests against real failing places: a full and a read-only file system
# (small tmpfs mounts in a private user and mount namespace, no root needed where the system
# allows those) and a folder the user may not write to (as nobody when run as root).
# Usage: save_errors.sh <file_tests>      Exits 77 (skipped) when neither can be set up.
set -uo pipefail
TESTS=$1
WORK=$(mktemp -d /tmp/ranoveh-save.XXXXXX)
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
chmod 755 "$WORK"
ran=0
status=0

if unshare -Urm true 2>/dev/null; then
  mkdir -p "$WORK/full" "$WORK/ro"
  unshare -Urm bash -c '
    set -e
    mount -t tmpfs -o size=128k tmpfs "$1/full"
    printf old >"$1/full/old.bmp"
    mkdir "$1/full/filler"
    dd if=/dev/zero of="$1/full/filler/zeros" bs=4k 2>/dev/null || true
    mount -t tmpfs -o size=128k tmpfs "$1/ro"
    printf old >"$1/ro/old.bmp"
    mount -o remount,ro "$1/ro"
    RANOVEH_FULL_DIR="$1/full" RANOVEH_READONLY_DIR="$1/ro" \
      "$2" --gtest_filter="SaveErrors.FullDisk:SaveErrors.ReadOnlyFileSystem"
  ' _ "$WORK" "$TESTS" || status=1
  ran=1
else
  echo "no private mount namespace here: full disk and read-only file system not checked"
fi

mkdir -p "$WORK/denied"
printf old >"$WORK/denied/old.bmp"
chmod 555 "$WORK/denied"
if [ "$(id -u)" -ne 0 ]; then
  RANOVEH_DENIED_DIR="$WORK/denied" "$TESTS" --gtest_filter=SaveErrors.NoPermission || status=1
  ran=1
elif command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups \
  test -x "$TESTS"; then
  RANOVEH_DENIED_DIR="$WORK/denied" setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$WORK" "$TESTS" --gtest_filter=SaveErrors.NoPermission || status=1
  ran=1
else
  echo "cannot run as another user: the refused folder is not checked"
fi

[ "$ran" -eq 1 ] || exit 77
exit $status
