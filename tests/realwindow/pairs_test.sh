#!/usr/bin/env bash
# The pairs table in a real X window under a private Xvfb: open it with Ctrl+T, drag a point and
# see its residual change; uncheck a pair's "use in fit" and see the fit change; drag a pair off
# the canvas and bring it back with Undo Pair Change (Ctrl+Alt+Z); the magnifier on the selected
# pair, its point nudged with the arrow keys.
# Usage: pairs_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"
export HOME="$out/home" XDG_CONFIG_HOME="$out/config"
mkdir -p "$HOME"

/usr/bin/convert -size 300x300 -seed 4 plasma:gold-teal "$out/blue.png" || fail "no image"
cp "$out/blue.png" "$out/red.png"

start_xvfb 1920x1200 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log" "$out/blue.png" "$out/red.png"
sleep 1
shot opened
locate_canvases "$out/opened.png"
blue=$((X + 22)) red=$((X + 551))
crop() { /usr/bin/convert "$out/$1.png" -crop "$2" +repage "$out/$1-$3.png" && /usr/bin/convert "$out/$1-$3.png" -format '%#' info:; }
fields="460x90+$((X + 100))+$((top + 600))"

# Four pairs, clicked on the blue canvas; Auto Fit places and fits them.
for point in "100 100" "400 120" "120 380" "380 400"; do
    read -r px py <<<"$point"
    xdotool mousemove $((blue + px)) $((top + py)) sleep 0.2 click 1 sleep 0.4
done

xdotool windowfocus --sync "$window" key ctrl+t
dialog '^Pairs$'
pairs=$dialog
xdotool windowmove --sync "$pairs" 1100 0 windowsize --sync "$pairs" 800 420 sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$pairs" | sed 's/^/P_/')"
table="800x300+$P_X+$((P_Y + 120))"
xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.3
shot placed
before=$(crop placed "$table" table)

# Drag the second pair's red point 40 pixels to the right: its residual changes.
xdotool mousemove $((red + 400)) $((top + 120)) sleep 0.3 mousedown 1 sleep 0.2
for step in 1 2 3 4; do xdotool mousemove $((red + 400 + step * 10)) $((top + 120)) sleep 0.1; done
xdotool mouseup 1 sleep 0.5 mousemove $((X + 600)) $((top + 700)) sleep 0.5
shot dragged
[ "$(crop dragged "$table" table)" != "$before" ] || fail "the table did not change when a point was dragged"
fields_before=$(crop dragged "$fields" fields)

# Uncheck the second pair (the one dragged): the table's first cell, down one row, across to
# "Use in fit", Space.
xdotool mousemove $((P_X + 30)) $((P_Y + 190)) click 1 sleep 0.3
xdotool key ctrl+Home sleep 0.2 key Down sleep 0.2 key Right sleep 0.2 key space sleep 0.8
xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.5
shot unchecked
[ "$(crop unchecked "$fields" fields)" != "$fields_before" ] || fail "leaving a pair out did not change the fit"

# Drag the fourth pair off the blue canvas: deleted. Undo Pair Change brings it back.
xdotool mousemove $((blue + 380)) $((top + 400)) sleep 0.3 mousedown 1 sleep 0.2
for step in 1 2 3 4 5 6; do xdotool mousemove $((blue + 380 + step * 40)) $((top + 400)) sleep 0.1; done
xdotool mouseup 1 sleep 0.5 mousemove $((X + 600)) $((top + 700)) sleep 0.5
shot deleted
xdotool windowfocus --sync "$window" key ctrl+alt+z sleep 0.8
xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.5
shot undone
# The fourth pair's marker: the pixels there differ from the bare image exactly while it is shown.
marked() {
    /usr/bin/convert "$out/$1.png" -crop "25x25+$((blue + 368))+$((top + 388))" +repage "$out/marker-$1.png"
    [ "$(/usr/bin/compare -metric AE "$out/marker-opened.png" "$out/marker-$1.png" null: 2>&1)" != "0" ]
}
/usr/bin/convert "$out/opened.png" -crop "25x25+$((blue + 368))+$((top + 388))" +repage "$out/marker-opened.png"
marked placed || fail "no marker where the fourth pair was placed"
marked deleted && fail "the marker is still there after dragging it off the canvas"
marked undone || fail "Undo Pair Change did not bring the deleted pair back"

# The magnifier (Ctrl+Shift+M) follows the pair selected in the table: its blue lens shows the
# image around the point; Shift+Right nudges the point a whole image pixel, and the lens, which
# stays on the point, shows the pixels moved.
xdotool windowfocus --sync "$window" key ctrl+shift+m
dialog '^Magnifier$'
magnifier=$dialog
xdotool windowmove --sync "$magnifier" 1100 500 sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$magnifier" | sed 's/^/M_/')"
lens="200x200+$((M_X + 40))+$((M_Y + 40))"
shot magnified
before=$(crop magnified "$lens" lens)
[ "$(/usr/bin/convert "$out/magnified-lens.png" -format '%k' info:)" -gt 20 ] || fail "the lens shows no image"
xdotool mousemove $((M_X + 100)) $((M_Y + 100)) click 1 sleep 0.3
for step in 1 2 3; do xdotool key shift+Right sleep 0.2; done
xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.5
shot nudged
[ "$(crop nudged "$lens" lens)" != "$before" ] || fail "the lens did not follow the nudged point"
echo "PASS: the pairs table followed a drag, a pair left out changed the fit, a deleted pair came back with undo, the magnifier nudged a point"
