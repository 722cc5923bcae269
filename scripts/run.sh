#!/usr/bin/env bash
# Builds the programs (optimised, without sanitizers) and starts the main program on the sample
# data. Installs missing Debian packages first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
timed configure cmake -S "$root" --preset release >/dev/null
timed build cmake --build "$build" -j "$jobs"

if [ -x "$build/app/Pandrik" ]; then
    exec "$build/app/Pandrik" "$@"
fi
echo "Built everything in $build. The main program does not exist yet, so there is nothing to start."
