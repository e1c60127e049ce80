#!/usr/bin/env bash
# Nothing lost, on the real program: a picture drawn and then the program killed (SIGKILL) is
# offered back at the next start and restored pixel for pixel; a document window closed by
# mistake comes back from ﾌｧｲﾙ > 閉じた図を開く; after a normal exit the next start offers
# nothing. The pictures are compared through Save As.
# Usage: recovery.sh <ranoveh> <x11_check> <artifact dir>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
need Xvfb xdotool import convert
begin_check "$@"

start_x
start_wm
start_app "$APP"

log "draw, save a copy, wait for autosave, kill -9"
drive tool ToolButton1
drive drag 30 30 300 200
drive tool ToolButton2
drive drag 50 250 350 60
save_as "$WORK/drawn"
wait_for 10 test -s "$WORK/drawn.BMP" || die "Save As wrote no drawn.BMP ($(ls "$WORK"))"
sleep 3.5
kept=$(ls "$XDG_STATE_HOME"/ranoveh/recovery/sessions/*/1.png 2>/dev/null | head -1)
[ -n "$kept" ] || die "nothing kept in $XDG_STATE_HOME/ranoveh/recovery after 3.5 s"
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

# Starts the program again and waits for its main window.
restart_app() {
  QT_QPA_PLATFORM=xcb "$APP" >>"$WORK/app.log" 2>&1 &
  APP_PID=$!
  PIDS+=($APP_PID)
  MAIN_WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ranoveh$' | head -1) || true
  [ -n "$MAIN_WIN" ] || die "no main window after the restart"
}

log "restart: the offer, restored"
restart_app
wait_dialog
title=$(xdotool getwindowname "$DIALOG")
[ "$title" = "図の復元" ] || die "the offer is captioned '$title'"
sleep 0.5
import -window root "$ARTIFACTS/recovery-offer.png"
answer_dialog "図の復元" Return
save_as "$WORK/restored"
wait_for 10 test -s "$WORK/restored.BMP" || die "Save As wrote no restored.BMP"
"$CHECK" compare "$WORK/drawn.BMP" "$WORK/restored.BMP" || die "the restored picture differs"

log "close the window by mistake, reopen it"
menu_focus
xdotool key alt+f
sleep 0.3
xdotool key c
sleep 0.5
menu_focus
xdotool key alt+f
sleep 0.3
xdotool key r
wait_dialog
title=$(xdotool getwindowname "$DIALOG")
[ "$title" = "閉じた図を開く" ] || die "the list is captioned '$title'"
sleep 0.5
import -window root "$ARTIFACTS/recovery-closed.png"
answer_dialog "閉じた図を開く" Return
save_as "$WORK/reopened"
wait_for 10 test -s "$WORK/reopened.BMP" || die "Save As wrote no reopened.BMP"
"$CHECK" compare "$WORK/drawn.BMP" "$WORK/reopened.BMP" || die "the reopened picture differs"
exit_app

log "after a normal exit nothing is offered"
restart_app
sleep 2
if other_window >/dev/null; then die "a dialog came up after a normal exit"; fi
exit_app
log "ok"
