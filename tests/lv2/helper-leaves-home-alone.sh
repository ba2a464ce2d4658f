#!/usr/bin/env bash
# The build's TTL writer (JUCE's juce_lv2_helper, which the LV2 target runs on its library after
# every link) on a copy of the built library, with HOME at an empty folder and its system calls
# traced: it writes the three TTL files and nothing into the home folder, opens no internet
# socket and starts no other program. Skipped (77) where tracing is not allowed.
#
# Usage: helper-leaves-home-alone.sh <juce_lv2_helper> <libMorvalden.so>
set -euo pipefail

helper="$1"
library="$2"

command -v strace >/dev/null || { echo "strace is missing: run tools/setup.sh" >&2; exit 1; }

if ! strace -f -qq -o /dev/null true 2>/dev/null; then
    echo "skipped: this machine does not allow tracing a program (ptrace)"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/bundle"
cp "$library" "$work/bundle/"

env -i HOME="$work/home" PATH=/usr/bin:/bin \
    strace -f -qq -e trace=socket,connect,execve -o "$work/trace" \
    "$helper" "$work/bundle/$(basename "$library")"

failed=0

for ttl in manifest.ttl dsp.ttl ui.ttl; do
    [ -s "$work/bundle/$ttl" ] || { echo "FAILED: $ttl was not written"; failed=1; }
done

if [ -n "$(find "$work/home" -mindepth 1 -print -quit)" ]; then
    echo "FAILED: the home folder got:"
    (cd "$work/home" && find . -mindepth 1)
    failed=1
fi

if grep -E 'socket\(AF_INET6?,|sa_family=AF_INET6?' "$work/trace"; then
    echo "FAILED: an internet socket (above)"
    failed=1
fi

if [ "$(grep -c 'execve(' "$work/trace")" -ne 1 ]; then
    grep 'execve(' "$work/trace"
    echo "FAILED: another program was started (above)"
    failed=1
fi

if [ "$failed" -eq 0 ]; then
    echo "the helper wrote the TTL files; home folder empty; $(grep -c '' "$work/trace") traced calls, none to the internet"
fi

exit "$failed"
