#!/usr/bin/env bash
# A user's way through Ranoveh on a desktop (openbox), checked from outside: installed, started
# from its desktop entry as a menu starts it, a screen reader (AT-SPI) reads every tool and
# control and picks a tool and a colour, a phone's JPEG dropped from a file manager onto the
# window, drawn on and saved as PNG, that PNG opened from a terminal with `ranoveh plan.png`;
# then three files dropped at once onto the empty document area, the middle one damaged, and
# dragged text refused.
# Usage: desktop.sh <ranoveh> <x11_check> <artifact dir> <x11_drag> <cmake> <build dir>
set -euo pipefail
CHECK=$2
ARTIFACTS=$3
DRAG=$4
CMAKE=$5
BUILD=$6
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
need Xvfb openbox xdotool xprop xwininfo convert import gio dbus-run-session
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: python3-pyatspi is not installed"
  exit $SKIP
fi
# A session bus of our own: Qt and the screen reader find the accessibility bus through it.
if [ -z "${RANOVEH_X11_SESSION_BUS:-}" ]; then
  RANOVEH_X11_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
export X11_WM=openbox
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$ARTIFACTS"
WORK=$(mktemp -d /tmp/ranoveh-x11.XXXXXX)
trap cleanup EXIT
atspi() { /usr/bin/python3 "$HERE/atspi.py" "$@"; }

start_x
start_wm

