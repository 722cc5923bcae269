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

The list ends with the program's writable data a start touches (its static objects, read under
valgrind's memory trace), in the order first touched: the linker lays each object file's data
out as the list names it, so those objects share a few pages of the program's zeroed data
instead of one page each, scattered among larger ones the start never reaches.
"""

import argparse
import bisect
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


# Where valgrind loads a position-independent program.
VALGRIND_PROGRAM_BASE = 0x108000


def writable_range(program):
    """The addresses of the program's .data, .bss and their neighbours (from its section table)."""
    listing = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True,
                             check=True).stdout
    low, high = None, None
    for line in listing.splitlines():
        fields = line.replace("[ ", "[").split()
        if len(fields) > 5 and fields[1] in (".data", ".bss", ".tbss", ".got.plt"):
            start, size = int(fields[3], 16), int(fields[5], 16)
            if fields[1] == ".tbss":
                continue
            low = start if low is None else min(low, start)
            high = start + size if high is None else max(high, start + size)
    return low, high


def data_touched(command, program):
    """The symbols of the program's writable data the command touches, in order of first
    touch (valgrind's memory trace; none when the trace gives none)."""
    low, high = writable_range(program)
    if low is None:
        return []
    objects = []
    for line in subprocess.run(["nm", "-S", program], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "bBdD":
            start, size = int(fields[0], 16), int(fields[1], 16)
            if low <= start < high and size > 0:
                objects.append((start, size, fields[3]))
    objects.sort()
    starts = [start for start, _, _ in objects]
    ordered, seen = [], set()
    with tempfile.NamedTemporaryFile(suffix=".trace") as out:
        subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes",
                        "--log-file=" + out.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(out.name, encoding="utf-8", errors="replace") as trace:
            for line in trace:
                if len(line) < 4 or line[0] != " " or line[1] not in "SLM":
                    continue
                address = int(line[3:].split(",", 1)[0], 16) - VALGRIND_PROGRAM_BASE
                if not low <= address < high:
                    continue
                index = bisect.bisect_right(starts, address) - 1
                if index < 0:
                    continue
                start, size, name = objects[index]
                if address < start + size and name not in seen:
                    seen.add(name)
                    ordered.append(name)
    return ordered


def data_section_sizes(build):
    """For each data symbol of the build's own object files (its static libraries and the
    benchmark's objects), the bytes of writable data its object file holds: without a section
    of its own, an object's data moves as one piece."""
    files = []
    for folder, _, names in os.walk(build):
        files += [os.path.join(folder, name) for name in names
                  if name.endswith(".a") or name.endswith(".cpp.o")]
    sizes = {}
    for path in files:
        listing = subprocess.run(["nm", "-S", "--defined-only", path], capture_output=True,
                                 text=True).stdout
        for block in listing.split("\n\n"):
            symbols = []
            for line in block.splitlines():
                fields = line.split()
                if len(fields) == 4 and fields[2] in "bBdD":
                    symbols.append((fields[3], int(fields[1], 16)))
            total = sum(size for _, size in symbols)
            for name, _ in symbols:
                sizes[name] = min(sizes.get(name, total), total)
    return sizes


def data_order(touched, sizes):
    """The touched data ordered for the layout: the objects whose files hold little data first,
    in order of first touch (they share pages), then the others from the smallest file's data
    on (each reaches pages of its own anyway)."""
    small = [name for name in touched if sizes.get(name, 0) < 4096]
    large = sorted((name for name in touched if sizes.get(name, 0) >= 4096),
                   key=lambda name: sizes[name])
    return small + large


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
    command = [bench, "first", os.path.join(build, "freedict"), one_file]
    symbols = functions_run(command, images)
    data = data_order(data_touched(command, bench), data_section_sizes(build))
    # The list keeps the order it has (callgrind's order of its records follows the layout, so
    # a list made again from a build laid out by it would only move lines): functions no longer
    # run leave it, new ones join at its end. The data follows, in the order made now.
    run = set(symbols)
    kept = []
    if os.path.exists(args.output):
        with open(args.output, encoding="utf-8") as old:
            kept = [line.strip() for line in old if line.strip() in run]
    order = kept + [symbol for symbol in symbols if symbol not in set(kept)]
    with open(args.output, "w", encoding="utf-8") as out:
        out.write("".join(symbol + "\n" for symbol in order + data))
    print("%d functions and %d data objects written to %s (%d new functions)"
          % (len(order), len(data), args.output, len(order) - len(kept)))


if __name__ == "__main__":
    main()
