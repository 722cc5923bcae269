#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build/fuzz) and runs them.
#
#   scripts/fuzz.sh [TARGET[,TARGET...]|all] [SECONDS]   long runs by hand (default: all, 600 s
#       each), one target after another; the corpus each run grows is kept in build/fuzz/work/TARGET. Inputs
#       that crash, leak, hang or allocate too much are copied to tests/fuzz-regressions/TARGET/,
#       which every later run (and the test command) replays: mend the reader, keep the file (or,
#       for a format of ours, turn it into a source under tests/regressions/).
#   scripts/fuzz.sh --check   what the test command runs: each target over its seed corpus and
#       its regression inputs, then a short run of fixed seed and bounded executions.
#   FUZZ_JOBS=N runs N targets side by side in the long mode (default 1); FUZZ_BUILD_JOBS=N
#   builds with N jobs (default: every core); FUZZ_RUNS=N ends a long run after N executions.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/fuzz"
mode=run
target=all
seconds=600
case "${1:-}" in
--check) mode=check ;;
"") ;;
*)
    target=$1
    seconds=${2:-600}
    ;;
esac

# Any one allocation above this is a finding: no reader may size memory by an unchecked count.
limits=(-rss_limit_mb=2048 -malloc_limit_mb=256 -timeout=25)
check_runs=${FUZZ_CHECK_RUNS:-2000}
check_seconds=${FUZZ_CHECK_SECONDS:-4}

CC=clang CXX=clang++ timed fuzz-configure cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DPANDRIK_FUZZ=ON -DPANDRIK_TESTS=OFF -DPANDRIK_BENCH=OFF >/dev/null
timed fuzz-build cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$jobs}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# One line a target: name|seed corpus|regression folder|dictionary.
mapfile -t lines <"$build/fuzz-targets.txt"

run_check() {
    local name=$1 seeds=$2 regressions=$3 dict=$4
    local scratch log status=0
    scratch=$(mktemp -d)
    log="$build/logs/$name.check.log"
    mkdir -p "$build/logs"
    local args=("${limits[@]}" -seed=1 -runs="$check_runs" -max_total_time="$check_seconds"
        -artifact_prefix="$scratch/")
    [ -n "$dict" ] && args+=(-dict="$dict")
    local corpora=("$scratch" "$seeds")
    [ -d "$regressions" ] && corpora+=("$regressions")
    (cd "$scratch" && "$build/fuzz/fuzz_$name" "${args[@]}" "${corpora[@]}") >"$log" 2>&1 || status=$?
    rm -rf "$scratch"
    local execs
    execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+|Done [0-9]+ runs' "$log" | tail -n 1 |
        grep -oE '[0-9]+' || true)
    if [ $status -ne 0 ]; then
        echo "fuzz_$name: FAILED (exit $status), log $log"
        tail -n 40 "$log"
        return 1
    fi
    echo "fuzz_$name: clean, ${execs:-?} executions"
}

run_long() {
    local name=$1 seeds=$2 regressions=$3 dict=$4
    local work="$build/work/$name" found="$build/found/$name" status=0
    mkdir -p "$work" "$found" "$build/logs"
    local args=("${limits[@]}" -seed="$RANDOM" -max_total_time="$seconds" -print_final_stats=1
        -artifact_prefix="$found/")
    [ -n "${FUZZ_RUNS:-}" ] && args+=(-runs="$FUZZ_RUNS")
    [ -n "$dict" ] && args+=(-dict="$dict")
    local corpora=("$work" "$seeds")
    [ -d "$regressions" ] && corpora+=("$regressions")
    local log="$build/logs/$name.long.log"
    "$build/fuzz/fuzz_$name" "${args[@]}" "${corpora[@]}" >"$log" 2>&1 || status=$?
    local execs
    execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
    if compgen -G "$found/*" >/dev/null; then
        mkdir -p "$root/tests/fuzz-regressions/$name"
        cp "$found"/* "$root/tests/fuzz-regressions/$name/"
        echo "fuzz_$name: FOUND $(ls "$found" | wc -l) input(s) after ${execs:-?} executions" \
            "(kept in tests/fuzz-regressions/$name), log $log"
        return 1
    fi
    echo "fuzz_$name: clean after ${execs:-?} executions in $seconds s (exit $status)"
}

failed=0
count=0
pids=()
for line in "${lines[@]}"; do
    IFS='|' read -r name seeds regressions dict <<<"$line"
    [ "$target" != all ] && [[ ",$target," != *",$name,"* ]] && continue
    count=$((count + 1))
    if [ $mode = check ]; then
        run_check "$name" "$seeds" "$regressions" "$dict" || failed=$((failed + 1))
    elif [ "${FUZZ_JOBS:-1}" -gt 1 ]; then
        run_long "$name" "$seeds" "$regressions" "$dict" &
        pids+=($!)
        if [ ${#pids[@]} -ge "$FUZZ_JOBS" ]; then
            wait "${pids[0]}" || failed=$((failed + 1))
            pids=("${pids[@]:1}")
        fi
    else
        run_long "$name" "$seeds" "$regressions" "$dict" || failed=$((failed + 1))
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || failed=$((failed + 1))
done
if [ $count -eq 0 ]; then
    echo "no fuzz target named $target" >&2
    exit 2
fi
echo "== fuzz: $count target(s), $failed with findings"
[ $failed -eq 0 ]
