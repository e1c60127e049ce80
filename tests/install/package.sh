#!/usr/bin/env bash
# cpack -G DEB from the build folder into a scratch folder: the package's dependencies come
# from dpkg-shlibdeps, it holds what cmake --install puts in place, and the program unpacked
# from it runs.
# Usage: package.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1 build=$2
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/ranoveh_98_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libc6 libstdc++6 \
           qt6-image-formats-plugins; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib"
done
[ "$(dpkg-deb -f "$deb" Version)" = 98 ] || fail "version"

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/ranoveh usr/share/applications/io.github.ranoveh.Ranoveh.desktop \
         usr/share/metainfo/io.github.ranoveh.Ranoveh.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/io.github.ranoveh.Ranoveh.png; do
  [ -e "$work/root/$f" ] || fail "the package lacks /$f"
done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/ranoveh" --version)
[ "$out" = "Ranoveh 98" ] || fail "the unpacked program printed '$out'"
echo "package $(basename "$deb") unpacks and runs"
