# Shared by the X11 scripts: a private Xvfb, the program in it, and ways to drive it.
# Coordinates: the main window is sized to the whole 1280x1024 screen at 0,0; the surface
# and the speed panel are found on a screenshot (x11_check locate), the tool bar sits above
# the 19-pixel status bar at the bottom.

SKIP=77
SCREEN_W=1280
SCREEN_H=1024

need() {
  local t
  for t in "$@"; do
    if ! command -v "$t" >/dev/null 2>&1; then
      echo "SKIP: $t is not installed"
      exit $SKIP
    fi
  done
}

log() { echo "[$(date +%H:%M:%S)] $*"; }
die() {
  echo "FAIL: $*" >&2
  if [ -s "${WORK:-}/app.log" ]; then
    echo "--- program output:" >&2
    cat "$WORK/app.log" >&2
  fi
  exit 1
}

# Polls `cmd` every 0.1 s for up to `secs` seconds.
wait_for() {
  local secs=$1
  shift
  local i
  for ((i = 0; i < secs * 10; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

PIDS=()
# Stops what the script started, newest first; a process that ignores TERM gets KILL.
stop_pid() {
  local p=$1 i
  kill "$p" 2>/dev/null || return 0
  for ((i = 0; i < 30; i++)); do
    kill -0 "$p" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$p" 2>/dev/null || true
}
cleanup() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do stop_pid "${PIDS[i]}"; done
  [ -n "${WORK:-}" ] && rm -rf "$WORK"
  return 0
}

# What most checks start with: their arguments (<ranoveh> <x11_check> <artifact dir>), a work
# folder removed at the end, and the tag their artifacts carry under a window manager.
begin_check() {
  APP=$1
  CHECK=$2
  ARTIFACTS=$3
  mkdir -p "$ARTIFACTS"
  WORK=$(mktemp -d /tmp/ranoveh-x11.XXXXXX)
  trap cleanup EXIT
  TAG=${X11_WM:+-$X11_WM}
}

# Qt wants a private runtime directory.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# Starts Xvfb on a free display (it reports the number itself, no guessing) and sets DISPLAY.
# The program keeps its settings and its pictures in the work folder, never in the user's.
start_x() {
  export XDG_CONFIG_HOME="$WORK/config"
  mkdir -p "$XDG_CONFIG_HOME"
  export XDG_STATE_HOME="$WORK/state"
  local fifo="$WORK/displayfd"
  : >"$fifo"
  Xvfb -displayfd 5 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
    5>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  wait_for 10 grep -q '[0-9]' "$fifo" || die "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(tr -dc 0-9 <"$fifo")"
  unset XAUTHORITY
  log "X display $DISPLAY"
}

# With X11_WM=openbox: a real window manager on the display, as on a desktop. The main window
# is then maximised by it, below its title bar.
start_wm() {
  [ "${X11_WM:-}" = openbox ] || return 0
  need openbox xprop xwininfo
  openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  PIDS+=($!)
  wait_for 10 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    die "openbox did not start: $(cat "$WORK/wm.log")"
  log "window manager: openbox"
}

# Starts the program, gives its main window the whole screen (the window manager does that
# when there is one) and finds the first document's surface and the speed panel: sets SX SY
# CW CH (surface on screen and its size), PANEL and MAIN_BOTTOM (the main window's lower edge).
start_app() {
  local app=$1
  QT_QPA_PLATFORM=xcb "$app" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  PIDS+=($APP_PID)
  MAIN_WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ranoveh$' | head -1) || true
  [ -n "$MAIN_WIN" ] || die "no main window"
  locate_layout
}

# The layout of the main window MAIN_WIN just started, as start_app describes it.
locate_layout() {
  if [ -z "${X11_WM:-}" ]; then
    xdotool windowmove --sync "$MAIN_WIN" 0 0
    xdotool windowsize --sync "$MAIN_WIN" $SCREEN_W $SCREEN_H
  fi
  # Wait until the new layout is on the screen: the same answer twice in a row.
  local found="" previous="" i
  for ((i = 0; i < 50; i++)); do
    sleep 0.2
    import -window root "$WORK/start.png"
    found=$("$CHECK" locate "$WORK/start.png" 2>/dev/null) || found=""
    [ -n "$found" ] && [ "$found" = "$previous" ] && break
    previous=$found
    found=""
  done
  [ -n "$found" ] || die "the program shows no empty surface"
  read -r SX SY CW CH PANEL <<<"$found"
  MAIN_BOTTOM=$SCREEN_H
  if [ -n "${X11_WM:-}" ]; then
    local top height
    top=$(xwininfo -id "$MAIN_WIN" | sed -n 's/.*Absolute upper-left Y: *//p')
    height=$(xwininfo -id "$MAIN_WIN" | sed -n 's/^ *Height: *//p')
    MAIN_BOTTOM=$((top + height))
  fi
  log "surface at $SX,$SY size ${CW}x$CH, speed panel at y=$PANEL, main window down to $MAIN_BOTTOM"
  TOOLBAR_Y=$((MAIN_BOTTOM - 19 - 35 + 2 + 15))
}

# Tool bar button centres (left, width of each as laid out on ToolBar1).
declare -A TOOL_X=(
  [ToolButton1]=11 [ToolButton6]=34 [ToolButton3]=57 [ToolButton20]=80 [ToolButton4]=103
  [ToolButton16]=126 [ToolButton2]=149 [ToolButton5]=172 [ToolButton7]=195 [ToolButton8]=218
  [ToolButton14]=241 [ToolButton19]=264 [ToolButton15]=287 [ToolButton21]=310
  [ToolButton11]=357 [ToolButton10]=380 [ToolButton23]=691 [ToolButton24]=714
)

click_at() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.15
}

# A visible top-level window of the program other than the main window, or nothing.
other_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
    [ "$w" = "$MAIN_WIN" ] && continue
    local g
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')
    [ -n "$g" ] && [ "${g%x*}" -gt 50 ] && { echo "$w"; return 0; }
  done
  return 1
}

