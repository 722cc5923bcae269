#!/usr/bin/env python3
"""Side-by-side lookup figures of this engine and sdcv on the FreeDict English-German dictionary.

    compare_sdcv.py BUILD_DIR [--words N] [--absent N] [--seed S] [--runs R] [--no-install]

BUILD_DIR is a release build tree that has built engine_lookup_bench and make_freedict_data
(its freedict/ folder holds the set). The script, only when run:
  1. installs what the comparison needs when missing (apt-get: sdcv, dict-freedict-eng-deu,
     dict-freedict-deu-eng, hyperfine, valgrind); --no-install only checks;
  2. converts FreeDict English-German to sdcv's own format with the converter below (the same
     reading of the dictd files as tools/freedict/convert_freedict.py), into BUILD_DIR/sdcv;
  3. builds a seeded word list: present headwords (most of them phrases, as in the dictionary)
     and absent words;
  4. measures both programs in the same run and prints the figures side by side with ratios:
     per lookup (median of RUNS passes for ours; sdcv over its whole word list minus one word),
     instructions per lookup (valgrind, when present), open + first lookup as a whole process
     (hyperfine, when present), and peak resident memory.
Nothing of this is part of the test command.
"""

import argparse
import json
import os
import random
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tools", "freedict"))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import convert_freedict  # noqa: E402  (the FreeDict reader)

DICTD = "/usr/share/dictd/freedict-eng-deu"
PACKAGES = {"sdcv": "sdcv", "hyperfine": "hyperfine", "valgrind": "valgrind",
            "/usr/bin/time": "time"}
DATA_PACKAGES = ("dict-freedict-eng-deu", "dict-freedict-deu-eng")


def install(allowed):
    missing = [package for tool, package in PACKAGES.items() if not shutil.which(tool)]
    missing += [p for p in DATA_PACKAGES if not os.path.exists("/usr/share/dictd/" + p.replace(
        "dict-", "", 1) + ".index")]
    if not missing:
        return
    if not allowed:
        print("missing (not installed, --no-install):", " ".join(missing))
        return
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends"] + missing, check=True,
                   env=env, stdout=subprocess.DEVNULL)


# --- sdcv's format: NAME.ifo, NAME.idx (sorted like sdcv's own comparison), NAME.dict ---

def stardict_order(word):
    encoded = word.encode("utf-8")
    return (encoded.lower() if encoded.isascii() else bytes(
        c + 32 if 65 <= c <= 90 else c for c in encoded), encoded)


def definition_text(entry):
    lines = []
    if entry.pron:
        lines.append("/%s/" % entry.pron)
    for number, (translation, extras) in enumerate(entry.senses, 1):
        if translation:
            lines.append("%d. %s" % (number, translation) if len(entry.senses) > 1 else translation)
        for field, value in extras:
            if field == "samp2":
                lines.append('   "%s" - %s' % value)
            elif field == "link1":  # the targets of a cross-reference
                lines.append("   link: %s" % ", ".join(value))
            else:
                lines.append("   %s: %s" % (field[:4], value))
    return "\n".join(lines)


def write_stardict(entries, folder, name):
    os.makedirs(folder, exist_ok=True)
    words = sorted(entries, key=stardict_order)
    index = bytearray()
    with open(os.path.join(folder, name + ".dict"), "wb") as data:
        offset = 0
        for word in words:
            text = definition_text(entries[word]).encode("utf-8")
            data.write(text)
            index += word.encode("utf-8") + b"\0" + struct.pack(">II", offset, len(text))
            offset += len(text)
    with open(os.path.join(folder, name + ".idx"), "wb") as idx:
        idx.write(index)
    with open(os.path.join(folder, name + ".ifo"), "w", encoding="utf-8") as ifo:
        ifo.write("StarDict's dict ifo file\nversion=2.4.2\nbookname=FreeDict English-German\n"
                  "wordcount=%d\nidxfilesize=%d\nsametypesequence=m\n" % (len(words), len(index)))


# --- the word list ---

def word_list(entries, count, absent, seed):
    rng = random.Random(seed)
    # Whole words of one line: the typed road and sdcv's command line both take a line a word;
    # sdcv's fuzzy search would make headwords starting with "/" or holding "*" different queries.
    usable = [w for w in entries if "\n" not in w and not re.search(r"[*?/\\]", w)
              and len(w.encode("utf-8")) < 100]
    rng.shuffle(usable)
    present = usable[:count]
    letters = "bcdfghjklmnpqrstvwxz"
    missing = set()
    while len(missing) < absent:
        word = "".join(rng.choice(letters) for _ in range(rng.randint(6, 11)))
        if word not in entries:
            missing.add(word)
    words = present + sorted(missing)
    rng.shuffle(words)
    return words


# --- measuring ---

def wall_and_rss(command):
    """(seconds, peak resident memory in KiB) of one whole process. The memory is measured by
    /usr/bin/time: a child's own figure from wait4 would count this script's memory, which
    the child shares until it starts its program."""
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as report:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        lines = [line for line in report.read().split("\n") if line.strip().isdigit()]
        return seconds, int(lines[-1]) if lines else 0


def sdcv_command(folder, words):
    """sdcv looking the words up, given on its command line (-n: no questions asked; -e: exact
    matches only, as the bare index looks words up: without it every absent word starts a
    fuzzy search through sdcv's whole index, milliseconds a word, which would make the peer
    look slower than its lookups are)."""
    return ["sdcv", "-n", "-e", "--utf8-output", "--data-dir", folder] + list(words)


