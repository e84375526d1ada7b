#!/usr/bin/env bash
# Places, moves and deletes alignment points and draws a line with a real pointer in a real X
# window under a private Xvfb, and checks the canvases and the parameter fields on screenshots.
# Usage: interaction_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
mkdir -p "$out"
source "$(dirname "$0")/session.sh"

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log"
sleep 1

# At a screen width of 1280 the window opens at display size 512. The canvases sit at content
# (22, 16) and (551, 16); the content starts where the blue frame's top edge, two pixels above
# the left canvas, says.
shot start
locate_canvases "$out/start.png"
blue_left=$((X + 22)) red_left=$((X + 551))

# Screen point of canvas pixel (x, y) of side 0 (blue) or 1 (red).
sx() { if [ "$1" -eq 0 ]; then echo $((blue_left + $2)); else echo $((red_left + $2)); fi; }
sy() { echo $((top + $1)); }
pixel() { /usr/bin/convert "$out/$1.png" -format "%[hex:p{$(sx "$2" "$3"),$(sy "$4")}]" info:; }
# The parameter panel, to see whether the fit rewrote the fields.
fields() { /usr/bin/convert "$out/$1.png" -crop "460x90+$((X + 100))+$((top + 600))" +repage -format '%#' info:; }
click() { xdotool mousemove "$(sx "$1" "$2")" "$(sy "$3")" sleep 0.2 click 1 sleep 0.4; }
# drag SIDE X1 Y1 X2 Y2: press, move there in steps, release.
drag() {
    xdotool mousemove "$(sx "$1" "$2")" "$(sy "$3")" sleep 0.2 mousedown 1 sleep 0.2
    for step in 1 2 3 4 5; do
        xdotool mousemove $(( $(sx "$1" "$2") + ($4 - $2) * step / 5 )) \
                          $(( $(sy "$3") + ($5 - $3) * step / 5 )) sleep 0.1
    done
    xdotool mouseup 1 sleep 0.5
}
is_red() { case "$1" in FF0000*) return 0 ;; *) return 1 ;; esac; }

# A click on the blue canvas adds pair 0; its red partner lands at the same spot (identity).
click 0 100 100
shot one-pair
is_red "$(pixel one-pair 1 91 100)" || fail "no red marker of pair 0 on the red canvas"
fields_before=$(fields one-pair)

# Dragging the red point moves it alone; the release re-fits and rewrites the fields.
drag 1 100 100 140 120
shot moved
is_red "$(pixel moved 1 131 120)" || fail "the red point did not follow the drag"
is_red "$(pixel moved 1 91 100)" && fail "the red point is still at its old place"
[ "$(fields moved)" != "$fields_before" ] || fail "the fit did not change the parameter fields"

# Clicks on each canvas add pairs 1 and 2; dragging pair 2's red point off the canvas deletes it.
click 0 300 300
click 1 400 100
shot three-pairs
is_red "$(pixel three-pairs 1 391 100)" || fail "no red marker of pair 2"
drag 1 400 100 600 100
shot deleted
is_red "$(pixel deleted 1 391 100)" && fail "pair 2 was not deleted"
is_red "$(pixel deleted 1 131 120)" || fail "pair 0 went too"

# "Draw Lines" (Ctrl+2): a stroke on the blue canvas shows on both canvases.
xdotool windowfocus --sync "$window" key ctrl+2 sleep 0.5
drag 0 60 450 260 450
shot lines
blue_on() {
    /usr/bin/convert "$out/lines.png" -crop "512x512+$(sx "$1" 0)+$top" +repage txt:- |
        awk -F'[(),]' 'NR > 1 && $5 > 180 && $3 < 90 && $4 < 90 { n++ } END { print n + 0 }'
}
on_blue=$(blue_on 0) on_red=$(blue_on 1)
echo "blue line pixels: $on_blue on the blue canvas, $on_red on the red canvas"
[ "$on_blue" -gt 200 ] || fail "the stroke is not on the blue canvas"
[ "$on_red" -gt 100 ] || fail "the stroke is not mirrored on the red canvas"
echo "PASS: points placed, moved, deleted and fitted; a line drawn on both canvases ($out/lines.png)"
