#!/usr/bin/env bash
# cmake --install into a scratch prefix: the program, its desktop entry, its icon at every
# hicolor size and its AppStream metainfo, each checked as a desktop would read it.
# Usage: install.sh CMAKE BUILD_DIR SOURCE_DIR APP_ID
set -euo pipefail
cmake=$1 build=$2 source=$3 id=$4
for tool in desktop-file-validate appstreamcli python3; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# The program answers without a window system.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/ranoveh" --version)
[ "$out" = "Ranoveh 98" ] || fail "--version printed '$out'"

desktop="$prefix/share/applications/$id.desktop"
[ -f "$desktop" ] || fail "no $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Name=Ranoveh' "$desktop" || fail "no English name"
grep -q '^Name\[ja\]=.*間取り図' "$desktop" || fail "no Japanese name"
grep -q '^Categories=.*Graphics;' "$desktop" || fail "not in Graphics"
grep -qx "Icon=$id" "$desktop" || fail "icon name"
grep -q '^Exec=ranoveh %F$' "$desktop" || fail "Exec line"
for type in image/bmp image/vnd.microsoft.icon image/emf image/wmf image/png image/jpeg \
            image/gif image/webp image/tiff; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "MimeType lacks $type"
done

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "launchable"
grep -q '<image>https://.*/docs/mainwindow\.png</image>' "$metainfo" || fail "screenshot link"
[ -f "$source/docs/mainwindow.png" ] || fail "the screenshot is not in docs/"

# Each icon: a PNG of its folder's size with an alpha channel.
python3 - "$prefix/share/icons/hicolor" "$id" <<'PY'
import struct, sys
root, name = sys.argv[1], sys.argv[2]
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    path = f"{root}/{size}x{size}/apps/{name}.png"
    with open(path, "rb") as f:
        head = f.read(26)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    w, h, depth, colour = struct.unpack(">IIBB", head[16:26])
    assert (w, h) == (size, size), f"{path} is {w}x{h}"
    assert colour == 6, f"{path} has no alpha channel"
PY
echo "installed and valid"