wait_dialog() {
  local i
  for ((i = 0; i < 100; i++)); do
    DIALOG=$(other_window) && return 0
    sleep 0.1
  done
  die "no dialog appeared"
}

# Keys for the menu bar go to the main window. Without a window manager the X focus does
# not come back by itself after a dialog closes.
menu_focus() {
  xdotool mousemove 640 $((${PANEL:-40} + 20))
  timeout 5 xdotool windowfocus --sync "$MAIN_WIN" || true
  sleep 0.2
}

# 表示 by keyboard: Alt+V, then the item's letter.
view_menu() {
  menu_focus
  xdotool key alt+v
  sleep 0.3
  xdotool key "$1"
  sleep 0.3
}

# Runs one line of a gesture script (see x11_check.cpp) on the real program.
drive() {
  local op=$1
  shift
  case "$op" in
  tool) click_at "${TOOL_X[$1]}" "$TOOLBAR_Y" ;;
  drag)
    xdotool mousemove $((SX + $1)) $((SY + $2))
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mousemove $((SX + ($1 + $3) / 2)) $((SY + ($2 + $4) / 2))
    sleep 0.1
    xdotool mousemove $((SX + $3)) $((SY + $4))
    sleep 0.1
    xdotool mouseup 1
    sleep 0.15
    ;;
  click)
    click_at $((SX + $1)) $((SY + $2))
    ;;
  rclick)
    xdotool mousemove $((SX + $1)) $((SY + $2)) click 3
    sleep 0.15
    ;;
  grid)
    # ColorGrid1: 8 columns of 23 and 2 rows of 15 pixels, at 488 on the tool bar.
    local button=1
    [ "$2" = right ] && button=3
    xdotool mousemove $((488 + $1 % 8 * 23 + 11)) $((MAIN_BOTTOM - 19 - 35 + 2 + $1 / 8 * 15 + 7)) \
      click $button
    sleep 0.15
    ;;
  tatami)
    # RadioGroup1 starts at item 2 ("6"); only that one is used here.
    [ "$1" = 2 ] || die "tatami $1 not supported by the driver"
    click_at 272 $((PANEL + 20))
    ;;
  text)
    # Characters outside the keyboard map are typed through a borrowed key, which a busy
    # machine can lose: read the box back through the clipboard and type again if it differs.
    local try typed=""
    for try in 1 2 3; do
      click_at 520 $((PANEL + 42))
      xdotool key ctrl+a
      xdotool type --delay 50 "$*"
      sleep 0.2
      command -v xclip >/dev/null || break
      xdotool key ctrl+a ctrl+c
      sleep 0.2
      typed=$(timeout 5 xclip -selection clipboard -o 2>/dev/null) || typed=""
      [ "$typed" = "$*" ] && break
      log "the text box holds '$typed' instead of '$*': typing again"
    done
    ;;
  undo) click_at 72 $((PANEL + 20)) ;;
  size)
    click_at 400 $((MAIN_BOTTOM - 19 - 35 + 7 + 10))
    xdotool key ctrl+a
    xdotool type --delay 50 "$1"
    sleep 0.2
    ;;
  badsize)
    click_at 400 $((MAIN_BOTTOM - 19 - 35 + 7 + 10))
    xdotool key ctrl+a
    xdotool type "$1"
    answer_dialog Ranoveh Return
    ;;
  font)
    click_at 573 $((PANEL + 17))
    answer_dialog "" Return
    ;;
  enlarge)
    # The first document window's bottom-right corner, in its 4-pixel frame, dragged.
    local cx=$((SX + CW + 2)) cy=$((SY + CH + 2))
    xdotool mousemove "$cx" "$cy"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    xdotool mousemove $((cx + $1 / 2)) $((cy + $2 / 2))
    sleep 0.1
    xdotool mousemove $((cx + $1)) $((cy + $2))
    sleep 0.1
    xdotool mouseup 1
    sleep 0.3
    CW=$((CW + $1))
    CH=$((CH + $2))
    ;;
  # Panel3's own border, left of Panel4 which sits inside it.
  panel) click_at 452 $((MAIN_BOTTOM - 19 - 35 + 2 + 3)) ;;
  copy)
    menu_focus
    xdotool key alt+e
    sleep 0.3
    xdotool key c
    sleep 0.3
    ;;
  scale)
    view_menu s
    wait_dialog
    [ "$(xdotool getwindowname "$DIALOG")" = "縮尺" ] || die "the scale dialog is not captioned 縮尺"
    timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 50 "$1"
    xdotool key Return
    wait_no_dialog
    ;;
  showgrid) view_menu g ;;
  snap) view_menu a ;;
  labels) view_menu j ;;
  *) die "unknown script line $op" ;;
  esac
}