log "install"
"$CMAKE" --install "$BUILD" --prefix "$WORK/prefix" >/dev/null
entry=$(ls "$WORK"/prefix/share/applications/*.desktop)
export PATH="$WORK/prefix/bin:$PATH"
export XDG_DATA_DIRS="$WORK/prefix/share:/usr/share"

log "start from the desktop entry"
cd "$WORK"
gio launch "$entry" >"$WORK/app.log" 2>&1
MAIN_WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ranoveh$' | head -1) || true
[ -n "$MAIN_WIN" ] || die "no main window"
APP_PID=$(xdotool getwindowpid "$MAIN_WIN")
PIDS+=("$APP_PID")
[ "$(readlink "/proc/$APP_PID/exe")" = "$WORK/prefix/bin/ranoveh" ] ||
  die "the window belongs to $(readlink "/proc/$APP_PID/exe"), not the installed program"
# The desktop ties the window to its entry by the window's class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$MAIN_WIN" WM_CLASS | grep -q "\"$wm_class\"$" || die "WM_CLASS is not $wm_class"
locate_layout
SX1=$SX SY1=$SY

log "a screen reader reads the window"
atspi check || die "the screen reader misses names (above)"
atspi act 赤 SetBackground
atspi description 背景色 | grep -q '、赤です' || die "the swatch does not say the new colour"
atspi act 矩形 Toggle
atspi name ツールの説明 | grep -qx 'ツールの説明: 矩形を描画します。' ||
  die "picking 矩形 shows '$(atspi name ツールの説明)'"

# The stand-in for a file manager sits near the lower right corner of the document area.
DRAG_X=1180
DRAG_Y=$((MAIN_BOTTOM - 19 - 35 - 80))
# Drags from the stand-in to the screen point $1 $2 with the rest as its arguments; sets
# DROPPED to what the target did with it ("copy" or "ignore").
drop_at() {
  local tx=$1 ty=$2 i
  shift 2
  "$DRAG" "$DRAG_X" "$DRAG_Y" "$@" >"$WORK/drag.out" 2>"$WORK/drag.log" &
  local pid=$!
  PIDS+=($pid)
  wait_for 10 grep -q ready "$WORK/drag.out" || die "the drag source did not show"
  local x0=$((DRAG_X + 24)) y0=$((DRAG_Y + 24))
  xdotool mousemove "$x0" "$y0"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  # Step by step, as a hand moves: each step is an XDND position the target answers.
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x0 + (tx - x0) * i / 8)) $((y0 + (ty - y0) * i / 8))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  # The source stays a while to hand the data over, as a file manager does.
  wait_for 10 sh -c "[ \$(wc -l <'$WORK/drag.out') -ge 2 ]" ||
    die "the drag did not end: $(cat "$WORK/drag.log")"
  DROPPED=$(tail -1 "$WORK/drag.out")
}

# The screen as it was when a check failed, kept with the artifacts.
die_showing() {
  import -window root "$ARTIFACTS/desktop-failed.png" 2>/dev/null || true
  die "$@"
}

# True when the screen at $1 $2 shows the top-left $3 x $4 pixels of picture $5 exactly.
screen_shows() {
  import -window root "$WORK/screen.png"
  convert "$WORK/screen.png" -crop "$3x$4+$1+$2" +repage "$WORK/seen.png"
  convert "$5" -crop "$3x$4+0+0" +repage "$WORK/want.png"
  "$CHECK" compare "$WORK/want.png" "$WORK/seen.png" >/dev/null 2>&1
}

log "a phone's JPEG dropped onto the first document"
"$CHECK" phone "$WORK/phone.jpg" 1200 900
printf '' >"$WORK/none.txt"
"$CHECK" replayon "$WORK/phone.jpg" "$WORK/none.txt" "$WORK/upright.png"
drop_at $((SX1 + 300)) $((SY1 + 200)) "$WORK/phone.jpg"
[ "$DROPPED" = copy ] || die "the drop of a picture file was answered '$DROPPED'"
# The new document cascades 24 pixels below and right of the first.
SX=$((SX1 + 24)) SY=$((SY1 + 24))
wait_for 10 screen_shows "$SX" "$SY" 400 300 "$WORK/upright.png" ||
  die_showing "the photo is not shown upright at the new document"
atspi surfaces >"$WORK/surfaces.txt"
grep -q '^図 新規2 ' "$WORK/surfaces.txt" || die "no surface 図 新規2: $(cat "$WORK/surfaces.txt")"

log "drawn on and saved as PNG"
printf 'tool ToolButton1\ndrag 60 50 360 250\n' >"$WORK/draw.txt"
run_script "$WORK/draw.txt"
# File > Save As as save_as does it, but with a moment for the dialog to settle: a screen
# reader being told of every control the dialog makes keeps the program busy for a while.
menu_focus
xdotool key alt+f
sleep 0.3
xdotool key a
wait_dialog
sleep 1
timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "$WORK/plan.png"
xdotool key Return
wait_no_dialog
wait_for 5 test -f "$WORK/plan.png" || die_showing "nothing saved as plan.png"
[ "$(head -c 8 "$WORK/plan.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  die "plan.png is no PNG"
"$CHECK" replayon "$WORK/phone.jpg" "$WORK/draw.txt" "$WORK/expected.png"
cp "$WORK/plan.png" "$ARTIFACTS/desktop-plan.png"
"$CHECK" compare "$WORK/expected.png" "$WORK/plan.png" || die "plan.png differs from the drawing"

log "exit"
menu_focus
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || die "the program did not end on Exit"

log "ranoveh plan.png from a terminal"
QT_QPA_PLATFORM=xcb ranoveh plan.png >"$WORK/app.log" 2>&1 &
APP_PID=$!
PIDS+=($APP_PID)
MAIN_WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ranoveh$' | head -1) || true
[ -n "$MAIN_WIN" ] || die "no main window"
wait_for 10 screen_shows "$SX1" "$SY1" 400 300 "$WORK/plan.png" ||
  die_showing "plan.png is not shown in the first document"
import -window root "$ARTIFACTS/desktop-reopened.png"
[ "$(atspi surfaces | wc -l)" -eq 1 ] || die "more than the one document of plan.png"

log "three files dropped onto the empty document area, the middle one damaged"
convert -size 240x160 xc:'#C80A5A' "$WORK/first.png"
convert -size 200x120 xc:'#0A5AC8' "$WORK/last.png"
printf 'not a photo' >"$WORK/damaged.jpg"
drop_at 1100 $((SY1 + 120)) "$WORK/first.png" "$WORK/damaged.jpg" "$WORK/last.png"
[ "$DROPPED" = copy ] || die "the drop of three files was answered '$DROPPED'"
answer_dialog Ranoveh Return
wait_for 10 sh -c "[ \$(/usr/bin/python3 '$HERE/atspi.py' surfaces | wc -l) -eq 4 ]" ||
  die_showing "not three more documents: $(atspi surfaces)"
# The third document is the damaged file's, left empty as Open leaves it.
SX=$((SX1 + 72)) SY=$((SY1 + 72))
# Its window's outer size is the picture's: the borders and caption hide part of it.
wait_for 10 screen_shows "$SX" "$SY" 150 80 "$WORK/last.png" || die_showing "last.png is not shown"
import -window root "$ARTIFACTS/desktop-dropped.png"

log "dragged text is refused"
drop_at 1100 $((SY1 + 120)) --text "not a file"
[ "$DROPPED" = ignore ] || die "dragged text was answered '$DROPPED'"
sleep 0.5
[ "$(atspi surfaces | wc -l)" -eq 4 ] || die "dragged text made a document"

exit_app
log "ok"
