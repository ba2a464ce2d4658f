#!/usr/bin/env bash
# Opens the LV2 build's editor in Debian's jalv (its GTK 3 window hosts the plug-in's X11 UI
# through suil, as Linux hosts do), on a private JACK server with the dummy driver, so no
# sound card is needed. For looking at the editor by hand, beside the VST3 build's.
#
#   tools/setup.sh --jalv     # Debian's jalv and JACK, once
#   tools/jalv/show.sh [BUNDLE] [-- JALV OPTIONS...]
#
# BUNDLE defaults to the Release build's Morvalden.lv2. The plug-in runs in a private home
# (its presets, MIDI map and settings go there, not into yours), with the news check pointed
# at a closed port of this machine. It returns when jalv's window is closed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
uri="https://www.vantic-dsp.com/plugins/morvalden"
bundle="$here/build/Morvalden_artefacts/Release/LV2/Morvalden.lv2"

if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    bundle="$1"
    shift
fi
[ "${1:-}" = "--" ] && shift

for tool in jalv.gtk3 jackd jack_wait; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: tools/setup.sh --jalv installs it" >&2
        exit 77
    fi
done

if [ ! -f "$bundle/manifest.ttl" ]; then
    echo "no LV2 bundle at $bundle: build it first (tools/build.sh)" >&2
    exit 1
fi

work="$(mktemp -d)"
jack_pid=""
cleanup() {
    if [ -n "$jack_pid" ]; then
        kill "$jack_pid" 2>/dev/null || true
        wait "$jack_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home/.config/Vantic DSP" "$work/lv2"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/Morvalden.lv2"
echo '<Data news_feed_address="http://127.0.0.1:9"/>' > "$work/home/.config/Vantic DSP/Settings.xml"

export HOME="$work/home"
export LV2_PATH="$work/lv2"
export JACK_DEFAULT_SERVER="morvalden-jalv-$$"
export JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
jack_pid=$!

if ! jack_wait -w -t 10 > /dev/null 2>&1; then
    echo "the JACK server did not start:" >&2
    cat "$work/jackd.log" >&2
    exit 1
fi

jalv.gtk3 "$@" "$uri"
