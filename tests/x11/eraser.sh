#!/usr/bin/env bash
# The eraser's outline follows the pointer on the window pressed, also when that window was not
# the active one: with the program not holding the X focus (no window manager gives it), the
# press reaches the surface before its window becomes active.
# Usage: eraser.sh <ranoveh> <x11_check> <artifact dir>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need Xvfb xdotool import xwininfo
begin_check "$@"

start_x
start_app "$APP"
# A second document, then Window > Tile: 新規1 above, the new (active) one below.
for key in "alt+f n" "alt+w t"; do
  menu_focus
  xdotool key ${key% *}
  sleep 0.3
  xdotool key ${key#* }
  sleep 0.5
done
drive tool ToolButton11
# The X focus away from the program, as when the user comes back to it from another one.
timeout 5 xdotool windowfocus --sync "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" || true
sleep 0.3
xdotool mousemove $((SX + 100)) $((SY + 20))
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mousemove $((SX + 110)) $((SY + 30))
sleep 0.3
import -window root "$WORK/shot.png"
xdotool mouseup 1
cp "$WORK/shot.png" "$ARTIFACTS/eraser.png"
# The outline's black border starts 5 pixels right of and below the pointer, white inside.
"$CHECK" pixels "$WORK/shot.png" "$((SX + 115)),$((SY + 35))=000000" "$((SX + 118)),$((SY + 38))=FFFFFF" ||
  die "the eraser's outline is not on the pressed window"
log "ok"
