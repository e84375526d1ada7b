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
echo "PASS: help, version and refused arguments"
