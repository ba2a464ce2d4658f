#!/usr/bin/env bash
# Sets the machine up, builds everything (plug-in, stand-alone app, tests, benchmarks) and runs the tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALDEN_BUILD_DIR:-$here/build}"
jobs="${MORVALDEN_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Cache hits across checkouts in other folders: ccache sees paths relative to the checkout.
export CCACHE_BASEDIR="$here"

"$here/tools/setup.sh"

start=$(date +%s)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900
done_at=$(date +%s)

echo "build: $((built - start)) s, tests: $((done_at - built)) s"
