#!/usr/bin/env python3
"""Converts a dictd-format FreeDict dictionary into the sample dictionary source format
(tools/sampledict/FORMAT.md), so that pdk_sampledict builds it like the sample dictionaries.

    convert_freedict.py DICTD_BASE OUTPUT_PREFIX PARTS

DICTD_BASE is the path without extension of the ".index" and ".dict.dz" (or ".dict") files,
e.g. /usr/share/dictd/freedict-eng-deu. The dictionary is written as PARTS source files,
OUTPUT_PREFIX1.dict to OUTPUT_PREFIX<PARTS>.dict. Texts are written as engine text: ASCII,
letters with a diacritic as the engine's accent escapes, everything else as "\\u" escapes. The
grammar labels of translation lines ("<v, intr>") become label spans ("{cv, intr}"), which the
views show as labels and which a translation's words do not take in; pronunciations (IPA in
the source) are written in the program's phonetic keys.

Everything comes through: every headword of the source is an entry of its own (phrases too),
the definitions of one headword are the senses of its entry, and no text is cut. A definition's
first lines are its translations, its quoted lines examples (source and translation), and its
"Synonym", "see" and "Note" lines the entry's synonyms, cross-references and notes. A heading is
"headword /pronunciation/ (remark) <labels>"; a headword may itself hold slashes ("and / or"),
so only the slashed part right before the remark and the labels (or the end) is the
pronunciation. The bracketed notes of a translation line ("[ugs., fig.]") become note spans
("{nugs., fig.}") like the labels, and each target of a "see" line becomes a link span
("{rhouse}") that the view writes as a link to that headword (a target with a comma or a
semicolon, or beginning with a double quote, as a quoted target name and the link's text,
"{Ldo, be}do, be{E}").

How the data is split, and why: an "LD" word index addresses its trie cells with 21 bits (about
two million cells), and the word index of a whole FreeDict direction needs more (some 2.4 million
distinct key beginnings for English-German, 2.8 million for German-English). So one direction
is written as several dictionaries, each a contiguous range of headwords in alphabetical order,
cut where the number of key beginnings is balanced. The whole FreeDict takes two parts (some 1.2
and 1.4 million beginnings a part, the full-text word indexes within reach as well): every part
more is one index walk more for each word a lookup searches. The index builder refuses an index
whose cells it cannot address, so a dictionary grown past two parts' reach fails its build
rather than being written wrong; the build then asks for three. They become slots of the same direction of
one set (the set finds every file of its language pair), and a lookup searches every slot, so
the user sees one dictionary. Both directions are cut into the same number of parts: part k of
one direction takes its other-direction full-text occurrences from part k of the other, so the
parts together still cover every occurrence.
"""

import gzip
import re
import sys
import unicodedata

BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

# Combining marks and the engine's accent characters for them.
ACCENTS = {
    "\u0300": "`", "\u0301": "'", "\u0302": "^", "\u0303": "~", "\u0308": ":",
    "\u0304": "-", "\u0307": ".", "\u030b": '"', "\u030a": "+", "\u0327": ",", "\u0328": "_",
}
SPECIAL = {"\u00df": "\\@s"}
# Characters that the engine keeps as special signs (a backslash, "s" and a letter), which the
# views pass on as marks rather than characters: written in plain text instead, except in
# headwords and link targets, which keep the source's characters so that a headword typed as it
# stands in the source (and a link naming it) finds its entry.
SPELLED = {
    "\u2026": "...", "\u201e": '"', "\u201c": '"', "\u201d": '"', "\u201a": "'",
    "\u2018": "'", "\u2019": "'", "\u2013": "-", "\u2014": "-", "\u2022": "-",
    "\u2039": "<", "\u203a": ">", "\u2030": "o/oo",
}
# Characters of the source format: "{" and "}" are the codes 2 and 5 there, and "|" separates
# the two texts of an example.
ESCAPED = {"{": "\\u007B", "}": "\\u007D", "\\": "\\u005C"}
RELATIONS = (("Synonyms:", "syns1"), ("Synonym:", "syns1"), ("see:", "link1"))
NOTES = ("Notes:", "Note:")
OTHER_NOTES = ("Antonyms:", "Antonym:")  # kept whole, prefix and all
# A grammar label of a translation line ("<fem>", "<v, intr>") and a bracketed note ("[ugs.]",
# "[von jdm./etw.]"): label spans ("{c...}") and note spans ("{n...}"), whose commas do not cut
# the line's list of translations.
TRANSLATION_SPANS = re.compile(r"<(\w[^<>{}|]*)>|\[([^\[\]<>{}|]+)\]")
# A heading's pronunciation: "/.../" (no blank behind the first slash) followed by nothing but a
# remark in parentheses or the labels.
PRONUNCIATION = re.compile(r" /([^/\s][^/]*)/(?=\s*$|\s+[(<])")
# The targets of a "see" line: "{a}, {b, c}".
REFERENCE = re.compile(r"\{([^{}]*)\}")

