#!/usr/bin/env python3
"""Writes the pseudo-locale's string table (qps-ploc, 0x0501) from the English texts of
Strings.rc: every letter accented, brackets at both ends and at least 40 % longer, so that a
window that cuts a longer translation, or shows a text that is not from the table, shows it at
once. For the tests only: the release does not hold it. Usage: Pseudo.py Strings.rc OUT.rc
[GROWTH SUBLANGUAGE]: another growth under another sublanguage of the pseudo-locale's number
makes a table for the tests of layouts that must grow further still."""
import math
import re
import sys

ACCENTED = dict(zip("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                    "åƀçðéƒĝĥîĵķļɱñöþǫŕšţûṽŵẋýžÅƁÇÐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))
# The product's name and web address are the same in every language.
KEPT = {1, 12}
GROWTH = 1.4
FILLER = "ļöŕéɱ îþšûɱ ðöļöŕ šîţ åɱéţ "


def pseudo(text, growth):
    """text as the resource script spells it; escapes and the access key's letter stay, so that
    the key still works."""
    out, visible, at = [], 0, 0
    while at < len(text):
        c = text[at]
        if c == "\\" or (c == '"' and text[at + 1:at + 2] == '"') or (c == "&" and text[at + 1:at + 2] == "&"):
            out.append(text[at:at + 2])
            visible += 1
            at += 2
            continue
        if c == "&" and at + 1 < len(text):
            out.append(text[at:at + 2])
            visible += 1
            at += 2
            continue
        out.append(ACCENTED.get(c, c))
        visible += 1
        at += 1
    # The brackets and the space before the padding count towards the longer length; the padding
    # is words of common letters, as wide as a translation's would be.
    padding = max(1, math.ceil(visible * growth) - visible - 3)
    filler = (FILLER * (padding // len(FILLER) + 1))[:padding]
    # A space before the bracket would let a line break leave the bracket alone.
    if filler.endswith(" "):
        filler = filler[:-1] + "ļ"
    return "[" + "".join(out) + " " + filler + "]"


def main(source, target, growth=GROWTH, sublanguage=1):
    english = False
    texts = []
    for line in open(source, encoding="utf-8"):
        language = re.match(r"\s*LANGUAGE\s+(\S+)\s*,\s*(\S+)", line)
        if language:
            english = (int(language.group(1), 0), int(language.group(2), 0)) == (0x09, 0x01)
            continue
        entry = re.match(r'\s*(\d+)\s*,\s*"(.*)"\s*$', line)
        if english and entry:
            number, text = int(entry.group(1)), entry.group(2)
            texts.append((number, text if number in KEPT else pseudo(text, growth)))
    with open(target, "w", encoding="utf-8") as out:
        out.write("// Made by resources/Pseudo.py from the English texts; not to be edited.\n")
        out.write(f"#pragma code_page(65001)\n\nLANGUAGE 0x101, {sublanguage:#04x}\nSTRINGTABLE\nBEGIN\n")
        for number, text in texts:
            out.write(f'    {number}, "{text}"\n')
        out.write("END\n")


if __name__ == "__main__":
    if len(sys.argv) > 3:
        main(sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4], 0))
    else:
        main(sys.argv[1], sys.argv[2])
