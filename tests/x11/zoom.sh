#!/usr/bin/env bash
# Zoom in the real program under a window manager: Ctrl + wheel zooms around the pointer and
# back; Ctrl+- twice shows a one-pixel line at 50 % (its block's darkest pixel), Ctrl+0 the
# picture as it was; 表示 > 拡大 by keyboard brings scroll bars, 表示 > 100% takes them away;
# a rectangle and a fill made at 200 % land on the same bitmap pixels as at 100 %: the saved
# picture equals the gestures replayed through the engine at 100 %.
# Usage: zoom.sh <ranoveh> <x11_check> <artifact dir>   (X11_WM=openbox)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need Xvfb xdotool import identify
begin_check "$@"

start_x
start_wm
start_app "$APP"

shot() {
  sleep 0.4
  import -window root "$WORK/$1.png"
  cp "$WORK/$1.png" "$ARTIFACTS/zoom-$1$TAG.png"
}
# Surface pixels: "x,y=RRGGBB" (or "!") with x, y on the surface.
surface_pixels() {
  local picture=$1 want out=()
  shift
  for want in "$@"; do
    local xy=${want%%[=!]*}
    local op=${want:${#xy}:1}
    out+=("$((SX + ${xy%,*})),$((SY + ${xy#*,}))$op${want#*[=!]}")
  done
  "$CHECK" pixels "$WORK/$picture.png" "${out[@]}"
}
ctrl_wheel() {
  xdotool mousemove $((SX + $1)) $((SY + $2))
  sleep 0.2
  xdotool keydown ctrl
  xdotool click "$3"
  xdotool keyup ctrl
  sleep 0.3
}
keys() {
  menu_focus
  xdotool key "$@"
  sleep 0.3
}

# A frame (left wall on bitmap columns 37 to 43) and a one-pixel line down column 121.
cat >"$WORK/plan.txt" <<'PLAN'
tool ToolButton1
drag 40 40 240 160
tool ToolButton2
drag 121 30 121 170
PLAN
run_script "$WORK/plan.txt"

log "Ctrl + wheel around the pointer"
ctrl_wheel 40 100 4
shot wheel-in
# Bitmap column 40 stays under the pointer: the wall covers surface columns 34 to 47 now.
surface_pixels wheel-in 34,100=000000 47,100=000000 33,100=FFFFFF 48,100=FFFFFF ||
  die "Ctrl + wheel did not zoom to 200 % around the pointer"
ctrl_wheel 40 100 5
shot wheel-out
surface_pixels wheel-out 37,100=000000 43,100=000000 34,100=FFFFFF 47,100=FFFFFF ||
  die "Ctrl + wheel down did not bring back 100 %"

log "Ctrl+- twice: the thin line at 50 %"
keys ctrl+minus
keys ctrl+minus
shot half
# Column 60 stands for bitmap columns 120 and 121: the line's; 59 and 61 hold none.
surface_pixels half 60,50=000000 59,50=FFFFFF 61,50=FFFFFF 20,50=000000 ||
  die "the one-pixel line or the wall does not show at 50 %"
keys ctrl+0
shot actual
surface_pixels actual 121,50=000000 120,50=FFFFFF 122,50=FFFFFF 37,100=000000 ||
  die "Ctrl+0 did not bring back 100 %"

log "the 表示 menu: 拡大 brings scroll bars, 100% takes them away, the others act"
view_menu i
shot menu-in
surface_pixels menu-in "$((CW - 4)),$((CH / 2))!FFFFFF" || die "no scroll bar at 200 %"
view_menu 0
shot menu-actual
surface_pixels menu-actual "$((CW - 4)),$((CH / 2))=FFFFFF" 37,100=000000 ||
  die "表示 > 100% did not bring back the picture as it was"
view_menu o
view_menu f
view_menu 0

log "drawing at 200 %"
# Zoomed about the surface's top-left corner, so bitmap pixel (x, y) is at (2x, 2y).
ctrl_wheel 0 0 4
drive tool ToolButton4
drive drag 300 120 400 240
drive grid 3 left
drive click 200 200
keys ctrl+0
cat >>"$WORK/plan.txt" <<'PLAN'
tool ToolButton4
drag 150 60 200 120
grid 3 left
click 100 100
PLAN
shot drawn

save_as "$WORK/zoomed"
wait_for 10 test -s "$WORK/zoomed.BMP" || die "Save As wrote no file"
sleep 0.3
cp "$WORK/zoomed.BMP" "$ARTIFACTS/zoom-saved$TAG.bmp"
read -r OW OH <<<"$(identify -format '%w %h' "$WORK/zoomed.BMP")"
"$CHECK" replay "$WORK/plan.txt" "$WORK/expected.png" "$CW" "$CH" "$OW" "$OH"
cp "$WORK/expected.png" "$ARTIFACTS/zoom-expected$TAG.png"
"$CHECK" compare "$WORK/expected.png" "$WORK/zoomed.BMP" ||
  die "what was drawn at 200 % differs from the same gestures at 100 %"
exit_app
log "ok"
