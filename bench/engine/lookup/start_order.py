#!/usr/bin/env python3
"""Writes the list of functions a quick start runs, for the linker to lay out together.

    start_order.py BUILD_DIR [--output FILE]

BUILD_DIR is a release build tree that has built engine_lookup_bench, with the set and the word
lists compare_sdcv.py leaves there. The script runs the benchmark's "open + first lookup" under
callgrind (the program's own start, the platform library's static initialisers, opening the set,
the first lookup and its formatting) and writes the symbol of every function of our images it
ran, in the order they first ran, one a line, to FILE (default cmake/StartOrder.txt). Release
links hand that file to the linker (cmake/Toolchain.cmake): the code of a start then lies in a
few pages at the head of each image's code instead of in pages all over it, and each page fault
there maps the neighbouring code the start runs next. Run it again when the start's path changes
much; a symbol that no longer exists is skipped by the linker, one the list misses is only laid
out elsewhere. Nothing of this is part of the test command.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))


def functions_run(command, images):
    """The symbol of every function of `images` the command runs, in order of first run."""
    with tempfile.NamedTemporaryFile(suffix=".cg") as out:
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                        "--compress-pos=no", "--callgrind-out-file=" + out.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        image = None   # of the functions named by fn= lines
        callee = None  # of the function the next cfn= line names, when a cob= line gave it
        seen = set()
        ordered = []
        with open(out.name, encoding="utf-8", errors="replace") as data:
            for line in data:
                key, _, value = line.partition("=")
                value = value.strip()
                if key == "ob":
                    image = os.path.realpath(value)
                elif key == "cob":
                    callee = os.path.realpath(value)
                elif key in ("fn", "cfn"):
                    owner = callee if key == "cfn" and callee else image
                    if key == "cfn":
                        callee = None
                    # (callgrind names a function it has no symbol for by its address, and the
                    # C library's caller of main "(below main)")
                    is_symbol = (value[:1].isalpha() or value[:1] == "_") and " " not in value
                    if owner not in images or not is_symbol or value in seen:
                        continue
                    seen.add(value)
                    ordered.append(value)
        return ordered


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--output", default=os.path.join(ROOT, "cmake", "StartOrder.txt"))
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    bench = os.path.join(build, "bench", "engine", "engine_lookup_bench")
    platform = os.path.join(build, "platform", "libpdkplatform.so")
    one_file = os.path.join(build, "lookup-words-one.txt")
    if not all(os.path.exists(p) for p in (bench, platform, one_file)):
        sys.exit("build engine_lookup_bench and run compare_sdcv.py on %s first" % build)
    images = {os.path.realpath(bench), os.path.realpath(platform)}
    symbols = functions_run([bench, "first", os.path.join(build, "freedict"), one_file], images)
    # The list keeps the order it has (callgrind's order of its records follows the layout, so
    # a list made again from a build laid out by it would only move lines): functions no longer
    # run leave it, new ones join at its end.
    run = set(symbols)
    kept = []
    if os.path.exists(args.output):
        with open(args.output, encoding="utf-8") as old:
            kept = [line.strip() for line in old if line.strip() in run]
    order = kept + [symbol for symbol in symbols if symbol not in set(kept)]
    with open(args.output, "w", encoding="utf-8") as out:
        out.write("".join(symbol + "\n" for symbol in order))
    print("%d functions written to %s (%d new)" % (len(order), args.output,
                                                  len(order) - len(kept)))


if __name__ == "__main__":
    main()
