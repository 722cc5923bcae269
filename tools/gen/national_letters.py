#!/usr/bin/env python3
"""Writes framework/system/NationalLetters.inc: the national character tables of the single-byte
code pages 1250 (Central European), 1251 (Cyrillic), 1257 (Baltic), 1253 (Greek) and 1252
(Western) that GetCodePageLetters returns.

A table is a byte string of three sections of equal length, each ended by "|". Section 1 holds
the code page's characters above 127 that the program knows; section 2 at the same position a key
letter or digit; section 3 a class or mark code. They are made from the code page tables
(tools/gen/data/cp125N.txt) and the Unicode data:

- Section 1: first the letters of 0xC0-0xFF that the code page shares with ISO 8859-1 at the same
  byte, then its other letters, then its symbols except the hand-kept exclusions below, each group
  in byte order.
- Key: a Latin letter's base letter (its decomposition, or the letter its name is made from:
  "L WITH STROKE" is L); Greek letters the Latin key they sit on in the Greek keyboard layout;
  Cyrillic letters a transliteration letter, or a digit where the Latin letters are used up; a
  symbol the first letter or digit of its compatibility form, else "0".
- Mark: for Latin letters the diacritic ("'" acute, "`" grave, "^" circumflex, ":" diaeresis, ","
  cedilla, "*" caron, "@" ring, "~" tilde, "_" macron, "." dot above, "+" ogonek, "-" stroke),
  "d" for further letters (those without one of these marks), "g" Greek, "c" Cyrillic, "s"
  symbols.

Run from the source root:  python3 tools/gen/national_letters.py
"""

import pathlib
import unicodedata

# Code page, the id GetCodePageLetters knows it by, the section length, and the symbols left out.
TABLES = [
    (1250, "CentralEuropean", 112, "\u201a\u201e\u2020\u2021\u2030\u2039\u203a\u2022\u00a6"),
    (1251, "Cyrillic", 123, "\u2039\u203a"),
    (1257, "Baltic", 100,
     "\u201a\u201e\u2020\u2021\u2030\u2039\u203a\u2022\u00a6\u00bc\u00bd\u00be\u00b9\u00b2"),
    (1253, "Greek", 104, "\u201a\u201e\u2020\u2021\u2030"),
    (1252, "Western", 111, "\u201a\u201e\u2020\u2021\u2030\u2039\u203a\u2022\u00a6\u00a1"),
]

MARKS = {
    "\u0301": "'", "\u0300": "`", "\u0302": "^", "\u0308": ":", "\u0327": ",", "\u030c": "*",
    "\u030a": "@", "\u0303": "~", "\u0304": "_", "\u0307": ".", "\u0328": "+",
}
NAME_MARKS = {"STROKE": "-"}

def pairs(letters, keys):
    if len(letters) != len(keys):
        raise SystemExit("a key table and its letters differ in length")
    return dict(zip(letters, keys))


GREEK_KEYS = pairs("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "ABGDEZHUIKLMNJOPRSTYFXCV")
GREEK_KEYS["ς"] = "W"
CYRILLIC_KEYS = pairs(
    "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ",
    "ABVGDEJZIYKLMNOPRSTUFHC4WQ67839XEDGESIIJLNCKUDG")


def code_page(number):
    table = {}
    path = pathlib.Path(f"tools/gen/data/cp{number}.txt")
    for line in path.read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        byte, code, state = line.split()
        if state == "defined":
            table[int(byte, 16)] = chr(int(code, 16))
    return table


def base_and_mark(ch):
    decomposed = unicodedata.normalize("NFD", ch)
    if len(decomposed) > 1 and decomposed[0].isascii():
        return decomposed[0], MARKS.get(decomposed[1], "d")
    name = unicodedata.name(ch, "")
    if " WITH " in name and name.startswith("LATIN "):
        letter, mark = name.split(" WITH ", 1)
        key = letter.split()[-1]
        key = key if "CAPITAL" in letter else key.lower()
        return key, NAME_MARKS.get(mark, "d")
    folded = unicodedata.normalize("NFKD", ch)
    if folded and folded[0].isascii() and folded[0].isalnum():
        return folded[0], "d"
    special = {"ß": "s", "Æ": "A", "æ": "a", "Œ": "O", "œ": "o", "Þ": "T", "þ": "t", "Ð": "D",
               "ð": "d", "µ": "m", "ƒ": "f", "ĸ": "k"}
    return special.get(ch, "0"), "d"


def entry(ch):
    category = unicodedata.category(ch)
    name = unicodedata.name(ch, "")
    if name.startswith("GREEK"):
        plain = unicodedata.normalize("NFD", ch)[0]
        key = GREEK_KEYS.get(plain.upper(), "0")
        return (key if plain.isupper() else key.lower()), "g"
    if name.startswith("CYRILLIC"):
        key = CYRILLIC_KEYS.get(ch.upper(), "0")
        return (key if ch.isupper() else key.lower()), "c"
    if category.startswith("L") and category != "Lm":
        return base_and_mark(ch)
    folded = unicodedata.normalize("NFKD", ch)
    key = next((c for c in folded if c.isascii() and c.isalnum()), "0")
    return key, "s"


def build(number, length, excluded):
    table = code_page(number)
    latin1 = {byte: bytes([byte]).decode("latin-1") for byte in range(0xC0, 0x100)}

    def is_letter(ch):
        return unicodedata.category(ch).startswith("L")

    letters = [b for b in range(0x80, 0x100) if b in table and is_letter(table[b])]
    shared = [b for b in letters if b >= 0xC0 and table[b] == latin1[b]]
    others = [b for b in letters if b not in shared]
    symbols = [b for b in range(0x80, 0x100) if b in table and not is_letter(table[b])
               and unicodedata.category(table[b])[0] in "SPN" and table[b] not in excluded]
    order = shared + others + symbols
    if len(order) != length:
        raise SystemExit(f"cp{number}: {len(order)} characters, expected {length}")
    keys, marks = zip(*(entry(table[b]) for b in order))
    for text in keys + marks:
        if len(text) != 1 or not text.isascii() or text == "|":
            raise SystemExit(f"cp{number}: bad key or mark {text!r}")
    return bytes(order) + b"|" + "".join(keys).encode() + b"|" + "".join(marks).encode() + b"|"


def c_string(data):
    # A hex escape is closed by a string break when a hex digit follows it.
    text = ""
    previous_escape = False
    for b in data:
        ch = chr(b)
        if 0x20 <= b < 0x7F and ch not in "\\\"?":
            if previous_escape and ch in "0123456789abcdefABCDEF":
                text += "\" \""
            text += ch
            previous_escape = False
        else:
            text += f"\\x{b:02X}"
            previous_escape = True
    return text


def main():
    lines = [
        "// Generated by tools/gen/national_letters.py; do not edit.",
        "// The national character tables of the single-byte code pages: three sections of one",
        "// length, each ended by '|': the characters, their key letters, their mark codes.",
        "",
    ]
    for number, name, length, excluded in TABLES:
        data = build(number, length, excluded)
        if number == 1250 and data[:4] != bytes([0xC1, 0xC2, 0xC4, 0xC7]):
            raise SystemExit("cp1250: the table must begin with Á Â Ä Ç")
        lines.append(f"// cp{number}: {length} characters.")
        lines.append(f"constexpr char kNationalLetters{name}[] =")
        for start in range(0, len(data), 24):
            lines.append(f"    \"{c_string(data[start:start + 24])}\"")
        lines[-1] += ";"
        lines.append("")
    pathlib.Path("framework/system/NationalLetters.inc").write_text("\n".join(lines))


if __name__ == "__main__":
    main()
