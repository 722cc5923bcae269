#!/usr/bin/env python3
"""Converts a dictd-format FreeDict dictionary into the sample dictionary source format
(tools/sampledict/FORMAT.md), so that pdk_sampledict builds it like the sample dictionaries.

    convert_freedict.py DICTD_BASE OUTPUT

DICTD_BASE is the path without extension of the ".index" and ".dict.dz" (or ".dict") files,
e.g. /usr/share/dictd/freedict-eng-deu. Texts are written as engine text: ASCII, letters with
a diacritic as the engine's accent escapes, everything else as "\\u" escapes.
"""

import gzip
import sys
import unicodedata

BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
MAX_SENSES = 8
MAX_TEXT = 200
MAX_PHRASES = 12
# An "LD" index addresses about two million trie cells: the shortest headwords are kept, the
# longest (mostly compounds and phrases that also stand as phrases of their first word) left out.
MAX_ENTRIES = 150000

# Combining marks and the engine's accent characters for them.
ACCENTS = {
    "\u0300": "`", "\u0301": "'", "\u0302": "^", "\u0303": "~", "\u0308": ":",
    "\u0304": "-", "\u0307": ".", "\u030b": '"', "\u030a": "+", "\u0327": ",", "\u0328": "_",
}
SPECIAL = {"\u00df": "\\@s"}


def decode_number(text):
    value = 0
    for ch in text:
        value = value * 64 + BASE64.index(ch)
    return value


def engine_text(text):
    out = []
    for ch in text:
        if ch in "{}":
            out.append("(" if ch == "{" else ")")
        elif ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x80:
            out.append(ch if ch >= " " else " ")
        elif ch in SPECIAL:
            out.append(SPECIAL[ch])
        else:
            parts = unicodedata.normalize("NFD", ch)
            if len(parts) == 2 and ord(parts[0]) < 0x80 and parts[1] in ACCENTS:
                out.append("\\" + ACCENTS[parts[1]] + parts[0])
            elif ord(ch) <= 0xFFFF:
                out.append("\\u%04X" % ord(ch))
    return "".join(out)[:MAX_TEXT].rstrip("\\")


def parse_heading(line):
    """headword [/pron/] [<pos>]"""
    pron = pos = ""
    if "<" in line and line.rstrip().endswith(">"):
        line, _, rest = line.partition("<")
        pos = rest.rstrip().rstrip(">")
    if "/" in line:
        head, _, rest = line.partition("/")
        pron = rest.partition("/")[0]
        line = head
    return line.strip(), pron.strip(), pos.strip()


def senses_of(lines):
    senses = []
    for line in lines:
        text = line.strip()
        if not text or text.startswith(("Synonym", "See also", "Note:", "Notes:", "see:")):
            continue
        number, dot, rest = text.partition(". ")
        if dot and number.isdigit():
            text = rest
        if "<" in text and text.endswith(">"):
            text = text.partition("<")[0].strip()
        if text and text not in senses:
            senses.append(text)
    return senses[:MAX_SENSES]


def convert(base, output):
    with open(base + ".index", encoding="utf-8") as index_file:
        index = [line.rstrip("\n").split("\t") for line in index_file]
    try:
        with gzip.open(base + ".dict.dz") as data_file:
            data = data_file.read()
    except FileNotFoundError:
        with open(base + ".dict", "rb") as data_file:
            data = data_file.read()
    seen = set()
    entries = {}  # headword -> (pronunciation, word class, senses), in index order
    for fields in index:
        if len(fields) < 3 or fields[0].startswith("00-database") or fields[0].startswith("00database"):
            continue
        offset, length = decode_number(fields[1]), decode_number(fields[2])
        if (offset, length) in seen:
            continue
        seen.add((offset, length))
        lines = data[offset:offset + length].decode("utf-8", "replace").split("\n")
        headword, pron, pos = parse_heading(lines[0])
        headword = engine_text(headword).strip()
        senses = [engine_text(sense) for sense in senses_of(lines[1:])]
        if not headword or not senses:
            continue
        # Definitions of the same headword become the senses of one entry.
        entry = entries.setdefault(headword, [engine_text(pron), engine_text(pos), []])
        entry[2].extend(sense for sense in senses if sense not in entry[2])
        del entry[2][MAX_SENSES:]
    # A headword of several words becomes a phrase of the entry of its first word, when that
    # entry exists.
    phrases = {}
    for headword in list(entries):
        first = headword.split(" ")[0]
        if first != headword and first in entries and len(phrases.setdefault(first, [])) < MAX_PHRASES:
            phrases[first].append((headword, entries.pop(headword)[2][0]))
    kept = set(sorted(entries, key=lambda word: (len(word), word))[:MAX_ENTRIES])
    entries = {word: entry for word, entry in entries.items() if word in kept}
    with open(output, "w", encoding="ascii") as out:
        out.write("# Converted from %s by tools/freedict/convert_freedict.py\n" % base)
        for headword, (pron, pos, senses) in entries.items():
            out.write("entry %s\n" % headword)
            if pron:
                out.write("pron %s\n" % pron)
            if pos:
                out.write("morf %s\n" % pos)
            for sense in senses:
                out.write("sense\ntrans %s\n" % sense)
            for phrase, translation in phrases.get(headword, []):
                out.write("phrase %s\ntrans %s\n" % (phrase, translation))
            out.write("\n")
    count = len(entries)
    print("%s: %d entries" % (output, count))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    convert(sys.argv[1], sys.argv[2])
