#!/usr/bin/env bash
# Runs a command on a fresh Xvfb server: a free display number is chosen by
# the server itself (-displayfd), DISPLAY names it for the command, and the
# server is stopped when the command ends. The command's status is ours.
set -u
ready=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$ready" 2>/dev/null &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$ready"
}
trap stop EXIT
for _ in $(seq 200); do
  [ -s "$ready" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n 1 "$ready")
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
