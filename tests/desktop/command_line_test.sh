#!/usr/bin/env bash
# The command line without a display: --help and --version print and end with 0; an unknown
# option or a third image prints the usage on the error stream and ends with non-zero.
# Usage: command_line_test.sh TESSARO
set -u
tessaro=$1
fail() { echo "FAIL: $*"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=none-at-all  # any attempt to open a window would fail

out=$("$tessaro" --help) || fail "--help ended with $?"
case "$out" in "Usage: tessaro [options] [BLUE_IMAGE [RED_IMAGE]]"*) ;; *) fail "--help printed: $out" ;; esac
out=$("$tessaro" --version) || fail "--version ended with $?"
[[ $out =~ ^Tessaro\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $out"

for args in "--bogus" "a.png b.png c.png" "work.tessaro b.png"; do
    # shellcheck disable=SC2086
    "$tessaro" $args >/tmp/tessaro-cli-out.$$ 2>/tmp/tessaro-cli-err.$$
    status=$?
    [ "$status" -ne 0 ] || fail "'$args' ended with 0"
    grep -q "^Usage: tessaro" /tmp/tessaro-cli-err.$$ || fail "'$args' printed no usage on the error stream"
    [ -s /tmp/tessaro-cli-out.$$ ] && fail "'$args' printed on the standard output"
done
rm -f /tmp/tessaro-cli-out.$$ /tmp/tessaro-cli-err.$$

# --apply writes the aligned image without a display; a bad file ends with 1, bad usage with 2.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/convert -size 40x30 gradient:red-blue "$work/blue.png" && /usr/bin/convert -size 60x30 xc:gray "$work/red.png" ||
    fail "no images"
alignment() {
    cat >"$work/$1" <<JSON
{"format": "Tessaro alignment", "version": 1, "pairCount": 0, "pairs": [],
 "images": {"blue": {"selected": 0, "files": [{"path": "$2", "width": 40, "height": 30}]},
            "red": {"selected": 0, "files": [{"path": "$work/red.png", "width": 60, "height": 30}]}},
 "lines": {"blue": [], "red": []}, "parameters": [10, 0, 0, 100, 100, 0, 100, 100, 0, 0, 0, 0]}
JSON
}
alignment a.tessaro "$work/blue.png"
alignment missing.tessaro "$work/gone.png"
printf '{"format": "Tessaro alignment", "version": 1, "pairCount": 2' >"$work/cut.tessaro"
"$tessaro" --apply "$work/a.tessaro" --output "$work/out.png" --interpolation bicubic ||
    fail "--apply ended with $?"
[ "$(/usr/bin/identify -format '%wx%h' "$work/out.png")" = "40x30" ] || fail "--apply did not write the blue image's size"
[ -s "$work/out.png.json" ] || fail "--apply wrote no JSON beside the image"
"$tessaro" --apply "$work/a.tessaro" --output "$work/reverse.tif" --reverse --interpolation lanczos "$work/blue.png" ||
    fail "--reverse ended with $?"
[ "$(/usr/bin/identify -format '%wx%h' "$work/reverse.tif")" = "60x30" ] || fail "--reverse did not write the red image's size"
check() {  # check STATUS MESSAGE ARGUMENTS...: the exit status and the start of the error stream
    local want=$1 says=$2
    shift 2
    "$tessaro" "$@" >/dev/null 2>"$work/err"
    local status=$?
    [ "$status" -eq "$want" ] || fail "'$*' ended with $status, not $want"
    grep -q -- "$says" "$work/err" || fail "'$*' did not say '$says': $(cat "$work/err")"
}
# An IMAGE in place of the red one gets the red image's recorded turn; one of another size is
# refused unless --scale-to-fit is given; the recorded sizes are checked against the files.
sed -e 's/"width": 60, "height": 30}/"width": 30, "height": 60, "quarterTurnsClockwise": 1}/' "$work/a.tessaro" >"$work/turned.tessaro"
cp "$work/red.png" "$work/red-again.png"
"$tessaro" --apply "$work/turned.tessaro" --output "$work/turned.png" "$work/red-again.png" ||
    fail "--apply refused an image of the recorded size once turned"
/usr/bin/convert -size 90x45 xc:gray "$work/larger.png"
check 1 "larger.png is 45 x 90 pixels as shown, not the 30 x 60 .*--scale-to-fit" \
    --apply "$work/turned.tessaro" --output "$work/x.png" "$work/larger.png"
"$tessaro" --apply "$work/turned.tessaro" --output "$work/scaled.png" --scale-to-fit "$work/larger.png" ||
    fail "--scale-to-fit ended with $?"
sed -e 's/"width": 40, "height": 30/"width": 300, "height": 200/' "$work/a.tessaro" >"$work/wrong-size.tessaro"
check 1 "blue.png is 40 x 30 pixels as shown, not the 300 x 200" --apply "$work/wrong-size.tessaro" --output "$work/x.png"
sed -e 's/"parameters": \[10, 0, 0, 100, 100,/"parameters": [1e308, 0, 0, 1e308, 100,/' "$work/a.tessaro" >"$work/infinite.tessaro"
check 1 "transform is not finite or cannot be inverted" --apply "$work/infinite.tessaro" --output "$work/x.png"
# An output that is a symbolic link is written through; the link stays a link.
cp "$work/out.png" "$work/real.png" && ln -s real.png "$work/link.png"
"$tessaro" --apply "$work/a.tessaro" --output "$work/link.png" --interpolation lanczos || fail "through a link: $?"
[ -L "$work/link.png" ] || fail "the output link was replaced by a file"
[ "$(/usr/bin/identify -format '%wx%h' "$work/real.png")" = "40x30" ] || fail "the link's target was not written"
check 1 "one of the files the export reads" --apply "$work/a.tessaro" --output "$work/red.png"
[ "$(/usr/bin/identify -format '%wx%h' "$work/red.png")" = "60x30" ] || fail "the source image was written over"
check 2 "--output must end in" --apply "$work/a.tessaro" --output "$work/x.bmp"
check 2 "--scale-to-fit goes with an IMAGE" --apply "$work/a.tessaro" --output "$work/x.png" --scale-to-fit
check 1 "cannot be opened: the file is incomplete" --apply "$work/cut.tessaro" --output "$work/x.png"
check 1 "blue image .* cannot be found" --apply "$work/missing.tessaro" --output "$work/x.png"
check 1 "there is no such file" --apply "$work/none.tessaro" --output "$work/x.png"
check 2 "needs --output" --apply "$work/a.tessaro"
check 2 "Unknown interpolation" --apply "$work/a.tessaro" --output "$work/x.png" --interpolation nearest
check 2 "go with --apply" --output "$work/x.png"
[ -e "$work/x.png" ] && fail "a failed --apply left $work/x.png"
# run.sh: a display whose socket file was left behind by a server that ended does not answer.
run_sh="$(dirname "$0")/../../scripts/run.sh"
number=97
if [ ! -e /tmp/.X11-unix/X$number ] && [ ! -e /tmp/.X$number-lock ] && mkdir -p /tmp/.X11-unix 2>/dev/null; then
    python3 -c "import socket; socket.socket(socket.AF_UNIX).bind('/tmp/.X11-unix/X$number')" || fail "no socket file"
    echo "     999999999" >/tmp/.X$number-lock
    out=$(DISPLAY=:$number "$run_sh" 2>&1)
    status=$?
    rm -f /tmp/.X11-unix/X$number /tmp/.X$number-lock
    [ "$status" -eq 1 ] || fail "run.sh with a leftover socket ended with $status"
    case "$out" in *"does not answer"*) ;; *) fail "run.sh with a leftover socket said: $out" ;; esac
fi
echo "PASS: help, version, refused arguments, --apply without a display, and run.sh's display check"
