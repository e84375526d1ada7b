#!/usr/bin/env bash
# Runs the built program in a real X window under a private Xvfb: finds the window, checks that
# its content area has the size the display size calls for, takes a screenshot, closes the
# window as a window manager would and expects the program to end with exit code 0.
# Usage: window_test.sh TESSARO XCLOSE OUTPUT-DIR
set -u
tessaro=$1 xclose=$2 out=$3
mkdir -p "$out"
source "$(dirname "$0")/session.sh"

# The screen is 1280 wide: the window opens at display size 512, whose content is 1084 x 754.
start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log"
sleep 1  # let the first paint finish

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window: ${WIDTH}x${HEIGHT} at $X,$Y"
/usr/bin/import -window root "$out/screenshot.png" || fail "no screenshot"

# The content area is the window below its menu bar; the menu bar's height is where the canvas
# frames start: the blue frame's top edge is two pixels above the left canvas (top 16).
frame_top=$(/usr/bin/convert "$out/screenshot.png" -crop "1x200+$((X + 30))+$Y" +repage txt:- |
            awk -F'[,:]' '/#0000FF/ { print $2; exit }')
[ -n "$frame_top" ] || fail "no blue frame found above the left canvas"
menu_height=$((frame_top - 14))
content_height=$((HEIGHT - menu_height))
echo "menu bar $menu_height, content ${WIDTH}x${content_height}"
[ "$WIDTH" -eq 1084 ] || fail "content width $WIDTH, expected 1084"
[ "$content_height" -eq 754 ] || fail "content height $content_height, expected 754"

"$xclose" "$window" || fail "could not send the close request"
for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end after its window was closed"
wait "$app"
status=$?
[ "$status" -eq 0 ] || fail "exit code $status"
echo "PASS: window measured, screenshot at $out/screenshot.png, exit code 0"