# The pronunciation field holds the program's phonetic keys, not IPA: small ASCII letters stand
# for themselves, a capital or a stress or length mark for one IPA character, and "\\p" with two
# letters for a further one. Every IPA character of the FreeDict pronunciations has its key
# here; a sound without a key of its own takes its nearest letter (the flap and the approximant
# r as "r", the lateral fricative as "l", palatalisation as "j"). Characters not here and not
# ASCII are written as their base letter (a combining mark without a key is dropped).
PHONETIC_KEYS = {
    "\u02c8": "'", "\u02cc": ",", "\u02d0": ":", "\u0251": "A", "\u02a7": "C", "\u00f0": "D",
    "\u0259": "E", "\u025c": "F", "\u00e6": "H", "\u026a": "I", "\u014b": "N", "\u0254": "O",
    "\u0252": "Q", "\u0283": "S", "\u03b8": "T", "\u028a": "U", "\u028c": "V", "\u0292": "Z",
    "\u02a4": "dZ", "\u025b": "\\pel", "\u03b5": "\\pel", "\u0153": "\\pou", "\u03b2": "\\pBe",
    "\u00e7": "\\pch", "\u0263": "\\pvh", "\u0265": "\\phi", "\u0272": "\\pnh", "\u00f8": "\\poh",
    "\u0280": "\\pRc", "\u03c7": "\\pxc", "\u0278": "\\por", "\u028e": "\\pye", "\u025a": "\\pek",
    "\u0250": "\\paj", "\u0294": "\\pXs", "\u00e4": "\\pae", "\u00f6": "\\poe", "\u00fc": "\\pud",
    "\u0261": "g", "\u0279": "r", "\u027e": "r", "\u0281": "r", "\u026c": "l", "\u026b": "l",
    "\u02b2": "j", "\u028f": "y", "\u00df": "s", "\u00e3": "\\pag", "\u1ebd": "\\pew",
    "\u0129": "\\piv", "\u00f5": "\\pog", "\u0169": "\\puv",
}
# Nasal vowels without a character of their own (the vowel and the combining tilde).
NASAL_MARK = "\u0303"
NASAL_KEYS = {"\u0251": "\\pav", "\u0254": "\\pcv", "\u0259": "\\pev", "\u025b": "\\pex",
              "\u0153": "\\pov", "\u0252": "\\paw"}


def decode_number(text):
    value = 0
    for ch in text:
        value = value * 64 + BASE64.index(ch)
    return value


def engine_chars(text, spelled=True):
    out = []
    for ch in text:
        if ch in ESCAPED:
            out.append(ESCAPED[ch])
        elif spelled and ch in SPELLED:
            out.append(SPELLED[ch])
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
    return "".join(out)


def engine_text(text, spelled=True):
    return engine_chars(text, spelled).strip()


def span(letter, text, spelled=True):
    """An embedded code: "{", the letter, the text, "}" (a "." behind the letter would be read
    as the code's optional dot, so a text that begins with one gets one more)."""
    text = engine_text(text, spelled)
    return "{" + letter + ("." if text.startswith(".") else "") + text + "}"


