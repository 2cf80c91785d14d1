#!/usr/bin/env python3
"""Writes a random pedigree data file that visits the corners of the language: abbreviated and
mistyped keywords in either case, names that begin other names, values longer than their
fields, commas, comments, blanks, tabs, CR LF line ends, lines longer than 511 bytes, NUL and
other control bytes, and a last line without its line feed.

    random_data.py SEED PATH [NAMES-PATH]

With NAMES-PATH, also writes there one name a line that a `c` option may choose."""
import random
import sys

KEYWORDS = ["CAT", "MALE", "FEMALE", "SHOW", "BREED", "COLOUR", "PREFIX", "REG", "REF", "SIRE",
            "DAM", "SIBLING", "UPDATE", "DOB", "NEW", "MERITS", "WEBSITE", "IMAGE"]
NAMING = {"CAT", "NEW", "UPDATE", "SIRE", "DAM"}


def random_case(rng, text):
    return "".join(c.lower() if rng.random() < 0.5 else c.upper() for c in text)


def make_names(rng):
    names = ["Tom", "Tommy", "tom_cat", "Sue", "Fred", "Freddie", "Fred Bloggs", "Unknown", "U",
             "Unknown Sire", "unknown_dam", "Kit", "Kitty", "K", "Mia"]
    for _ in range(rng.randrange(5, 30)):
        length = rng.choice([1, 2, 3, 5, 8, 12])
        names.append("".join(rng.choice("aAbB_ cT") for _ in range(length)))
    for _ in range(3):
        names.append("L" * rng.randrange(120, 135) + rng.choice(["", "x", "yy"]))
    return names


def value_text(rng, length):
    alphabet = "abcXYZ 0123456789_-./\t@?#|"
    if rng.random() < 0.05:
        alphabet += "\x80\xe9\xff\x0c"
    return "".join(rng.choice(alphabet) for _ in range(length))


def keyword_word(rng):
    keyword = rng.choice(KEYWORDS)
    roll = rng.random()
    if roll < 0.08:
        word = rng.choice(["CATS", "X", "FROG", "CAT_Tom", "sibling2", "REGS", "DOBB"])
    elif roll < 0.5:
        word = keyword
    else:
        word = keyword[: rng.randrange(1, len(keyword) + 1)]
    return keyword, random_case(rng, word)


def statement(rng, names):
    keyword, word = keyword_word(rng)
    lead = rng.choice(["", "", " ", "\t", "  "])
    gap = rng.choice([" ", " ", "  ", "\t", " \t "])
    roll = rng.random()
    if roll < 0.06:
        return lead + word  # no value
    if roll < 0.09:
        return lead + word + gap  # an empty value
    if keyword in NAMING or rng.random() < 0.05:
        name = rng.choice(names)
        if rng.random() < 0.3:
            name = name[: rng.randrange(0, len(name) + 1)]
        if rng.random() < 0.2:
            name = random_case(rng, name.replace(" ", "_"))
        value = name + rng.choice(["", "", "", " ", "x"])
    elif keyword == "MERITS":
        value = rng.choice(["+12", "-3", "12abc", "none", "2147483648", "-99999999999999999999",
                            str(rng.randrange(-1000, 1000)), ""])
    elif keyword == "BREED":
        value = rng.choice(["27", "27a", "27b Burmese", "2", "7", "72", "28", "27j x", ""]) + (
            value_text(rng, rng.randrange(0, 40)) if rng.random() < 0.3 else "")
    else:
        value = value_text(rng, rng.choice([0, 1, 5, 18, 19, 20, 23, 24, 29, 30, 60, 127, 128,
                                            140]))
    return lead + word + gap + value


def line(rng, names):
    roll = rng.random()
    if roll < 0.04:
        return ""
    if roll < 0.08:
        return rng.choice(["", "  ", "\t"]) + ";" + value_text(rng, rng.randrange(0, 30))
    if roll < 0.10:
        return ";" + "c" * rng.randrange(500, 700)  # a comment longer than a piece
    if roll < 0.12:
        return " " * rng.randrange(0, 3) + random_case(rng, "CAT ") + "N" * rng.randrange(
            480, 560) + rng.choice(["", ",MALE", ", SHOW"])
    if roll < 0.13:
        return "\x0c" + statement(rng, names)
    if roll < 0.14:
        return statement(rng, names) + "\x00" + statement(rng, names)
    parts = [statement(rng, names) for _ in range(rng.choice([1, 1, 1, 2, 3, 4]))]
    if rng.random() < 0.15:
        parts.append(rng.choice(["SHOW", "s", " sHoW"]))
    text = rng.choice([",", ", ", " ,", ",,", ", ,"]).join(parts)
    if rng.random() < 0.1:
        text += ","
    if rng.random() < 0.1:
        text += rng.choice([" ; note", ";", "\t;x"])
    if rng.random() < 0.1:
        text += rng.choice([" ", "\t", " \t "])
    return text


def main():
    seed, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(seed)
    names = make_names(rng)
    lines = []
    for _ in range(rng.randrange(1, 400)):
        lines.append(line(rng, names))
        if rng.random() < 0.08:
            lines.append(random_case(rng, "show"))
    ends = [rng.choice(["\n", "\n", "\n", "\r\n"]) for _ in lines]
    ends[-1] = rng.choice(["\n", "", "\r", "\r\n"])
    data = "".join(text + end for text, end in zip(lines, ends))
    with open(path, "wb") as out:
        out.write(data.encode("latin-1"))
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w", encoding="latin-1") as out:
            for name in rng.sample(names, 4):
                out.write(name.replace(" ", "_") + "\n")


main()
