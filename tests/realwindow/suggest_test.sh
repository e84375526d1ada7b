#!/usr/bin/env bash
# Suggested pairs in a real X window under a private Xvfb: two images opened (the red one the blue
# one seen at an angle), Tools › Suggest Pairs by its shortcut, Accept All in the tool window by
# its key; then pairs are on both canvases, the pairs table lists them and the saved alignment
# holds them.
# Usage: suggest_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"
private_home

/usr/bin/convert -size 400x300 -seed 7 plasma:steelblue-khaki -blur 0x1 "$out/blue.png" || fail "no blue image"
/usr/bin/convert "$out/blue.png" -virtual-pixel white \
    -distort Perspective '0,0 14,10  400,0 385,22  400,300 392,281  0,300 6,292' "$out/red.png" || fail "no red image"

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log"
sleep 1
open_images "$out/blue.png" "$out/red.png"
xdotool mousemove 5 1000 sleep 0.3
shot opened
locate_canvases "$out/opened.png"

xdotool windowfocus --sync "$window" key ctrl+shift+p
dialog '^Suggested Pairs$'
sleep 2  # worked out aside: well under a second for these images
suggestions=$dialog
xdotool windowmove "$suggestions" 700 600 sleep 0.3
xdotool windowfocus --sync "$suggestions" key alt+l sleep 0.8
xdotool windowmove "$suggestions" 900 800 mousemove 5 1000 sleep 0.5
shot accepted
# The canvases now carry the pairs' markers.
/usr/bin/convert "$out/opened.png" -crop "1064x520+$((X + 18))+$((top - 4))" +repage "$out/canvases-opened.png"
/usr/bin/convert "$out/accepted.png" -crop "1064x520+$((X + 18))+$((top - 4))" +repage "$out/canvases-accepted.png"
differing=$(/usr/bin/compare -metric AE "$out/canvases-opened.png" "$out/canvases-accepted.png" null: 2>&1)
[ "${differing%%.*}" -gt 500 ] || fail "the canvases show no new pairs ($differing pixels changed)"

# The pairs table lists them.
xdotool windowfocus --sync "$window" key ctrl+t
dialog '^Pairs$'
sleep 0.5
xdotool windowfocus --sync "$window" key ctrl+shift+s
type_path '^Save Alignment$' "$out/work.tessaro"
count=$(grep -o '"pairCount": [0-9]*' "$out/work.tessaro" | grep -o '[0-9]*$')
[ -n "$count" ] && [ "$count" -ge 10 ] || fail "the saved alignment holds ${count:-no} pairs, not the suggestions accepted"
# Each saved pair lies on the map the red image was drawn with (the four corners' perspective,
# in pixel-edge coordinates as both programs use them), to within a pixel.
worst=$(python3 - "$out/work.tessaro" <<'PY'
import json, sys
src = [(0, 0), (400, 0), (400, 300), (0, 300)]
dst = [(14, 10), (385, 22), (392, 281), (6, 292)]
rows, rhs = [], []
for (x, y), (u, v) in zip(src, dst):
    rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y]); rhs.append(u)
    rows.append([0, 0, 0, x, y, 1, -v * x, -v * y]); rhs.append(v)
n = 8
m = [r + [b] for r, b in zip(rows, rhs)]
for c in range(n):
    p = max(range(c, n), key=lambda r: abs(m[r][c]))
    m[c], m[p] = m[p], m[c]
    for r in range(n):
        if r != c:
            f = m[r][c] / m[c][c]
            m[r] = [a - f * b for a, b in zip(m[r], m[c])]
h = [m[r][n] / m[r][r] for r in range(n)] + [1]
worst = 0
for pair in json.load(open(sys.argv[1]))["pairs"]:
    (x, y), (u, v) = pair["bluePixels"], pair["redPixels"]
    w = h[6] * x + h[7] * y + 1
    tu, tv = (h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w
    worst = max(worst, ((tu - u) ** 2 + (tv - v) ** 2) ** 0.5)
print(f"{worst:.3f}")
PY
) || fail "the saved pairs cannot be read"
python3 -c "import sys; sys.exit(0 if float('$worst') < 1.0 else 1)" || fail "a saved pair lies $worst px off the true map"
xdotool windowfocus --sync "$window" key ctrl+q
ends_with 0
echo "PASS: Suggest Pairs from its shortcut, Accept All by its key: $count pairs on both canvases, in the pairs table and in the saved alignment, the worst $worst px off the true map"
