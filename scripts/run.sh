#!/usr/bin/env bash
# Builds the programs (optimised, without sanitizers) into build/release/ and starts the main
# program `Pandrik` from its program folder, the root of that build tree, on the sample data.
# Installs missing Debian packages first. Arguments are passed on to the program.
#
# PANDRIK_TREE=<folder> starts the `Pandrik` of an already built tree instead (its root is the
# program folder) without installing packages, configuring or building anything; the end-to-end
# test runs the program of its own build tree this way.
set -euo pipefail

if [ -n "${PANDRIK_TREE:-}" ]; then
    if [ ! -x "$PANDRIK_TREE/Pandrik" ]; then
        echo "run.sh: PANDRIK_TREE=$PANDRIK_TREE holds no built Pandrik" >&2
        exit 1
    fi
    exec "$PANDRIK_TREE/Pandrik" "$@"
fi

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
timed configure cmake -S "$root" --preset release >/dev/null
timed build cmake --build "$build" -j "$jobs"

exec "$build/Pandrik" "$@"
