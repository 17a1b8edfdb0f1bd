#!/usr/bin/env python3
"""Counts how well the poems of a rhyme scheme rhyme, and how many lines of a
count of syllables keep it, heard by espeak-ng apart from the program.

    bench/rhymes.py BINARY POETFILE [OPTIONS...]

runs `BINARY POETFILE -N2000 -S1 -W0 OPTIONS...` (give -Raabb, -Rabab, -M8-10
and the like) and prints, for its lines:

- pairs: the pairs of lines the scheme asks to rhyme (each line with the
  first of its letter in its repetition of the scheme);
- rhyme: of them, those whose last words end in the same sounds from their
  last stressed vowel on, are different words, and differ in the sound
  before that vowel (so "more" and "evermore" do not rhyme);
- free: lines of a letter that do not rhyme with its first line, composed
  freely where no line could end right;
- within: with -M, the lines whose syllables keep the count.

Each last word, and each whole line for its syllables, is heard through
libespeak-ng (ctypes) in the voice "en", by the rule the program uses: the
rhyme is the phonemes from the last stressed vowel on, without stress marks
or separators; a syllable is a run of vowels.
"""

import ctypes
import re
import subprocess
import sys

VOWELS = set("aeiouyæɑɒɐɛɜɝəɚɪɨʉɯʊøœɶɔʌɤɵɘɞʏᵻ")
STRESS = ("\u02c8", "\u02cc")
BOUNDARY = ("|", " ", "_")

_espeak = ctypes.CDLL("libespeak-ng.so.1")
_espeak.espeak_Initialize.restype = ctypes.c_int
_espeak.espeak_Initialize(2, 0, None, 0x8000)  # synchronous, no audio; do not exit on error
_espeak.espeak_SetVoiceByName(b"en")
_espeak.espeak_TextToPhonemes.restype = ctypes.c_char_p
_espeak.espeak_TextToPhonemes.argtypes = [ctypes.POINTER(ctypes.c_void_p), ctypes.c_int, ctypes.c_int]
_heard = {}


def hear(text):
    """The IPA phonemes of `text`, "|" between phonemes, as the program asks espeak-ng for them."""
    if text in _heard:
        return _heard[text]
    data = ctypes.create_string_buffer(text.encode("utf-8"))
    pointer = ctypes.c_void_p(ctypes.addressof(data))
    clauses = []
    while pointer.value:
        before = pointer.value
        clause = _espeak.espeak_TextToPhonemes(ctypes.byref(pointer), 1, 0x02 | (ord("|") << 8))
        if pointer.value == before:
            break
        if clause:
            clauses.append(clause.decode("utf-8"))
    _heard[text] = " ".join(clauses)
    return _heard[text]


def nuclei(phonemes):
    """(offset, stressed) of each nucleus: a run of vowels no boundary splits."""
    found = []
    stress = False
    in_nucleus = False
    for at, c in enumerate(phonemes):
        vowel = c in VOWELS
        if vowel and not in_nucleus:
            found.append((at, stress))
            stress = False
        if c in STRESS:
            stress = True
        if vowel:
            in_nucleus = True
        elif c in STRESS or c in BOUNDARY or not (0x2B0 <= ord(c) <= 0x2FF):
            in_nucleus = False
    return found


def rhyme_start(phonemes):
    """Where the rhyme begins: at the last stressed nucleus, else at the last one; None without one."""
    found = nuclei(phonemes)
    if not found:
        return None
    stressed = [at for at, s in found if s]
    return stressed[-1] if stressed else found[-1][0]


def rhyme_of(phonemes):
    start = rhyme_start(phonemes)
    if start is None:
        return ""
    return "".join(c for c in phonemes[start:] if c not in STRESS and c not in BOUNDARY)


def onset_of(phonemes):
    """The consonants before the rhyme in its word ("sl" in "sleeve"), "" where the word begins with it."""
    at = rhyme_start(phonemes)
    if at is None:
        return ""
    onset = ""
    while at > 0:
        at -= 1
        c = phonemes[at]
        if c in STRESS or c == "|":
            continue
        if c in VOWELS or c in BOUNDARY or 0x2B0 <= ord(c) <= 0x2FF:
            break
        onset = c + onset
    return onset


def last_word(line):
    words = re.findall(r"[\w'-]+", line)
    return words[-1] if words else ""


def poems_of(output):
    """The poems of a batch, each a list of its lines, continuations joined."""
    poems = []
    for block in output.split("\n\n\n"):
        lines = []
        for raw in block.split("\n"):
            if not raw.strip():
                continue
            if raw.startswith("    ") and lines:
                lines[-1] += " " + raw.strip()
            else:
                lines.append(raw)
        if lines:
            poems.append(lines)
    return poems


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    binary, poet, options = argv[1], argv[2], argv[3:]
    output = subprocess.run([binary, poet, "-N2000", "-S1", "-W0", *options], capture_output=True, text=True,
                            check=True).stdout
    scheme = next((o[2:] for o in options if o.startswith("-R")), "")
    count = next((o[2:] for o in options if o.startswith("-M")), "")
    pairs = rhymed = lines_total = within = 0
    for poem in poems_of(output):
        lines_total += len(poem)
        if scheme:
            first = {}
            for k, line in enumerate(poem):
                position = k % len(scheme)
                if position == 0:
                    first = {}
                letter = scheme[position]
                if letter == "-":
                    continue
                word = last_word(line)
                if letter not in first:
                    first[letter] = word
                    continue
                pairs += 1
                other = first[letter]
                if (word.lower() != other.lower() and rhyme_of(hear(word)) == rhyme_of(hear(other)) != ""
                        and onset_of(hear(word)) != onset_of(hear(other))):
                    rhymed += 1
        if count:
            least, _, most = count.partition("-")
            least, most = int(least), int(most or least)
            for line in poem:
                syllables = len(nuclei(hear(line.rstrip(",."))))
                within += least <= syllables <= most
    print(f"{poet} {' '.join(options)}: {lines_total} lines")
    if scheme:
        print(f"  pairs {pairs}, rhyme {rhymed} ({100.0 * rhymed / max(pairs, 1):.1f}%), free {pairs - rhymed}")
    if count:
        print(f"  within {count}: {within} of {lines_total} ({100.0 * within / max(lines_total, 1):.1f}%)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
