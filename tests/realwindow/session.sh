# Shared steps of the real-window tests, sourced by them: a private Xvfb, the program in it,
# and clean-up of everything started when the test ends.
# After start_program: $app is its process, $window its window.

fail() { echo "FAIL: $*"; exit 1; }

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

# start_program TESSARO LOG [ARGUMENTS...]: starts the program and waits for its window.
start_program() {
    "$1" "${@:3}" >"$2" 2>&1 &
    app=$!
    started+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vuviziv$' | head -n 1)
    [ -n "$window" ] || fail "no window titled Vuviziv"
}