def sdcv_per_lookup(folder, words, runs):
    totals, singles, rss = [], [], 0
    for _ in range(runs):
        seconds, peak = wall_and_rss(sdcv_command(folder, words))
        totals.append(seconds)
        rss = max(rss, peak)
        singles.append(wall_and_rss(sdcv_command(folder, words[:1]))[0])
    totals.sort()
    singles.sort()
    return (totals[len(totals) // 2] - singles[len(singles) // 2]) / (len(words) - 1) * 1e6, rss


def instructions(command):
    with tempfile.NamedTemporaryFile(suffix=".cg") as out:
        result = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no",
                                 "--cachegrind-out-file=" + out.name] + command,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        match = re.search(rb"I\s+refs:\s+([\d,]+)", result.stderr)
        return int(match.group(1).replace(b",", b"")) if match else 0


def hyperfine_median(command):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "-N", "--warmup", "3", "--runs", "30", "--export-json",
                        out.name, command], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
        with open(out.name, encoding="utf-8") as data:
            return json.load(data)["results"][0]["median"] * 1000


def ours(bench, mode, folder, words_file, runs):
    out = subprocess.run([bench, mode, folder, words_file, str(runs)], capture_output=True,
                         text=True, check=True).stdout
    return dict(line.split(" ", 1) for line in out.splitlines() if " " in line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--words", type=int, default=10000)
    parser.add_argument("--absent", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=43)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--valgrind-words", type=int, default=300)
    parser.add_argument("--no-install", action="store_true")
    args = parser.parse_args()

    install(not args.no_install)
    build = os.path.abspath(args.build)
    bench = os.path.join(build, "bench", "engine", "engine_lookup_bench")
    folder = os.path.join(build, "freedict")
    if not os.path.exists(bench) or not os.path.exists(os.path.join(folder, "data")):
        sys.exit("build engine_lookup_bench and make_freedict_data in %s first" % build)

    entries = convert_freedict.read_entries(DICTD)
    sdcv_folder = os.path.join(build, "sdcv")
    if not os.path.exists(os.path.join(sdcv_folder, "freedict-en-de.ifo")):
        write_stardict(entries, sdcv_folder, "freedict-en-de")
    words = word_list(entries, args.words, args.absent, args.seed)
    words_file = os.path.join(build, "lookup-words.txt")
    with open(words_file, "w", encoding="utf-8") as out:
        out.write("\n".join(words) + "\n")
    small = words[:args.valgrind_words]
    small_file = os.path.join(build, "lookup-words-small.txt")
    with open(small_file, "w", encoding="utf-8") as out:
        out.write("\n".join(small) + "\n")
    one_file = os.path.join(build, "lookup-words-one.txt")
    with open(one_file, "w", encoding="utf-8") as out:
        out.write(words[0] + "\n")

    rows = []
    index = ours(bench, "index", folder, words_file, args.runs)
    typed = ours(bench, "typed", folder, words_file, args.runs)
    sdcv_us, sdcv_rss = sdcv_per_lookup(sdcv_folder, words, args.runs)
    rows.append(("bare index lookup + format, us", float(index["lookup_us"]), sdcv_us))
    rows.append(("typed-word lookup + format, us", float(typed["lookup_us"]), sdcv_us))
    rows.append(("slowest typed word, us (%s)" % typed["slowest_word"],
                 float(typed["slowest_us"]), None))
    rows.append(("words found (of %d)" % len(words), float(typed["found"]), None))
    if shutil.which("valgrind"):
        n = len(small)
        base = instructions([bench, "index", folder, one_file, "1"])
        ir_index = (instructions([bench, "index", folder, small_file, "1"]) - base) / (n - 1)
        base = instructions([bench, "typed", folder, one_file, "1"])
        ir_typed = (instructions([bench, "typed", folder, small_file, "1"]) - base) / (n - 1)
        sdcv_base = instructions(sdcv_command(sdcv_folder, small[:1]))
        sdcv_all = instructions(sdcv_command(sdcv_folder, small))
        ir_sdcv = (sdcv_all - sdcv_base) / (n - 1)
        rows.append(("bare index + format, instructions", ir_index, ir_sdcv))
        rows.append(("typed-word + format, instructions", ir_typed, ir_sdcv))
    if shutil.which("hyperfine"):
        first = "%s first %s %s" % (bench, folder, one_file)
        ours_ms = hyperfine_median(first)
        sdcv_ms = hyperfine_median(" ".join(shlex.quote(part) for part in
                                            sdcv_command(sdcv_folder, words[:1])))
        rows.append(("open + first lookup, whole process, ms", ours_ms, sdcv_ms))
    _, first_rss = wall_and_rss([bench, "first", folder, one_file])
    _, sdcv_first_rss = wall_and_rss(sdcv_command(sdcv_folder, words[:1]))
    rows.append(("peak RSS, open + first lookup, MiB", first_rss / 1024, sdcv_first_rss / 1024))
    rows.append(("peak RSS, %d typed lookups, MiB" % len(words), float(typed["peak_rss_kib"]) / 1024,
                 sdcv_rss / 1024))
    rows.append(("open the set, ms (inside the process)", float(typed["open_ms"]), None))

    print("%-52s %14s %14s %8s" % ("measure", "Pandrik", "sdcv", "ratio"))
    for name, mine, peer in rows:
        ratio = "%.2f" % (mine / peer) if peer else ""
        print("%-52s %14.2f %14s %8s" % (name, mine, "%.2f" % peer if peer is not None else "",
                                          ratio))


if __name__ == "__main__":
    main()
