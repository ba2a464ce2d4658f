#!/usr/bin/env bash
# Sets the machine up, builds everything (plug-in, stand-alone app, tests, benchmarks) and runs
# the tests; then builds the unit tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan) and runs them again. Any failure, and any
# sanitizer finding, fails the run, and so does a warning: both builds compile our own sources
# with warnings as errors (CMakeLists.txt, MORVALDEN_WARNINGS_AS_ERRORS), and a warning
# anywhere else in their output fails the run once the build is done.
#
# MORVALDEN_JOBS sets the build and test parallelism (default: all cores),
# MORVALDEN_BUILD_DIR and MORVALDEN_SANITIZER_BUILD_DIR the two build folders,
# MORVALDEN_SANITIZE=0 skips the sanitizer run (for a quick run by hand; CI always makes it).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALDEN_BUILD_DIR:-$here/build}"
sanitizer_build="${MORVALDEN_SANITIZER_BUILD_DIR:-$here/build-asan}"
jobs="${MORVALDEN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
sanitize="${MORVALDEN_SANITIZE:-1}"

# Cache hits across checkouts in other folders: ccache sees paths relative to the checkout.
# The sanitizer build carries line tables, whose paths CMakeLists.txt maps to the checkout's
# root, so the working folder need not be part of the cache key either (else every fresh
# clone would compile the sanitizer build from scratch).
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1

"$here/tools/setup.sh"

# Both builds together need about 3 GB; a full disk shows up as a failed compile or link.
free_disk() { df -h --output=avail "$here" | tail -1 | tr -d ' '; }
echo "free disk before the builds: $(free_disk)"

# Each test program is one CTest test and writes its cases' results to test-results/ in its
# build folder (tests/CMakeLists.txt); this counts the cases that ran.
run_tests() {
    local dir="$1"
    shift
    rm -rf "$dir/test-results"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 900 "$@"
    cat "$dir"/test-results/*.xml 2>/dev/null | sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' \
        | awk -v dir="$dir" '{ n += $1; p += 1 } END { printf "%d test cases in %d programs passed (%s)\n", n, p, dir }'
}

# Builds, and fails the run when the build printed a warning. Our own sources already stop at
# one (MORVALDEN_WARNINGS_AS_ERRORS); this holds the JUCE sources our patches change
# (tools/juce-patches/), which are compiled without -Werror, and the links to the same rule.
build_without_warnings() {
    local dir="$1"
    shift
    cmake --build "$dir" --parallel "$jobs" "$@" 2>&1 | tee "$dir/build-output.txt"
    if grep -q "warning:" "$dir/build-output.txt"; then
        echo "the build printed a warning (above): the project builds without any" >&2
        exit 1
    fi
}

start=$(date +%s)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVALDEN_WARNINGS_AS_ERRORS=ON
build_without_warnings "$build"
built=$(date +%s)

run_tests "$build"
tested=$(date +%s)

echo "build: $((built - start)) s, tests: $((tested - built)) s"

if [ "$sanitize" = "0" ]; then
    echo "sanitizer run skipped (MORVALDEN_SANITIZE=0)"
    exit 0
fi

# The unit tests only: no plug-in bundle, no stand-alone app, no benchmarks. Tests labelled
# sanitizer-slow are left out (tests/CMakeLists.txt says why for each).
cmake -S "$here" -B "$sanitizer_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DMORVALDEN_SANITIZE=ON -DMORVALDEN_BUILD_BENCH=OFF -DMORVALDEN_WARNINGS_AS_ERRORS=ON
build_without_warnings "$sanitizer_build" --target unit_tests
sanitizer_built=$(date +%s)

# Every finding stops the test program with an error; leaks count as findings.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_tests "$sanitizer_build" --label-exclude sanitizer-slow
sanitizer_tested=$(date +%s)

echo "free disk after the builds: $(free_disk)"
echo "build: $((built - start)) s, tests: $((tested - built)) s," \
     "sanitizer build: $((sanitizer_built - tested)) s, sanitizer tests: $((sanitizer_tested - sanitizer_built)) s"
