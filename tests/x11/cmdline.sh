#!/usr/bin/env bash
# The real program started with files, as a desktop menu or a terminal starts it, under a
# window manager (openbox): the main window is up before the message of a file that fails,
# the main window is maximised, the file before it is already shown, and the one after it
# opens once the message is confirmed.
# Usage: cmdline.sh <ranoveh> <x11_check> <artifact dir>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need Xvfb openbox xdotool xprop xwininfo convert import
begin_check "$@"

start_x
X11_WM=openbox start_wm

# Colours shown nowhere else on the screen.
convert -size 240x160 xc:'#C80A5A' "$WORK/first.png"
convert -size 200x120 xc:'#0A5AC8' "$WORK/last.png"
printf 'not a photo' >"$WORK/damaged.jpg"

# How many screen pixels show this colour.
shown() {
  import -window root "$WORK/screen.png"
  convert "$WORK/screen.png" -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

cd "$WORK"
QT_QPA_PLATFORM=xcb "$APP" first.png damaged.jpg last.png >"$WORK/app.log" 2>&1 &
APP_PID=$!
PIDS+=($APP_PID)
MAIN_WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ranoveh$' | head -1) || true
[ -n "$MAIN_WIN" ] || die "no main window"

log "the message of the damaged file"
wait_dialog
title=$(xdotool getwindowname "$DIALOG")
[ "$title" = "Ranoveh" ] || die "the message box is captioned '$title'"
xwininfo -id "$MAIN_WIN" | grep -q 'Map State: IsViewable' || die "the message came before the window"
xprop -id "$MAIN_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT ||
  die "the main window is not maximised"
sleep 0.5
first=$(shown '#C80A5A')
import -window root "$ARTIFACTS/cmdline-message.png"
# The empty document of the damaged file is cascaded over the first one: a strip of it shows.
[ "$first" -gt $((20 * 100)) ] || die "first.png is not shown under the message ($first pixels)"
[ "$(shown '#0A5AC8')" -eq 0 ] || die "last.png opened before the message was confirmed"

timeout 5 xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
sleep 0.3
xdotool key Return
wait_no_dialog
last=0
for _ in $(seq 50); do
  last=$(shown '#0A5AC8')
  [ "$last" -gt $((160 * 60)) ] && break
  sleep 0.1
done
import -window root "$ARTIFACTS/cmdline.png"
[ "$last" -gt $((160 * 60)) ] || die "last.png is not shown after the message ($last pixels)"

log "exit"
exit_app
log "ok"
