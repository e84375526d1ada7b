#!/usr/bin/env bash
# Places pairs in a real X window under a private Xvfb, kills the program with SIGKILL, starts it
# again, chooses Restore, and checks that the pairs read back equal; then quits cleanly (choosing
# Discard) and checks that no recovery file is left.
# Usage: recovery_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"
private_home
state="$XDG_STATE_HOME/tessaro"

/usr/bin/convert -size 200x200 -seed 9 plasma:olive-white "$out/blue.png" || fail "no image"

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log" "$out/blue.png"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
for point in "80 90" "300 120" "200 400" "420 430"; do
    read -r px py <<<"$point"
    xdotool mousemove $((X + 40 + px)) $((Y + 40 + py)) sleep 0.2 click 1 sleep 0.4
done
sleep 2  # the recovery file follows a change within a second
recovery=$(ls "$state"/recovery-*.tessaro 2>/dev/null | head -n 1)
[ -n "$recovery" ] || fail "no recovery file in $state"
cp "$recovery" "$out/before-kill.tessaro"
kill -KILL "$app"
wait "$app" 2>/dev/null

start_program "$tessaro" "$out/tessaro-2.log"
dialog '^Tessaro$'
shot offered
xdotool key Return  # "Restore", the default
sleep 2.5           # restored work is unsaved work: this session writes its own file
[ -f "$recovery" ] && fail "the restored recovery file is still there"
restored=$(ls "$state"/recovery-*.tessaro 2>/dev/null | head -n 1)
[ -n "$restored" ] || fail "the restored session wrote no recovery file"
python3 - "$out/before-kill.tessaro" "$restored" <<'PY' || fail "the restored pairs differ from those placed"
import json, sys
before, after = (json.load(open(path)) for path in sys.argv[1:3])
pairs = lambda a: [(p["blue"], p["red"]) for p in a["pairs"]]
count = before["pairCount"]
assert count == 4, "%d pairs were written before the kill, not 4" % count
assert pairs(before) == pairs(after), (pairs(before), pairs(after))
assert before["parameters"] == after["parameters"]
print("restored", count, "pairs")
PY
shot restored

# Killed again, and this time Restore is clicked with the mouse: the window takes the keys
# afterwards by itself (no focus given to it here), so Ctrl+Q asks about the restored work.
kill -KILL "$app"
wait "$app" 2>/dev/null
start_program "$tessaro" "$out/tessaro-3.log"
dialog '^Tessaro$'
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# "Restore", the first of the two buttons at the offer's bottom right.
xdotool mousemove $((X + WIDTH - 130)) $((Y + HEIGHT - 23)) sleep 0.3 click 1
sleep 1.5
offer_open() {
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == Tessaro ]] && return 0
    done
    return 1
}
offer_open && fail "the click missed Restore: the offer is still open"
xdotool key ctrl+q
dialog '^Tessaro$'
shot asked-after-mouse-restore
[ "$(xdotool getwindowname "$dialog")" = "Tessaro" ] || fail "no question after Ctrl+Q"
xdotool key ctrl+d
ends_with 0
left=$(ls "$state"/recovery-*.tessaro 2>/dev/null)
[ -z "$left" ] || fail "a clean quit left $left"
echo "PASS: pairs placed, SIGKILL, restored equal (by keyboard, then by mouse with the keys working after); a clean quit removed the recovery file"
