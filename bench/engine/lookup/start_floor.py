#!/usr/bin/env python3
"""The quick start beside its floor: whole-process figures of sdcv, of empty programs and of the
lookup benchmark, measured in one run.

    start_floor.py BUILD_DIR [--rounds N] [--runs R] [--no-valgrind] [--perf] [--also NAME=BENCH]

BUILD_DIR is a release build tree that has built engine_lookup_bench and make_freedict_data, and
where compare_sdcv.py has written sdcv's copy of the set (BUILD_DIR/sdcv) and the word lists.
The script compiles, with the build's own compilers, an empty C program (static and dynamic) and
an empty C++ program (the C++ runtime shared, and linked in as the project links it), then times
every command with hyperfine: N rounds, each running every command R times in turn, so that a
change of the machine's load falls on all of them alike. It prints, per command, the median wall
time over all the rounds and its ratio to sdcv's, the page faults and the peak resident memory
(/usr/bin/time), and the instructions of the whole process (valgrind, unless --no-valgrind);
with --perf, also `perf stat`'s task clock and page faults. Nothing of this is part of the test
command.
"""

import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from compare_sdcv import instructions, sdcv_command  # the same counts as the comparison

EMPTY_C = "int main(void) { return 0; }\n"
# A C++ program that uses the runtime a little (a string), as the benchmark's own main does.
EMPTY_CXX = ("#include <string>\n"
             "int main(int argc, char** argv) { std::string name(argv[argc - 1]);"
             " return name.empty(); }\n")


def cache_value(build, name, default):
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
            for line in cache:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip() or default
    except OSError:
        pass
    return default


def compile_empty(build, folder):
    cc = cache_value(build, "CMAKE_C_COMPILER", "cc")
    cxx = cache_value(build, "CMAKE_CXX_COMPILER", "c++")
    c_source = os.path.join(folder, "empty.c")
    cxx_source = os.path.join(folder, "empty.cpp")
    with open(c_source, "w", encoding="utf-8") as out:
        out.write(EMPTY_C)
    with open(cxx_source, "w", encoding="utf-8") as out:
        out.write(EMPTY_CXX)
    programs = {
        "empty C, static": [cc, "-O2", "-static", c_source],
        "empty C, dynamic": [cc, "-O2", c_source],
        "empty C++, shared libstdc++": [cxx, "-O2", cxx_source],
        "empty C++, libstdc++ linked in": [cxx, "-O2", "-static-libstdc++", cxx_source],
    }
    built = {}
    for name, command in programs.items():
        path = os.path.join(folder, re.sub(r"\W+", "-", name).strip("-"))
        if subprocess.run(command + ["-o", path], stderr=subprocess.DEVNULL).returncode == 0:
            built[name] = [path]
        else:
            print("(could not build: %s)" % name, file=sys.stderr)
    return built


def hyperfine_times(command, runs):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "-N", "-i", "--warmup", "2", "--runs", str(runs),
                        "--export-json", out.name, shlex.join(command)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(out.name, encoding="utf-8") as data:
            return json.load(data)["results"][0]["times"]


def faults_and_rss(command):
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        subprocess.run(["/usr/bin/time", "-f", "%R %M", "-o", report.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fields = report.read().split()
        return (int(fields[-2]), int(fields[-1])) if len(fields) >= 2 else (0, 0)


def perf_stat(command):
    result = subprocess.run(["perf", "stat", "-x", ",", "-r", "20", "-e",
                             "task-clock,page-faults"] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    values = {}
    for line in result.stderr.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[0].replace(".", "").isdigit():
            values[fields[2]] = float(fields[0])
    return values.get("task-clock", 0.0), values.get("page-faults", 0.0)


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--no-valgrind", action="store_true")
    parser.add_argument("--perf", action="store_true")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=BENCH",
                        help="another build's engine_lookup_bench, timed beside ours (e.g. the "
                             "build before a change)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    bench = os.path.join(build, "bench", "engine", "engine_lookup_bench")
    folder = os.path.join(build, "freedict")
    one_file = os.path.join(build, "lookup-words-one.txt")
    sdcv_folder = os.path.join(build, "sdcv")
    if not all(os.path.exists(p) for p in (bench, one_file, sdcv_folder)):
        sys.exit("run compare_sdcv.py on %s first (it writes sdcv's set and the word lists)"
                 % build)
    with open(one_file, encoding="utf-8") as words:
        word = words.readline().rstrip("\n")

    with tempfile.TemporaryDirectory() as scratch:
        commands = {"sdcv, one word": sdcv_command(sdcv_folder, [word])}
        commands.update(compile_empty(build, scratch))
        commands["our bench, usage only"] = [bench]
        commands["our bench, open + first lookup"] = [bench, "first", folder, one_file]
        for also in args.also:
            name, other = also.split("=", 1)
            commands[name + ", usage only"] = [other]
            commands[name + ", open + first lookup"] = [other, "first", folder, one_file]

        times = {name: [] for name in commands}
        for _ in range(args.rounds):
            for name, command in commands.items():
                times[name] += hyperfine_times(command, args.runs)

        rows = []
        for name, command in commands.items():
            faults, rss = faults_and_rss(command)
            row = {"name": name, "wall": median(times[name]) * 1000, "faults": faults,
                   "rss": rss}
            if not args.no_valgrind and shutil.which("valgrind"):
                row["instructions"] = instructions(command)
            if args.perf and shutil.which("perf"):
                row["task_clock"], row["perf_faults"] = perf_stat(command)
            rows.append(row)

    peer = rows[0]["wall"]
    header = "%-34s %9s %7s %8s %8s %13s" % ("command", "wall ms", "x sdcv", "faults", "RSS KiB",
                                              "instructions")
    if args.perf:
        header += " %10s %10s" % ("task ms", "perf flt")
    print(header)
    for row in rows:
        line = "%-34s %9.2f %7.2f %8d %8d %13s" % (
            row["name"], row["wall"], row["wall"] / peer if peer else 0, row["faults"],
            row["rss"], "{:,}".format(row["instructions"]) if "instructions" in row else "")
        if args.perf:
            line += " %10.2f %10.0f" % (row.get("task_clock", 0), row.get("perf_faults", 0))
        print(line)
    print("(%d rounds of %d runs each, medians over all the runs)" % (args.rounds, args.runs))


if __name__ == "__main__":
    main()
