#!/usr/bin/env bash
# Runs a model program on the current display as a user would: waits for
# the control window and the series graph (named by the second word),
# prints the names it found, presses Start, lets it run, presses Quit and
# prints the program's status.
# run-model-program.sh PROGRAM GRAPH-TITLE PRESS-BUTTON [ARGUMENT...]
set -u
program=$1 title=$2 pressButton=$3
shift 3
"$program" "$@" >out 2>err &
pid=$!
find() {
  for _ in $(seq 300); do
    w=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return; }
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}
panel=$(find ProcCtrl)
graph=$(find "$title")
[ -n "$panel" ] && echo "control window"
[ -n "$graph" ] && echo "graph window"
if [ -n "$panel" ]; then
  xdotool windowraise "$panel"
  "$pressButton" "$panel" Start
  sleep 0.5
  xdotool windowraise "$panel"
  "$pressButton" "$panel" Quit
fi
wait "$pid"
echo "status $?"
