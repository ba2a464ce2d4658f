#!/usr/bin/env bash
# Morvalden in Ardour 7.3, headless: the level of the LV2 and the VST3 on a mono and on stereo
# tracks, with Ardour's Strict I/O off and on, and a session saved with turned knobs and opened
# again. Ardour runs its Lua session tool (ardour7-lua) on the Dummy backend, whose "Sine Wave
# 1K, 1/3 Oct" generator feeds the tracks; sox measures what Ardour rendered. README.md beside
# this file says what it checks.
#
# Usage: tools/ardour/check.sh [--lv2 BUNDLE] [--vst3 BUNDLE] [--keep FOLDER]
#   --lv2, --vst3  the bundles to load (default: the Release build in build/)
#   --keep         keep the sessions and renders in FOLDER (default: a temporary folder)
# Exits 77 (a skip for CTest) when Ardour or sox is not installed: tools/setup.sh --ardour.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
lv2="$root/build/Morvalden_artefacts/Release/LV2/Morvalden.lv2"
vst3="$root/build/Morvalden_artefacts/Release/VST3/Morvalden.vst3"
keep=""
while (( $# )); do
    case "$1" in
        --lv2)  lv2="$2"; shift 2 ;;
        --vst3) vst3="$2"; shift 2 ;;
        --keep) keep="$2"; shift 2 ;;
        *) echo "unknown option: $1 (usage: check.sh [--lv2 BUNDLE] [--vst3 BUNDLE] [--keep FOLDER])" >&2; exit 2 ;;
    esac
done

for tool in ardour7-lua sox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed, so Ardour cannot be checked (tools/setup.sh --ardour installs it)"
        exit 77
    fi
done
scanner=/usr/lib/ardour7/ardour-vst3-scanner
for bundle in "$lv2" "$vst3" "$scanner"; do
    [ -e "$bundle" ] || { echo "missing: $bundle" >&2; exit 1; }
done

# Ardour and the plug-ins write their settings, caches and presets into a home of their own.
# The news feed points at a closed port of this machine, so nothing reaches the network.
work="$(mktemp -d /tmp/morvalden-ardour-XXXXXX)"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
out="${keep:-$work/out}"
rm -rf "$out"
mkdir -p "$out/levels/loose" "$out/levels/strict" "$out/session"
export HOME="$work/home"
mkdir -p "$HOME/.lv2" "$HOME/.vst3" "$HOME/.config/ardour7/export" "$HOME/.config/Vantic DSP"
cp "$here/float-wav.preset" "$HOME/.config/ardour7/export/"
echo '<Data news_feed_address="http://127.0.0.1:9"/>' > "$HOME/.config/Vantic DSP/Settings.xml"
ln -s "$(cd "$lv2" && pwd)" "$HOME/.lv2/Morvalden.lv2"
ln -s "$(cd "$vst3" && pwd)" "$HOME/.vst3/Morvalden.vst3"
unset LV2_PATH VST3_PATH

# Ardour lists a VST3 only once its scanner has indexed the bundle.
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q "$HOME/.vst3/Morvalden.vst3"

# Runs a script in Ardour's Lua session tool; prints its findings, says why when it failed.
# A run that crashed (a signal) runs once more: see common.lua, render_track.
ardour_lua() {
    local log="$1" status
    shift
    for attempt in 1 2; do
        [ -n "${fresh:-}" ] && rm -rf "$fresh"
        status=0
        ardour7-lua "$here/$1" "$here" "${@:2}" > "$log" 2>&1 || status=$?
        (( status > 128 && attempt == 1 )) || break
        echo "(ardour7-lua $1 crashed with signal $((status - 128)); once more)" >&2
    done
    # Ardour 7.3's session tool also crashes now and then as it closes, after its work.
    (( status != 0 )) && grep -q '^DONE' "$log" && echo "(ardour7-lua $1 crashed as it closed, after its work was done)"
    if ! grep -q '^DONE' "$log"; then
        grep -E '^(FAILED|Error)|Fatal|rror:' "$log" >&2 || tail -20 "$log" >&2
        echo "ardour7-lua $1 ${*:2} failed (log: $log)" >&2
        return 1
    fi
    grep -E '^(WIRING|KNOB|CONFIG)' "$log" || true
}

# Level in dBFS (peak and RMS over all its channels) of a render, after its first half second,
# where the amp still settles from what it played before the render began.
level() { sox -V1 "$1" -n trim 0.5 stats 2>&1 | awk '/^Pk lev dB/ { peak = $4 } /^RMS lev dB/ { rms = $4 } END { print peak, rms }'; }
# The loudest difference between two renders, in dB below full scale.
difference() { sox -V1 -m -v 1 "$1" -v -1 "$2" -n trim 0.5 stats 2>&1 | awk '/^Pk lev dB/ { print $4 }'; }
# True when a level in dB is at most the bound.
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a == "-inf" || a + 0 <= b + 0) }'; }

failures=0
# Same level: the renders' RMS levels within 0.1 dB (a silent render has none).
same_level() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(a != "-inf" && b != "-inf" && d <= 0.1 && d >= -0.1) }'; }
# Ardour's mono panner sends a one-channel track to the stereo master 3 dB down on each side.
pan_law=-3.01

