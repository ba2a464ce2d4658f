#!/usr/bin/env bash
# Sets the machine up, builds Morvalden in Release and installs the VST3 bundle into ~/.vst3 and
# the LV2 bundle into ~/.lv2.
#
# Usage: tools/build.sh [--run]
#   --run  then starts the stand-alone app (when there is a display to show it on)
set -euo pipefail

want_run=0
for arg in "$@"; do
    case "$arg" in
        --run) want_run=1 ;;
        *) echo "unknown option: $arg (usage: tools/build.sh [--run])" >&2; exit 2 ;;
    esac
done

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALDEN_BUILD_DIR:-$here/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

# Cache hits across checkouts in other folders: ccache sees paths relative to the checkout.
export CCACHE_BASEDIR="$here"

"$here/tools/setup.sh"

# Warnings are not errors here, whatever an earlier tools/test.sh run left in the build
# folder's cache: a compiler newer than CI's may warn where CI's does not.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVALDEN_WARNINGS_AS_ERRORS=OFF
cmake --build "$build" --parallel "$jobs" --target Morvalden_VST3 Morvalden_LV2 Morvalden_Standalone

artefacts="$build/Morvalden_artefacts/Release"
bundle="$artefacts/VST3/Morvalden.vst3"
lv2_bundle="$artefacts/LV2/Morvalden.lv2"
app="$artefacts/Standalone/Morvalden"

# Each bundle is replaced whole: a copy into an old one would keep files the new one dropped.
install_bundle() {
    local from="$1" into="$2"
    mkdir -p "$into"
    rm -rf "$into/$(basename "$from")"
    cp -r "$from" "$into/"
}
install_bundle "$bundle" "$HOME/.vst3"
install_bundle "$lv2_bundle" "$HOME/.lv2"

echo
echo "VST3 bundle:      $bundle"
echo "installed to:     $HOME/.vst3/Morvalden.vst3"
echo "LV2 bundle:       $lv2_bundle"
echo "installed to:     $HOME/.lv2/Morvalden.lv2"
echo "stand-alone app:  $app"

if (( want_run )); then
    echo
    if [ -z "${DISPLAY:-}" ]; then
        # JUCE's windows on Linux are X11 windows; a Wayland desktop offers them through
        # XWayland, which sets DISPLAY too.
        echo "not starting the stand-alone app: no display (DISPLAY is not set)."
        echo "Start it from a desktop session: $app"
        exit 0
    fi
    echo "starting the stand-alone app; close its window or press Ctrl-C here to end it"
    exec "$app"
fi
