#!/usr/bin/env python3
"""Counts, in the poems of a vocabulary, the lines that read as machine output.

    bench/fluency.py BINARY POETFILE [OPTIONS...]

runs `BINARY POETFILE -N2000 -S1 -W0 OPTIONS...` (give -F to count fluent
poems) and prints, for its 12 000 lines:

- repeated: lines that read as an earlier line of their poem, the
  exclamation and the capital aside;
- both roles: lines in which one noun's text stands twice ("The lovers
  forgave the lovers");
- clashes: lines whose subject is a pronoun and which hold the object
  pronoun of the same gender after it ("It lay heavy on it", "He passed him";
  a "her" before a noun is taken as a possessive).

The counts are read from the text alone, so they are close, not exact: a
literal "it" of a template counts as a clash.
"""

import re
import subprocess
import sys

CLASHES = {"he": "him", "she": "her", "it": "it", "they": "them", "we": "us"}


def section(text, name):
    """The lines of a section of a poet file, comments and blank lines left out."""
    lines = text.split("\n")
    start, end = lines.index("&" + name), lines.index("&END" + name)
    return [line.rstrip(" \t") for line in lines[start + 1:end] if line.strip() and not line.startswith(";")]


def noun_texts(text):
    """The texts a noun's phrase may be written as: before its "(", each form of it."""
    texts = set()
    for line in section(text, "NOUNS"):
        phrase = line.split("(", 1)[0].strip()
        forms = re.findall(r"\{([^{}]*)\}", phrase)
        if not forms:
            texts.add(phrase.lower())
            continue
        for k in range(2):
            texts.add(re.sub(r"\{([^{}]*)\}", lambda m: m.group(1).split("|")[min(k, m.group(1).count("|"))],
                             phrase).lower())
    return {t for t in texts if len(t) > 1}


# Words that follow "her" as an object, not as a possessive: "She sent her
# home", where "She combed her hair" holds a possessive.
AFTER_OBJECT = set("to home away back up down in on off out across from with into by at for of over through along "
                   "round around again alive awake asleep and like as so too all once never still".split())


def clash(words):
    """Whether a line of these words begins with a pronoun and holds the object
    pronoun of its gender after it."""
    if not words or words[0] not in CLASHES:
        return False
    target = CLASHES[words[0]]
    for k in range(1, len(words)):
        if words[k] == target and (target != "her" or k + 1 == len(words) or words[k + 1] in AFTER_OBJECT):
            return True
    return False


def stands_twice(body, nouns):
    """Whether one noun's text stands twice in the line: each stretch is read as
    the longest noun text it can be, so "the sea" inside "the sea chest" is not
    the sea."""
    padded = " " + body + " "
    found = []
    for noun in nouns:
        while " " + noun + " " in padded:
            found.append(noun)
            padded = padded.replace(" " + noun + " ", " \0 ", 1)
    return len(found) != len(set(found))


def main():
    binary, poet_file, options = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(poet_file, encoding="utf-8", errors="surrogateescape") as f:
        vocabulary = f.read().replace("\r", "")
    exclamations = sorted({e.lower() for e in section(vocabulary, "EXCLAMATIONS")}, key=len, reverse=True)
    nouns = sorted(noun_texts(vocabulary), key=len, reverse=True)
    out = subprocess.run([binary, poet_file, "-N2000", "-S1", "-W0", *options], capture_output=True,
                         check=False).stdout.decode("utf-8", "surrogateescape")
    lines = repeated = both = clashes = 0
    for poem in out.split("\n\n"):
        seen = set()
        for line in poem.split("\n"):
            if not line:
                continue
            lines += 1
            body = line.rstrip(",.").lower()
            for exclamation in exclamations:
                if body.startswith(exclamation + " "):
                    body = body[len(exclamation) + 1:]
                    break
            if body in seen:
                repeated += 1
            seen.add(body)
            if stands_twice(body, nouns):
                both += 1
            if clash(re.findall(r"[a-z']+", body)):
                clashes += 1
    print(f"{poet_file} {' '.join(options)}: {lines} lines, {repeated} repeated, {both} with a noun in both roles, "
          f"{clashes} pronoun clashes")


if __name__ == "__main__":
    main()