# Renders every kind of track through both formats with Strict I/O off ("loose") or on
# ("strict"); keeps how Ardour wired the plug-in on each track in wiring.txt.
render_levels() {
    local mode="$1" kind format
    for kind in mono stereo-dual stereo; do
        for format in LV2 VST3; do
            fresh="$out/levels/$mode/session" ardour_lua "$out/levels/$mode/$format $kind.log" levels.lua \
                "$out/levels/$mode/session" "$format $kind" "$out/levels/$mode/$format $kind.wav" "$mode" \
                | { [ "$kind$format" = monoLV2 ] && cat > "$out/levels/$mode/wiring.txt" || cat > /dev/null; }
        done
    done
}

# Prints a line of levels per kind of track; the checks name what they compare.
level_rows() {
    local mode="$1" kind format lv2_peak lv2_rms vst3_peak vst3_rms verdict strict_rms loose_rms wanted what
    for kind in mono stereo-dual stereo; do
        read -r lv2_peak lv2_rms < <(level "$out/levels/$mode/LV2 $kind.wav")
        read -r vst3_peak vst3_rms < <(level "$out/levels/$mode/VST3 $kind.wav")
        verdict=""
        # A guitar's one signal must be as loud through both builds: on a one-input track and on
        # a stereo track that carries it on both sides. Two different signals on a stereo track
        # are reported only: there the builds' input layouts decide (README.md beside this file).
        if [ "$kind" != "stereo" ]; then
            if same_level "$lv2_rms" "$vst3_rms"; then verdict="same level"; else verdict="DIFFERENT"; failures=$((failures + 1)); fi
        fi
        # Strict I/O keeps a one-input track mono after the plug-in: the pan law takes 3 dB off
        # what it plays without. Stereo tracks play as they do without.
        if [ "$mode" = strict ]; then
            for format in LV2 VST3; do
                read -r _ strict_rms < <(level "$out/levels/strict/$format $kind.wav")
                read -r _ loose_rms < <(level "$out/levels/loose/$format $kind.wav")
                if [ "$kind" = mono ]; then
                    wanted=$(awk -v a="$loose_rms" -v b="$pan_law" 'BEGIN { print a + b }') what="3 dB under off"
                else
                    wanted="$loose_rms" what="as off"
                fi
                if same_level "$strict_rms" "$wanted"; then verdict="$verdict, $format $what"
                else verdict="$verdict, $format NOT $what ($loose_rms)"; failures=$((failures + 1)); fi
            done
        fi
        printf "%-11s %-12s %-22s %-22s %s\n" "$([ "$mode" = strict ] && echo on || echo off)" "$kind" \
            "$lv2_peak / $lv2_rms" "$vst3_peak / $vst3_rms" "${verdict#, }"
    done
}

render_levels loose
render_levels strict
echo "== levels: the Dummy backend's sines (-18 dBFS) through Morvalden, seconds 1 to 3"
echo "   (Strict I/O off as tracks made through Lua come, on as Ardour's add-track dialog makes them)"
printf "%-11s %-12s %-22s %s\n" "Strict I/O" "track" "LV2 peak / RMS dBFS" "VST3 peak / RMS dBFS"
level_rows loose
level_rows strict
echo "== how Ardour wires the plug-in's pins"
grep -h '^WIRING' "$out/levels/loose/wiring.txt" "$out/levels/strict/wiring.txt"
grep -m1 '^CONFIG' "$out/levels/loose/wiring.txt"

echo "== session: four knobs turned, saved, opened again in a fresh Ardour"
fresh="$out/session/roundtrip" ardour_lua "$out/save.log" session.lua save "$out/session/roundtrip"
ardour_lua "$out/reopen.log" session.lua reopen "$out/session/roundtrip" || failures=$((failures + 1))
for format in LV2 VST3; do
    ardour_lua "$out/session/$format.log" render.lua "$out/session/roundtrip" roundtrip "$format" "$out/session/$format reopened.wav"
done
# Ardour shows no value for an LV2 parameter it did not set itself (session.lua says more):
# the LV2's knobs are back when it sounds as the VST3 does with the knobs Ardour read back,
# and not as it does with its knobs at rest (the mono track above, the same signal).
read -r peak rms < <(level "$out/session/LV2 reopened.wav")
read -r rest_peak rest_rms < <(level "$out/levels/loose/LV2 mono.wav")
diff_db=$(difference "$out/session/LV2 reopened.wav" "$out/session/VST3 reopened.wav")
if at_most "$diff_db" -100; then verdict="same"; else verdict="DIFFERENT"; failures=$((failures + 1)); fi
echo "LV2 reopened: $peak / $rms dBFS (knobs at rest: $rest_peak / $rest_rms); minus VST3 reopened: $diff_db dB ($verdict)"
if same_level "$rms" "$rest_rms"; then echo "the LV2 sounds as with its knobs at rest"; failures=$((failures + 1)); fi

if (( failures )); then
    echo "FAILED: $failures checks (sessions and renders in ${keep:-a temporary folder; keep them with --keep})"
    exit 1
fi
echo "Ardour check passed"
