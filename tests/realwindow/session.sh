# Shared steps of the real-window tests, sourced by them: a private Xvfb, the program in it,
# and clean-up of everything started when the test ends.
# After start_program: $app is its process, $window its window.

fail() { echo "FAIL: $*"; exit 1; }

# Each test keeps its own recovery files (a test's program is ended by a signal, which leaves
# one behind by design); a test may set its own folder after sourcing this.
export XDG_STATE_HOME="$out/state"
rm -rf "$XDG_STATE_HOME"  # nothing left by an earlier run of the test

# private_home: a home, configuration and state folder of the test's own, under $out.
private_home() {
    export HOME="$out/home" XDG_CONFIG_HOME="$out/config" XDG_STATE_HOME="$out/state"
    mkdir -p "$HOME"
}

started=()
trap 'kill "${started[@]}" 2>/dev/null' EXIT

# start_xvfb WIDTHxHEIGHT LOG: starts Xvfb on a free display and exports DISPLAY.
start_xvfb() {
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "$1x24" -nolisten tcp >"$2" 2>&1 &
    started+=($!)
    read -r -t 20 -u "$fd" number || fail "Xvfb did not start"
    export DISPLAY=":$number"
    unset QT_QPA_PLATFORM
}

# shot NAME: a screenshot of the whole screen as $out/NAME.png.
shot() { /usr/bin/import -window root "$out/$1.png" || fail "no screenshot $1"; }

# locate_canvases SCREENSHOT: sets X, Y, WIDTH, HEIGHT (the window) and top, the screen y of the
# canvases' top edge, found from the blue frame two pixels above the left canvas (content x 22).
locate_canvases() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local frame_top
    frame_top=$(/usr/bin/convert "$1" -crop "1x200+$((X + 30))+$Y" +repage txt:- |
                awk -F'[,:]' '/#0000FF/ { print $2; exit }')
    [ -n "$frame_top" ] || fail "no blue frame found above the left canvas"
    top=$((frame_top + 2))
}

# start_program TESSARO LOG [ARGUMENTS...]: starts the program and waits for its window.
start_program() {
    "$1" "${@:3}" >"$2" 2>&1 &
    app=$!
    started+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Vuviziv$' | head -n 1)
    [ -n "$window" ] || fail "no window titled ... Vuviziv"
}

# dialog TITLE: waits for a visible window whose name matches TITLE, focuses it and sets $dialog.
# (xdotool's own name search misses Qt's dialogs, so the names are read one by one.)
dialog() {
    dialog=
    for _ in $(seq 1 50); do
        for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
            [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $1 ]] && { dialog=$id; break 2; }
        done
        sleep 0.2
    done
    [ -n "$dialog" ] || fail "no window named $1"
    sleep 0.3
    xdotool windowfocus --sync "$dialog"
}

# ends_with STATUS: waits up to ten seconds for the program to end and checks its exit status.
ends_with() {
    for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not end"
    wait "$app"
    local status=$?
    [ "$status" -eq "$1" ] || fail "exit code $status, expected $1"
}

# type_path TITLE PATH: in Qt's file dialog named TITLE, types PATH into the name field and accepts.
type_path() {
    dialog "$1"
    xdotool key ctrl+a type --delay 5 "$2"
    xdotool key Return sleep 0.8
}

# open_images BLUE RED: File › Open Blue Image and Open Red Image, by their shortcuts.
open_images() {
    xdotool windowfocus --sync "$window" key ctrl+o
    type_path '^Open Blue Image$' "$1"
    xdotool windowfocus --sync "$window" key ctrl+shift+o
    type_path '^Open Red Image$' "$2"
}

# open_alignment PATH: File › Open Alignment…, the fifth item of the File menu.
open_alignment() {
    xdotool windowfocus --sync "$window" key alt+f sleep 0.5 key Down Down Down Down sleep 0.2 key Return
    type_path '^Open Alignment$' "$1"
}

# same_canvases SHOT-A SHOT-B: fails unless the two canvases, with their frames, are the same
# pixels in $out/SHOT-A.png and $out/SHOT-B.png (after locate_canvases, display size 512).
same_canvases() {
    local canvases="1064x520+$((X + 18))+$((top - 4))" name differing
    for name in "$1" "$2"; do
        /usr/bin/convert "$out/$name.png" -crop "$canvases" +repage "$out/canvases-$name.png" || fail "cannot cut $name"
    done
    differing=$(/usr/bin/compare -metric AE "$out/canvases-$1.png" "$out/canvases-$2.png" null: 2>&1)
    [ "$differing" = "0" ] || fail "$differing pixels of the canvases differ between $1 and $2"
}