def translation_text(text):
    """A translation line as engine text, its grammar labels ("<v, intr>") as label spans
    ("{cv, intr}") and its bracketed notes ("[ugs., fig.]") as note spans ("{nugs., fig.}"):
    the commas inside them do not cut the line's list of translations."""
    out = []
    at = 0
    for found in TRANSLATION_SPANS.finditer(text):
        out.append(engine_chars(text[at:found.start()]))
        if found.group(1) is not None:
            out.append(span("c", found.group(1)))
        else:
            out.append(span("n", found.group(2)))
        at = found.end()
    out.append(engine_chars(text[at:]))
    return "".join(out).strip()


def link_span(target):
    """A link to the headword `target`: "{rhouse}". A link names its target in the tag of the
    entry mark-up, whose unquoted values end at "," and ";" and whose values beginning with a
    double quote are quoted; a target holding "," or ";" or beginning with a double quote is
    written as a target name and the link's text ("{Ldo, be}do, be{E}"), whose template quotes
    the name. Inside the quotes a double quote of the target is written twice
    ("{L""yes"", he said}"yes", he said{E}"). So is a target holding a character that the
    engine keeps as a special sign: the name keeps it, the text spells it
    ("{Lso \\u2026}so ...{E}")."""
    # The source's characters: in engine text an accent escape may hold a comma or a quote.
    if (not any(ch in target for ch in ",;") and not target.startswith('"')
            and not any(ch in SPELLED for ch in target)):
        return span("r", target, False)
    return span("L", target.replace('"', '""'), False) + engine_text(target) + "{E}"


def links_text(targets):
    """The targets of a cross-reference as links: "{rhouse}, {rhome}"."""
    return ", ".join(link_span(target.strip()) for target in targets
                     if engine_text(target, False))


def phonetic_text(text):
    """An IPA pronunciation in the program's phonetic keys (see PHONETIC_KEYS)."""
    out = []
    chars = unicodedata.normalize("NFC", text)
    at = 0
    while at < len(chars):
        ch = chars[at]
        at += 1
        if at < len(chars) and chars[at] == NASAL_MARK and ch in NASAL_KEYS:
            out.append(NASAL_KEYS[ch])
            at += 1
        elif ch in PHONETIC_KEYS:
            out.append(PHONETIC_KEYS[ch])
        elif ord(ch) < 0x80:
            out.append(engine_chars(ch))
        else:
            base = unicodedata.normalize("NFD", ch)[0]
            if base in PHONETIC_KEYS or ord(base) < 0x80 and base.isalpha():
                out.append(PHONETIC_KEYS.get(base, base))
    return "".join(out).strip()


def parse_heading(line):
    """headword [/pronunciation/] [(remark)] [<labels>]"""
    found = PRONUNCIATION.search(line)
    if not found or found.group(1).endswith(" "):
        return line.strip(), ""
    return line[:found.start()].strip(), found.group(1).strip()


def references(text):
    """"{a}, {b}" as "a, b"."""
    return text.replace("{", "").replace("}", "").strip()


class Entry:
    def __init__(self, pron):
        self.pron = pron
        self.senses = []  # (translation, [(field, value), ...])


def parse_definition(lines):
    """The senses of one definition block (the lines after its heading)."""
    senses = []
    for raw in lines:
        text = raw.strip()
        if not text:
            continue
        indent = len(raw) - len(raw.lstrip())
        relation = next((field for prefix, field in RELATIONS if text.startswith(prefix)), None)
        if relation:
            value = text.split(":", 1)[1]
            if relation == "link1":
                value = tuple(REFERENCE.findall(value)) or (references(value),)
                value = value if any(target.strip() for target in value) else ()
            else:
                value = references(value)
            if value:
                if not senses:
                    senses.append(["", []])
                senses[-1][1].append((relation, value))
            continue
        if text.startswith(OTHER_NOTES) and indent > 0:
            if not senses:
                senses.append(["", []])
            senses[-1][1].append(("note1", references(text)))
            continue
        if text.startswith(NOTES) and indent > 0:
            value = text.split(":", 1)[1].strip()
            if value:
                if not senses:
                    senses.append(["", []])
                senses[-1][1].append(("note1", value))
            continue
        if text.startswith('"') and indent >= 4 and senses:
            source, dash, target = text.partition('"  - ')
            if dash:
                senses[-1][1].append(("samp2", (source.lstrip('"'), target)))
            else:
                senses[-1][1].append(("samp1", text))
            continue
        if indent >= 4 and senses:
            senses[-1][1].append(("note1", text))
            continue
        # A translation line; a line indented by one or two blanks continues the one before.
        number, dot, rest = text.partition(". ")
        if dot and number.isdigit() and rest and indent == 0:
            text = rest
        if indent > 0 and senses and senses[-1][0]:
            senses[-1][0] += " " + text
        else:
            senses.append([text, []])
    return senses


