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
# build folder (tests/CMakeLists.txt). GoogleTest's XML gives the cases run, failed and disabled
# per program and the skipped ones per suite; a skipped case carries its reason.
count_results() {
    local dir="$1"

    if ! compgen -G "$dir/test-results/*.xml" >/dev/null; then
        echo "no test results in $dir/test-results"
        return
    fi

    awk -v dir="$dir" '
        function attribute(line, name) {
            if (match(line, " " name "=\"[^\"]*\""))
                return substr(line, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
            return ""
        }
        function unescaped(text) {
            gsub(/&#x0A;/, "\n", text); gsub(/&quot;/, "\"", text); gsub(/&apos;/, "\047", text)
            gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&amp;/, "\\&", text)
            return text
        }
        FNR == 1 { programs++; program = FILENAME; sub(/.*\//, "", program); sub(/\.xml$/, "", program) }
        /^<testsuites / {
            cases += attribute($0, "tests"); failed += attribute($0, "failures") + attribute($0, "errors")
            disabled += attribute($0, "disabled")
        }
        /^ *<testsuite / { skipped += attribute($0, "skipped") }
        /^ *<testcase / { pending = attribute($0, "result") == "skipped" ? attribute($0, "classname") "." attribute($0, "name") : "" }
        /^ *<skipped / && pending != "" {
            # The message starts with the line that skipped; the reason follows, and then the
            # traces the test added, which are left out.
            why = unescaped(attribute($0, "message")); sub(/^[^\n]*\n/, "", why)
            sub(/\nGoogle Test trace:.*/, "", why); gsub(/\n/, " ", why)
            reasons = reasons "  " program ": " pending ": " why "\n"; pending = ""
        }
        END {
            printf "%d passed, %d skipped", cases - failed - disabled - skipped, skipped
            if (failed) printf ", %d failed", failed
            if (disabled) printf ", %d disabled", disabled
            printf " in %d programs (%s)\n", programs, dir
            if (skipped) printf "skipped, and why:\n%s", reasons
        }' "$dir"/test-results/*.xml
}

# Runs the tests of a build folder and counts their cases, also when some failed.
run_tests() {
    local dir="$1"
    shift
    rm -rf "$dir/test-results"
    local status=0
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 900 "$@" || status=$?
    count_results "$dir"
    return "$status"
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
