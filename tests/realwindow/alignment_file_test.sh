#!/usr/bin/env bash
# Opens two images from the File menu in a real X window under a private Xvfb, places pairs,
# saves the alignment, quits, starts again, opens the alignment from the File menu and checks
# that both canvases show the same pixels as before.
# Usage: alignment_file_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"
private_home

/usr/bin/convert -size 300x200 -seed 5 plasma:steelblue-khaki "$out/blue.png" || fail "no blue image"
/usr/bin/convert "$out/blue.png" -rotate 15 +repage -gravity center -crop 300x200+0+0 +repage "$out/red.png" ||
    fail "no red image"

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log"
sleep 1

open_images "$out/blue.png" "$out/red.png"

shot opened
locate_canvases "$out/opened.png"
# Both images shown (at display size 512 the images fill the canvases' width from y = 85).
pixel() { /usr/bin/convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info:; }
case "$(pixel opened $((X + 22 + 256)) $((top + 256)))" in FFFFFF*) fail "no blue image after File › Open Blue Image" ;; esac
case "$(pixel opened $((X + 551 + 256)) $((top + 256)))" in FFFFFF*) fail "no red image after File › Open Red Image" ;; esac

for point in "120 200" "400 180" "260 380"; do
    read -r px py <<<"$point"
    xdotool mousemove $((X + 22 + px)) $((top + py)) sleep 0.2 click 1 sleep 0.5
done
xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.3
xdotool windowfocus --sync "$window" key ctrl+shift+s
type_path '^Save Alignment$' "$out/work.tessaro"
[ -f "$out/work.tessaro" ] || fail "Save Alignment wrote no $out/work.tessaro"
grep -q '"pairCount": 3' "$out/work.tessaro" || fail "the saved alignment does not hold the three pairs"
shot saved
name=$(xdotool getwindowname "$window")
[ "$name" = "work.tessaro — Vuviziv" ] || fail "the window is named '$name' after saving"

# Saved: Quit asks nothing.
xdotool windowfocus --sync "$window" key ctrl+q
ends_with 0

start_program "$tessaro" "$out/tessaro-2.log"
sleep 1
open_alignment "$out/work.tessaro"
xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.5
shot reopened

# The two canvases, with their frames, as before quitting.
same_canvases saved reopened
name=$(xdotool getwindowname "$window")
[ "$name" = "work.tessaro — Vuviziv" ] || fail "the window is named '$name' after opening"

# The command line opens it as File › Open Alignment does.
xdotool windowfocus --sync "$window" key ctrl+q
ends_with 0
start_program "$tessaro" "$out/tessaro-3.log" "$out/work.tessaro"
sleep 1
name=$(xdotool getwindowname "$window")
[ "$name" = "work.tessaro — Vuviziv" ] || fail "the window is named '$name' when opened from the command line"
xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.5
shot command-line
same_canvases saved command-line
echo "PASS: images opened from the File menu, three pairs saved in $out/work.tessaro and reopened with the same canvases, from the menu and the command line"