def read_entries(base):
    index = []
    with open(base + ".index", encoding="utf-8") as index_file:
        for line in index_file:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 3 and not fields[0].startswith(("00-database", "00database")):
                index.append((decode_number(fields[1]), decode_number(fields[2])))
    try:
        with gzip.open(base + ".dict.dz") as data_file:
            data = data_file.read()
    except FileNotFoundError:
        with open(base + ".dict", "rb") as data_file:
            data = data_file.read()
    seen = set()
    entries = {}  # headword (source text) -> Entry, in the order of first appearance
    for offset, length in index:
        if (offset, length) in seen:
            continue
        seen.add((offset, length))
        lines = data[offset:offset + length].decode("utf-8", "replace").split("\n")
        headword, pron = parse_heading(lines[0])
        if not headword or not engine_text(headword, False):
            continue
        entry = entries.setdefault(headword, Entry(pron))
        for translation, extras in parse_definition(lines[1:]):
            if (translation, extras) not in entry.senses:
                entry.senses.append((translation, extras))
        if not entry.pron:
            entry.pron = pron
    return entries


def split(entries, parts):
    """The headwords in alphabetical order, cut into `parts` runs of about the same number of
    distinct key beginnings."""
    words = sorted(entries, key=lambda word: (word.casefold(), word))
    weights = []
    previous = ""
    for word in words:
        key = word.casefold()
        shared = 0
        while shared < min(len(key), len(previous)) and key[shared] == previous[shared]:
            shared += 1
        weights.append(len(key) - shared + 1)  # new beginnings and the terminal
        previous = key
    total = sum(weights)
    runs = [[] for _ in range(parts)]
    running = 0
    for word, weight in zip(words, weights):
        part = min(parts - 1, running * parts // max(total, 1))
        runs[part].append(word)
        running += weight
    return runs


def write_part(path, base, words, entries):
    with open(path, "w", encoding="ascii") as out:
        out.write("# Converted from %s by tools/freedict/convert_freedict.py\n" % base)
        for headword in words:
            entry = entries[headword]
            out.write("entry %s\n" % engine_text(headword, False))
            if entry.pron:
                out.write("pron %s\n" % phonetic_text(entry.pron))
            for translation, extras in entry.senses:
                out.write("sense\n")
                if translation:
                    out.write("trans %s\n" % translation_text(translation))
                for field, value in extras:
                    if field == "link1":
                        if links_text(value):
                            out.write("link1 %s\n" % links_text(value))
                    elif field == "samp2":
                        out.write("samp2 %s | %s\n" % (engine_text(value[0].replace("|", "/")),
                                                       engine_text(value[1].replace("|", "/"))))
                    else:
                        out.write("%s %s\n" % (field, engine_text(value)))
            out.write("\n")


def convert(base, prefix, parts):
    entries = read_entries(base)
    runs = split(entries, parts)
    for number, words in enumerate(runs, 1):
        path = "%s%d.dict" % (prefix, number)
        write_part(path, base, words, entries)
        print("%s: %d entries" % (path, len(words)))


if __name__ == "__main__":
    if len(sys.argv) != 4 or not sys.argv[3].isdigit() or int(sys.argv[3]) < 1:
        sys.exit(__doc__)
    convert(sys.argv[1], sys.argv[2], int(sys.argv[3]))
