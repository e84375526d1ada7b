#!/usr/bin/env bash
# Draws a line in a real X window under a private Xvfb, saves the window with Ctrl+S into a test
# desktop folder, checks the PNG's size and pixels, and quits with Ctrl+Q expecting exit code 0.
# Usage: save_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"

export HOME="$out/home" XDG_CONFIG_HOME="$out/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
desktop="$HOME/Desktop"  # not there yet: the save makes it

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log"
sleep 1

# At a screen width of 1280 the window opens at display size 512, its content 1084 x 754 with the
# canvases at (22, 16) and (551, 16). Find where the content starts from the blue frame.
shot start
locate_canvases "$out/start.png"

# A horizontal stroke on the blue canvas from (60, 450) to (260, 450), in "Draw Lines".
xdotool windowfocus --sync "$window" key ctrl+2 sleep 0.5
xdotool mousemove $((X + 22 + 60)) $((top + 450)) sleep 0.2 mousedown 1 sleep 0.2
for step in 1 2 3 4 5; do xdotool mousemove $((X + 22 + 60 + step * 40)) $((top + 450)) sleep 0.1; done
xdotool mouseup 1 sleep 0.3

xdotool windowfocus --sync "$window" key ctrl+s
for _ in $(seq 1 50); do [ -f "$desktop/Alignment.png" ] && break; sleep 0.1; done
[ -f "$desktop/Alignment.png" ] || fail "Ctrl+S wrote no $desktop/Alignment.png"
sleep 0.3
size=$(/usr/bin/identify -format '%wx%h' "$desktop/Alignment.png")
[ "$size" = "1084x754" ] || fail "saved picture is $size, expected the content's 1084x754"
px() { /usr/bin/convert "$desktop/Alignment.png" -format "%[hex:p{$1,$2}]" info:; }
case "$(px 20 200)" in 0000FF*) ;; *) fail "no blue frame left of the blue canvas in the saved picture" ;; esac
case "$(px 549 200)" in FF0000*) ;; *) fail "no red frame left of the red canvas in the saved picture" ;; esac
case "$(px $((22 + 160)) $((16 + 450)))" in 0000FF*) ;; *) fail "no line where it was drawn in the saved picture" ;; esac
case "$(px $((22 + 160)) $((16 + 440)))" in FFFFFF*) ;; *) fail "the line is thicker than drawn in the saved picture" ;; esac

# The About box, from the File menu by keyboard; quitting must end the program all the same.
xdotool windowfocus --sync "$window" key alt+f sleep 0.5 key Return
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Tessaro$' | head -n 1)
[ -n "$about" ] || fail "no About Tessaro window"
sleep 0.3
shot about
# The drawn line is unsaved work: quitting asks first. Escape cancels and the program runs on;
# then Ctrl+Q again, and Ctrl+D answers "Discard".
xdotool windowfocus --sync "$window" key ctrl+q
shot question
dialog '^Tessaro$'
xdotool key Escape sleep 0.5
kill -0 "$app" 2>/dev/null || fail "cancelling the question ended the program"
xdotool windowfocus --sync "$window" key ctrl+q
dialog '^Tessaro$'
xdotool key ctrl+d
ends_with 0
echo "PASS: Ctrl+S saved $desktop/Alignment.png with frames and line; Ctrl+Q asked about the unsaved line, Escape kept the program, Discard ended it with exit code 0"
