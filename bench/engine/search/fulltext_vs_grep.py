#!/usr/bin/env python3
"""Full-text queries of engine_bench beside a plain grep over the dictd source text.

Runs the full-text benchmarks (BM_FullTextQuery/*, BM_FullTextTypedPrefixes) on the large
dictionary, times `grep` for the same queries over both FreeDict directions' dictd text
(decompressed once), and prints each pair of times with their ratio (grep time / full-text time).
The entries found and grep's line count stand beside them as a sanity check only: they count
different things.

usage: fulltext_vs_grep.py ENGINE_BENCH [DICTD_FOLDER]
"""

import gzip
import json
import os
import subprocess
import sys
import tempfile
import time

GREP_RUNS = 5
PREFIX_WORD = "government"

# Benchmark name -> the grep pipeline of the same query.
QUERIES = {
    "BM_FullTextQuery/common": [["the"]],
    "BM_FullTextQuery/rare": [["aardvark"]],
    "BM_FullTextQuery/and": [["house"], ["garden"]],
    "BM_FullTextQuery/phrase": [["fire brigade"]],
}


def grep_seconds(text_file, stages):
    """Best of GREP_RUNS of `grep -i -w -F` for each stage piped into the next, the last one
    counting; returns (seconds, lines)."""
    best = None
    lines = 0
    for _ in range(GREP_RUNS):
        start = time.perf_counter()
        data = None
        for i, (word,) in enumerate(stages):
            last = i == len(stages) - 1
            command = ["grep", "-i", "-w", "-F"] + (["-c"] if last else []) + ["--", word]
            if data is None:
                command.append(text_file)
            result = subprocess.run(command, input=data, capture_output=True)
            data = result.stdout
        elapsed = time.perf_counter() - start
        lines = int(data.decode().strip() or 0)
        best = elapsed if best is None else min(best, elapsed)
    return best, lines


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    dictd = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/dictd"
    sources = [os.path.join(dictd, name + ".dict.dz")
               for name in ("freedict-eng-deu", "freedict-deu-eng")]
    if not all(os.path.exists(path) for path in sources):
        sys.exit("the FreeDict dictd files are not installed")

    run = subprocess.run([bench, "--benchmark_filter=BM_FullText", "--benchmark_format=json",
                          "--benchmark_min_time=0.02"], capture_output=True, check=True)
    report = json.loads(run.stdout)
    engine = {}
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(b["name"] + ": " + b.get("error_message", "failed"))
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        engine[b["name"]] = (b["real_time"] * scale, b.get("entries"))

    with tempfile.NamedTemporaryFile(suffix=".txt") as text:
        for path in sources:
            with gzip.open(path, "rb") as source:
                text.write(source.read())
        text.flush()

        print(f"{'query':34} {'full text':>12} {'grep':>12} {'ratio':>9} {'entries':>9} {'lines':>9}")
        rows = [(name, stages) for name, stages in QUERIES.items()]
        for name, stages in rows:
            seconds, entries = engine[name]
            grep, lines = grep_seconds(text.name, stages)
            print(f"{name:34} {seconds * 1e6:10.1f}us {grep * 1e6:10.1f}us {grep / seconds:9.1f}"
                  f" {entries if entries is not None else '':>9} {lines:>9}")
        # The prefixes: the word search runs each prefix in turn, grep counts each one.
        seconds, _ = engine["BM_FullTextTypedPrefixes"]
        grep = 0.0
        lines = []
        for length in range(1, len(PREFIX_WORD) + 1):
            took, count = grep_seconds(text.name, [[PREFIX_WORD[:length]]])
            grep += took
            lines.append(count)
        print(f"{'prefixes of ' + PREFIX_WORD:34} {seconds * 1e6:10.1f}us {grep * 1e6:10.1f}us"
              f" {grep / seconds:9.1f} {'':>9} {lines[-1]:>9}")


if __name__ == "__main__":
    main()
