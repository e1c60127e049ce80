#!/usr/bin/env bash
# Measuring in the real program under a window manager, the menu reached by keyboard as a user
# would: 表示 with Alt+V; its scale dialog refuses 0 with a message and stays open, then takes
# 12.5; the grid shows over the surface and snapping puts a frame and a dimension line on it;
# a 面積 click tints the room on the screen; the rooms get their labels. The saved picture
# equals the same gestures replayed through the engine, so neither the grid nor the tint got
# into it. After a restart the grid and snapping are back, and the menu turns them off again.
# Usage: measure.sh <ranoveh> <x11_check> <artifact dir>   (X11_WM=openbox)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need Xvfb xdotool import identify
begin_check "$@"

start_x
start_wm
start_app "$APP"
SETTINGS="$XDG_CONFIG_HOME/Ranoveh/Ranoveh.ini"

# A visible window of the program captioned exactly $1, other than the main window. (A name
# search matches more than the caption.)
window_named() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
    [ "$w" != "$MAIN_WIN" ] || continue
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}
no_window_named() { ! window_named "$1" >/dev/null; }

log "scale: 0 is refused with a message, the dialog stays"
view_menu s
wait_dialog
[ "$(xdotool getwindowname "$DIALOG")" = "縮尺" ] || die "the scale dialog is not captioned 縮尺"
timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+a
xdotool type "0"
xdotool key Return
wait_for 10 window_named Ranoveh || die "no message for the scale 0"
box=$(window_named Ranoveh)
timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null || true
sleep 0.3
xdotool key Return
wait_for 10 no_window_named Ranoveh || die "the message stays"
window_named "縮尺" >/dev/null || die "the scale dialog closed on a refused entry"
[ ! -e "$SETTINGS" ] || die "a refused scale was kept: $(cat "$SETTINGS")"
timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
sleep 0.3
xdotool key Escape
wait_no_dialog

# At 12.5 mm a module is 72.8 pixels: grid lines at 73, 146, 218, 291, 364.
cat >"$WORK/first.txt" <<'PLAN'
scale 12.5
showgrid
snap
tool ToolButton1
drag 150 140 360 300
tool ToolButton24
drag 140 70 370 78
tool ToolButton23
click 200 200
PLAN
cat >"$WORK/second.txt" <<'PLAN'
labels
PLAN
log "drawing to the grid"
run_script "$WORK/first.txt"
grep -qx 'scale=12.5' "$SETTINGS" || die "the scale was not kept: $(cat "$SETTINGS")"
grep -qx 'grid=true' "$SETTINGS" && grep -qx 'snap=true' "$SETTINGS" ||
  die "the grid and snapping were not kept: $(cat "$SETTINGS")"
sleep 0.3
import -window root "$WORK/shot.png"
cp "$WORK/shot.png" "$ARTIFACTS/measure$TAG.png"
# Grid dots every third pixel down column 73; the snapped wall from 143 (146 - 3); the room
# tinted where the 面積 click was.
"$CHECK" pixels "$WORK/shot.png" "$((SX + 73)),$((SY + 30))!FFFFFF" \
  "$((SX + 73)),$((SY + 31))=FFFFFF" "$((SX + 143)),$((SY + 200))=000000" \
  "$((SX + 142)),$((SY + 200))!000000" "$((SX + 200)),$((SY + 200))!FFFFFF" ||
  die "the grid, the snapped frame or the tinted room is not on the screen"

log "room labels"
run_script "$WORK/second.txt"
sleep 0.3
import -window root "$WORK/labels.png"
"$CHECK" pixels "$WORK/labels.png" "$((SX + 200)),$((SY + 200))=FFFFFF" ||
  die "the tint stayed after the labels"

save_as "$WORK/measured"
wait_for 10 test -s "$WORK/measured.BMP" || die "Save As wrote no file"
sleep 0.3
cp "$WORK/measured.BMP" "$ARTIFACTS/measure-saved$TAG.bmp"
read -r OW OH <<<"$(identify -format '%w %h' "$WORK/measured.BMP")"
cat "$WORK/first.txt" "$WORK/second.txt" >"$WORK/plan.txt"
"$CHECK" replay "$WORK/plan.txt" "$WORK/expected.png" "$CW" "$CH" "$OW" "$OH"
cp "$WORK/expected.png" "$ARTIFACTS/measure-expected$TAG.png"
"$CHECK" compare "$WORK/expected.png" "$WORK/measured.BMP" || die "the saved picture differs"
# The dimension line's length, ticks and the label are black in the file, the grid is not.
"$CHECK" pixels "$WORK/measured.BMP" "255,73=000000" "146,69=000000" "73,30=FFFFFF" ||
  die "the saved picture is not the measured plan"
exit_app

log "restart: the grid and snapping are back"
QT_QPA_PLATFORM=xcb "$APP" >"$WORK/app.log" 2>&1 &
APP_PID=$!
PIDS+=($APP_PID)
MAIN_WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ranoveh$' | head -1) || true
[ -n "$MAIN_WIN" ] || die "no main window after the restart"
grid_shows() {
  import -window root "$WORK/again.png" &&
    "$CHECK" pixels "$WORK/again.png" "$((SX + 73)),$((SY + 30))!FFFFFF" "$((SX + 73)),$((SY + 31))=FFFFFF"
}
wait_for 15 grid_shows || die "no grid after the restart"
drive tool ToolButton1
drive drag 150 140 360 300
sleep 0.3
import -window root "$WORK/again.png"
"$CHECK" pixels "$WORK/again.png" "$((SX + 143)),$((SY + 200))=000000" || die "no snapping after the restart"
view_menu g
view_menu a
grep -qx 'grid=false' "$SETTINGS" && grep -qx 'snap=false' "$SETTINGS" ||
  die "the grid and snapping did not go: $(cat "$SETTINGS")"
exit_app
log "ok"
