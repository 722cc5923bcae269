#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test
# suite. Installs missing Debian packages first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/test"

ccache --zero-stats >/dev/null 2>&1 || true
timed configure cmake -S "$root" --preset test >/dev/null
timed build cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# The packages above include Xvfb: an X11 test that cannot start its display fails here instead
# of skipping (run by hand, ctest still skips them where there is no Xvfb).
export X11_TESTS_REQUIRED=1
status=0
timed test ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" || status=$?
# The fuzz targets (clang, their own build tree): each over its seeds and the found inputs kept
# under tests/, then a few seconds of fixed-seed fuzzing. FUZZ_CHECK=0 leaves them out.
if [ "${FUZZ_CHECK:-1}" != 0 ]; then
    timed fuzz bash "$root/scripts/fuzz.sh" --check || status=$?
fi
echo "== ccache: $(ccache --show-stats 2>/dev/null | grep -E 'Hits:' | head -n 1 | tr -s ' ')"
exit $status
