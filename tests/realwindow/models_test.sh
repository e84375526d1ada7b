#!/usr/bin/env bash
# A plane seen from two places in a real X window under a private Xvfb: the red image is the blue
# one through a known perspective. Imports pairs on it from the File menu, chooses Tools ›
# Transform Model › Projective, saves, quits, reopens from the File menu and checks that both
# canvases show the same pixels; then --apply of the saved alignment writes an image that lines
# up with the blue one, far closer than the twelve parameters' best affine map of the same pairs.
# Usage: models_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"
private_home

/usr/bin/convert -size 300x200 -seed 5 plasma:steelblue-khaki "$out/blue.png" || fail "no blue image"
corners='0,0 12,8  300,0 285,20  300,200 290,185  0,200 5,195'
/usr/bin/convert "$out/blue.png" -virtual-pixel white -distort Perspective "$corners" "$out/red.png" ||
    fail "no red image"
# Pairs on the perspective that moved the blue image's corners to those places (image pixels).
python3 - "$corners" >"$out/points.csv" <<'PY' || fail "no points"
import sys
pairs = [tuple(map(float, p.split(','))) for p in sys.argv[1].split()]
src, dst = pairs[0::2], pairs[1::2]
rows, rhs = [], []
for (x, y), (u, v) in zip(src, dst):
    rows += [[x, y, 1, 0, 0, 0, -u * x, -u * y], [0, 0, 0, x, y, 1, -v * x, -v * y]]
    rhs += [u, v]
m = [r + [b] for r, b in zip(rows, rhs)]
for c in range(8):
    p = max(range(c, 8), key=lambda r: abs(m[r][c]))
    m[c], m[p] = m[p], m[c]
    for r in range(8):
        if r != c:
            f = m[r][c] / m[c][c]
            m[r] = [a - f * b for a, b in zip(m[r], m[c])]
h = [m[i][8] / m[i][i] for i in range(8)] + [1]
print("blue x,blue y,red x,red y")
for x, y in [(40, 30), (260, 40), (150, 100), (70, 170), (230, 160), (110, 60), (200, 120), (30, 110)]:
    w = h[6] * x + h[7] * y + 1
    print(f"{x},{y},{(h[0] * x + h[1] * y + h[2]) / w!r},{(h[3] * x + h[4] * y + h[5]) / w!r}")
PY

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log"
sleep 1

open_images "$out/blue.png" "$out/red.png"
# File › Import Points…: the eighth item of the File menu.
xdotool windowfocus --sync "$window" key alt+f sleep 0.5 key Down Down Down Down Down Down Down sleep 0.2 key Return
type_path '^Import Points$' "$out/points.csv"
# Tools › Transform Model, the menu's last item, › Projective, the submenu's fourth.
xdotool windowfocus --sync "$window" key alt+t sleep 0.5 key Up sleep 0.2 key Right sleep 0.4 key Down Down Down sleep 0.2 key Return
sleep 0.5

xdotool windowfocus --sync "$window" key ctrl+shift+s
type_path '^Save Alignment$' "$out/work.tessaro"
[ -f "$out/work.tessaro" ] || fail "Save Alignment wrote no $out/work.tessaro"
grep -q '"pairCount": 8' "$out/work.tessaro" || fail "the saved alignment does not hold the eight pairs imported"
grep -q '"model": "projective"' "$out/work.tessaro" || fail "the saved alignment does not name the projective model"
shot saved
locate_canvases "$out/saved.png"
xdotool windowfocus --sync "$window" key ctrl+q
ends_with 0

start_program "$tessaro" "$out/tessaro-2.log"
sleep 1
open_alignment "$out/work.tessaro"
sleep 0.5
shot reopened
same_canvases saved reopened
xdotool windowfocus --sync "$window" key ctrl+q
ends_with 0

# --apply: the red image resampled into the blue one's pixels through the projective map; and,
# beside it, through the twelve parameters fitted to the same pairs (the file without its model).
"$tessaro" --apply "$out/work.tessaro" --output "$out/aligned.png" >"$out/apply.log" 2>&1 ||
    fail "--apply failed: $(cat "$out/apply.log")"
python3 - "$out/work.tessaro" "$out/twelve.tessaro" <<'PY' || fail "cannot write the file without its model"
import json, sys
a = json.load(open(sys.argv[1]))
del a["transformModel"]
a["version"] = 1
json.dump(a, open(sys.argv[2], "w"))
PY
"$tessaro" --apply "$out/twelve.tessaro" --output "$out/twelve.png" >"$out/apply-twelve.log" 2>&1 ||
    fail "--apply of the twelve parameters failed: $(cat "$out/apply-twelve.log")"
# Compared inside the part of the blue image the red one covers, both blurred alike so that the
# two resamplings' softening of the plasma's finest grain does not hide how well they line up.
inner="240x150+30+25"
rmse() {
    /usr/bin/convert "$1" -alpha off -crop "$inner" +repage -blur 0x2 "$out/a.png"
    /usr/bin/convert "$out/blue.png" -alpha off -crop "$inner" +repage -blur 0x2 "$out/b.png"
    /usr/bin/compare -metric RMSE "$out/a.png" "$out/b.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}
projective=$(rmse "$out/aligned.png") twelve=$(rmse "$out/twelve.png")
echo "RMSE against the blue image: projective $projective, twelve parameters $twelve"
python3 -c "import sys; p, t = float(sys.argv[1]), float(sys.argv[2]); sys.exit(0 if p < 0.005 and p < t / 3 else 1)" \
    "$projective" "$twelve" || fail "the projective image is off the blue one (RMSE $projective; twelve parameters $twelve)"
echo "PASS: points imported, Projective chosen from the menu, saved in $out/work.tessaro, reopened with the same canvases; --apply lines up with the blue image (RMSE $projective against $twelve)"