run_script() {
  local line
  while read -r line; do
    [ -z "$line" ] || [ "${line:0:1}" = "#" ] && continue
    drive $line
  done <"$1"
}

# Waits for a dialog captioned $1 (any caption when empty), answers it with the key $2 and
# waits until it has gone.
answer_dialog() {
  wait_dialog
  local title
  title=$(xdotool getwindowname "$DIALOG")
  [ -z "$1" ] || [ "$title" = "$1" ] || die "the dialog is captioned '$title', not '$1'"
  timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
  sleep 0.3
  xdotool key "$2"
  wait_no_dialog
}

# Waits until no dialog is showing any more.
wait_no_dialog() {
  local i
  for ((i = 0; i < 100; i++)); do
    other_window >/dev/null || return 0
    sleep 0.1
  done
  die "a dialog stays open"
}

# File > Open, with an absolute name typed into the real dialog.
open_dialog() {
  menu_focus
  xdotool key alt+f
  sleep 0.3
  xdotool key o
  wait_dialog
  timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
}

# File > Open through the real dialog: an absolute name and Return.
open_file() {
  open_dialog "$1"
  xdotool key Return
  wait_no_dialog
}

# File > Save As through the real dialog: types an absolute name and presses Return.
save_as() {
  local name=$1
  menu_focus
  xdotool key alt+f
  sleep 0.3
  xdotool key a
  wait_dialog
  timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$name"
  xdotool key Return
  wait_no_dialog
}

# File > Exit: the program must end at once, without a question, with status 0.
exit_app() {
  menu_focus
  xdotool key alt+f
  sleep 0.3
  xdotool key x
  wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || die "the program did not end on Exit"
  local status=0
  wait "$APP_PID" || status=$?
  [ "$status" -eq 0 ] || die "the program ended with status $status"
}
