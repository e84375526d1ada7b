#!/usr/bin/env bash
# Drops two real files on the right canvas of the running program under a private Xvfb, through
# X's own drag-and-drop protocol, and checks that the side shows the last file in name order.
# Usage: drop_test.sh TESSARO DRAGSOURCE OUTPUT-DIR
set -u
tessaro=$1 dragsource=$2 out=$3
mkdir -p "$out"
source "$(dirname "$0")/session.sh"

# b.png (green) is dragged before a.png (red): loaded in name order, green is shown last.
/usr/bin/convert -size 40x40 xc:'#00C000' "$out/b.png" || fail "no fixture"
/usr/bin/convert -size 40x40 xc:'#C00000' "$out/a.png" || fail "no fixture"

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log"
"$dragsource" 1150 850 "$out/b.png" "$out/a.png" >"$out/dragsource.log" 2>&1 &
started+=($!)
timeout 20 xdotool search --sync --onlyvisible --name '^dragsource$' >/dev/null || fail "no drag source"
sleep 1

# At a screen width of 1280 the window opens at display size 512; the right canvas spans
# window x 551..1062, and the window's content starts below the menu bar.
xdotool mousemove 1200 900 sleep 0.3 mousedown 1 sleep 0.3
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((1200 - step * 55)) $((900 - step * 75)) sleep 0.1
done
xdotool mousemove 800 300 sleep 0.5 mouseup 1

# The program fetches the files from the source after the drop; give it time on a busy machine.
for _ in $(seq 1 20); do
    sleep 0.5
    /usr/bin/import -window root "$out/after-drop.png" || fail "no screenshot"
    centre=$(/usr/bin/convert "$out/after-drop.png" -format '%[hex:p{800,300}]' info:)
    case "$centre" in 00C000*) break ;; esac
done
left=$(/usr/bin/convert "$out/after-drop.png" -format '%[hex:p{270,300}]' info:)
echo "right canvas centre #$centre, left canvas centre #$left"
case "$centre" in 00C000*) ;; *) fail "the right canvas does not show b.png after the drop" ;; esac
case "$left" in FFFFFF*) ;; *) fail "the left canvas changed" ;; esac
echo "PASS: dropped files loaded in name order on the right side only"
