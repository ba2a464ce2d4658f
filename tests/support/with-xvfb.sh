#!/usr/bin/env bash
# Runs a test program on a private X display of its own: Xvfb with one 1920x1080 screen of
# 24-bit colour. Xvfb picks a free display number itself (-displayfd), so test programs
# started in parallel, by this checkout or another on the same machine, never race for one.
#
# Usage: with-xvfb.sh PROGRAM [ARGS...]
# Listing the tests (--gtest_list_tests) needs no display and runs the program directly.
# Exits 77, which CTest counts as skipped, only when Xvfb is not installed at all
# (tools/setup.sh installs it).
set -u

for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: Xvfb is not installed, so there is no display for this test (tools/setup.sh installs it)"
    exit 77
fi

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Xvfb writes the display number into the pipe once it accepts connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

if ! read -r -t 60 number <"$work/display" || [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
