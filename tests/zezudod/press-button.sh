#!/usr/bin/env bash
# Presses a button of a control window ("ProcCtrl") with the pointer, as a
# user would: press-button.sh WINDOW-ID BUTTON, the buttons being Start,
# Stop, Next, Save and Quit, top to bottom, in the window's frame.
set -euo pipefail
window=$1
case $2 in
  Start) index=0 ;; Stop) index=1 ;; Next) index=2 ;; Save) index=3 ;; Quit) index=4 ;;
  *) echo "press-button: no button $2" >&2; exit 2 ;;
esac
# The frame's children: "0x... (has no name): ()  WxH+x+y  +absX+absY".
read -r x y < <(xwininfo -tree -id "$window" |
  sed -nE 's/^ {8}0x[0-9a-f]+ .*\)  ([0-9]+)x([0-9]+)[-+][0-9]+[-+][0-9]+  \+(-?[0-9]+)\+(-?[0-9]+)$/\4 \1 \2 \3/p' |
  sort -n | sed -n "$((index + 1))p" | awk '{print $4 + int($2 / 2), $1 + int($3 / 2)}')
xdotool mousemove --sync "$x" "$y" click 1
