#!/usr/bin/env bash
# Runs a test program on a private X display of its own: Xvfb with one 1920x1080 screen of
# 24-bit colour, on a free display number of its own, so test programs started in parallel,
# by this checkout or another on the same machine, never race for one.
#
# Usage: with-xvfb.sh PROGRAM [ARGS...]
# Listing the tests (--gtest_list_tests) needs no display and runs the program directly.
# Fails when Xvfb is not installed (tools/setup.sh installs it): a test program that needs a
# display is never counted as skipped for the lack of one.
set -u

for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed, so there is no display for this test program (tools/setup.sh installs it)" >&2
    exit 1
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

# Programs that run without a display (the host tests, say) fall back to display :0 when
# DISPLAY is unset, so a private server must never sit there. Numbers from 101 up are tried
# in turn; Xvfb refuses a number whose lock another server holds, and -displayfd tells when
# the one that started accepts connections. Without the OpenGL extension (nothing here draws
# with OpenGL) the server starts in half the time, which every display test waits for.
number=""
for candidate in $(seq 101 199); do
    [ -e "/tmp/.X$candidate-lock" ] && continue
    rm -f "$work/display"
    mkfifo "$work/display"
    Xvfb ":$candidate" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -extension GLX 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    if read -r -t 60 started <"$work/display" && [ "$started" = "$candidate" ]; then
        number="$candidate"
        break
    fi
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done

if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
