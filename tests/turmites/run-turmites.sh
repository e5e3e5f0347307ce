#!/usr/bin/env bash
# Runs turmites on the current display as a user would: waits for the
# control window, presses Start (the model is built), prints the world
# window's title and size, presses Quit and prints the program's status.
# run-turmites.sh TURMITES PRESS-BUTTON
set -u
"$1" >out 2>err &
pid=$!
find() {
  for _ in $(seq 300); do
    w=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.1
  done
}
press() {
  xdotool windowraise "$panel"
  "$2" "$panel" "$1"
}
panel=$(find ProcCtrl)
# The model's probe display opens before the wait for Start.
[ -n "$(find TurmiteObserverCohort)" ] || echo "no observer display"
press Start "$2"
world=$(find "Turmite World")
[ -n "$world" ] && xwininfo -id "$world" | sed -nE 's/^ *(Width|Height): /\1 /p'
press Quit "$2"
wait "$pid"
echo "status $?"
