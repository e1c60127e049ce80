#!/usr/bin/env bash
# Under a real window manager (openbox), the faults that only show in the real window:
# - door A dragged past the old edge of a window enlarged by its frame leaves nothing but the
#   door (the rubber band's erase stays where the band was drawn);
# - the tatami button stays off after a menu, the font dialog (in Japanese) or the size box's
#   list were opened and closed while the rectangle tool is chosen;
# - pictures from 1 x 1 to 4000 x 3000 opened, clicked once and saved keep every pixel, with
#   the document windows in their normal state and maximised (every size of both states is
#   checked offscreen by files_test); the Open dialog previews the first one.
# Usage: faults.sh <ranoveh> <x11_check> <artifact dir>    (X11_WM=openbox)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need Xvfb xdotool import identify
[ "${X11_WM:-}" = openbox ] || { echo "SKIP: meant to run with X11_WM=openbox"; exit $SKIP; }
begin_check "$@"

start_x
start_wm
start_app "$APP"

shot() { import -window root "$WORK/shot.png"; }
# The colour of one screen pixel must be the given one (RRGGBB).
expect_pixel() {
  shot
  "$CHECK" pixels "$WORK/shot.png" "$1,$2=$3" || {
    cp "$WORK/shot.png" "$ARTIFACTS/faults-failed.png"
    die "$4"
  }
}
file_menu() {
  menu_focus
  xdotool key alt+f
  sleep 0.3
  xdotool key "$1"
  sleep 0.3
}

# --- Door A past the old edge of an enlarged window ---
log "door over an enlarged window"
cat >"$WORK/door.txt" <<PLAN
click 20 20
enlarge 160 120
tool ToolButton14
drag $((CW - 90)) $((CH - 70)) $((CW + 100)) $((CH + 80))
PLAN
CW0=$CW
CH0=$CH
run_script "$WORK/door.txt"
save_as "$WORK/door"
wait_for 10 test -s "$WORK/door.BMP" || die "Save As wrote no door.BMP"
sleep 0.3
read -r DW DH <<<"$(identify -format '%w %h' "$WORK/door.BMP")"
"$CHECK" replay "$WORK/door.txt" "$WORK/door-expected.png" "$CW0" "$CH0" $((DW - 160)) $((DH - 120))
cp "$WORK/door.BMP" "$ARTIFACTS/faults-door.bmp"
"$CHECK" compare "$WORK/door-expected.png" "$WORK/door.BMP" || die "the door left stray pixels"

# --- The tatami button after menus, the font dialog and the size box's list ---
log "tatami button"
drive tool ToolButton1
drive drag 40 40 300 240
INSIDE_X=$((SX + 70))
INSIDE_Y=$((SY + 70))
tatami_stays_off() {
  drive tatami 2
  expect_pixel "$INSIDE_X" "$INSIDE_Y" FFFFFF "the tatami button came back on after $1"
}
drive tool ToolButton6
menu_focus
xdotool key alt+f
sleep 0.3
xdotool key Escape Escape
sleep 0.3
tatami_stays_off "the File menu"

drive tool ToolButton6
click_at 573 $((PANEL + 17))
answer_dialog "フォントの選択" Escape  # Qt's own words in Japanese
tatami_stays_off "the font dialog"

drive tool ToolButton6
click_at 427 $((MAIN_BOTTOM - 19 - 35 + 7 + 10))  # the size box's arrow
sleep 0.3
xdotool key Escape
sleep 0.3
tatami_stays_off "the size box's list"

# The frame tool turns it on: the same click lays the mats.
drive tool ToolButton1
drive tatami 2
expect_pixel "$INSIDE_X" "$INSIDE_Y" 80FF80 "the tatami button does not lay mats"

# --- Open, click, Save at every window state ---
open_click_save() {
  local state=$1 w=$2 h=$3
  local name="$WORK/$w-$h.bmp"
  "$CHECK" pattern "$name" "$w" "$h" 123456
  cp "$name" "$WORK/original.bmp"
  if [ "${4:-}" = preview ]; then
    # The dialog shows the picture before it is opened.
    open_dialog "$name"
    wait_for 5 sh -c "import -window root '$WORK/shot.png' && '$CHECK' find '$WORK/shot.png' 123456" || {
      cp "$WORK/shot.png" "$ARTIFACTS/faults-preview.png"
      die "the Open dialog shows no preview of the picture"
    }
    xdotool key Return
    wait_no_dialog
  else
    open_file "$name"
  fi
  local at
  wait_for 5 sh -c "import -window root '$WORK/shot.png' && '$CHECK' find '$WORK/shot.png' 123456 >'$WORK/at'" ||
    die "the opened ${w}x$h picture is not shown"
  read -r px py <"$WORK/at"
  # Maximised, the picture starts at the document area's left edge, with no frame before it.
  if [ "$state" = maximised ] && [ "$px" -ge "$SX" ]; then die "the ${w}x$h document is not maximised"; fi
  local before
  before=$(stat -c %i "$name")
  click_at $((px + 2)) $((py + 2))
  file_menu s
  # Save puts a new file in place of the old one.
  wait_for 20 sh -c "[ \"\$(stat -c %i '$name')\" != '$before' ]" || die "Save wrote nothing"
  sleep 0.2
  "$CHECK" compare "$WORK/original.bmp" "$name" >/dev/null ||
    die "a ${w}x$h picture opened with $state windows lost pixels: $("$CHECK" compare "$WORK/original.bmp" "$name" 2>&1 | tail -1)"
  log "${w}x$h, $state windows: every pixel kept"
  file_menu c
}
# Smaller than a window's frame, and larger than the document area.
open_click_save normal 120 80 preview
open_click_save normal 1 1
open_click_save normal 4000 3000
# Maximising the document (a double click on its title bar) maximises those opened after it.
xdotool mousemove $((SX + 200)) $((SY - 10)) click --repeat 2 --delay 80 1
sleep 0.5
for s in 8x8 333x217 1900x1400 4000x3000; do open_click_save maximised "${s%x*}" "${s#*x}"; done
log "ok"
