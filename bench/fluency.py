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
  a "her" before a noun is taken as a possessive);

and, from each line read back as its verb and its two roles (a pronoun stands
for what the same role was on the line before):

- one entry: one noun or quality in both roles;
- one gender: a subject and an object pronoun of one gender;
- said again: the verb, subject and object of an earlier line, in pronouns
  or phrases ("they painted the school blue" and "they painted it blue");
- swapped: an earlier line's verb with its roles swapped;
- echoes: the verb and object of the line before, with a new subject;
- possessives: a quality's phrase whose possessive shares its gender with a
  pronoun of the other role ("They carried their bones");
- inside: one role's phrase inside the other's ("the girl with the red
  scarf kept the red scarf");
- particles: a pronoun object after a particle where a phrase would stand
- exclaimed again: a line that begins with an exclamation an earlier line of
  its poem began with;
- other's gender: an object pronoun of the gender of the line before's
  subject, which a reader could take for that one ("The shepherd met the
  priest, / The snow found him");
  ("They carried off it", "we put out it by the door"), at the line's end or
  before a preposition or "and";
- one speaker: i and we in the two roles ("I wait for us");
- verbs twice: lines whose verb an earlier line of the poem used (a reading
  aid, not a fault: a long poem must use its verbs again);
- unread: lines no verb of the vocabulary could be read back from.

An option --show=NAME (a count's name, as "said again") prints each poem that
adds to that count.

The counts are read from the text alone, so they are close, not exact: a
literal "it" of a template counts as a clash, and a line two verbs could
write is read as the first of them.
"""

import re
import subprocess
import sys

CLASHES = {"he": "him", "she": "her", "it": "it", "they": "them", "we": "us"}
SUBJECT_PRONOUNS = {"he": "he", "she": "she", "it": "it", "they": "they", "i": "i", "we": "we"}
OBJECT_PRONOUNS = {"him": "he", "her": "she", "it": "it", "them": "they", "me": "i", "us": "we"}
POSSESSIVES = {"his": "he", "her": "she", "its": "it", "their": "they", "my": "i", "our": "we"}
REFLEXIVES = "himself herself itself themselves myself ourselves".split()
# Particles that take no object of their own, so that one directly after the
# verb and before a pronoun object is out of place ("They carried off it",
# "we put out it"); and those that may stand as prepositions too ("echoed off
# it", "climbed up it"), counted only after a verb that takes the particle
# and an object (by the start of its word: "carr" for carry and carried).
PARTICLES = set("out away back".split())
PREPOSITION_PARTICLES = set("off up down over in".split())
PARTICLE_VERBS = ("carr", "cut", "held", "hold", "lit", "light", "put", "set", "gave", "give", "took", "take", "pick",
                  "turn", "brought", "bring", "sent", "send", "threw", "throw", "shut", "switch", "call", "woke",
                  "wake", "knock", "tore", "tear", "wipe", "wash", "blew", "blow", "fill", "pull", "push", "hand")
PREPOSITIONS = set("to from with into by at for of on in over through along across under behind beside near "
                   "past round around before after against among between beyond towards toward upon".split())


def section(text, name):
    """The lines of a section of a poet file, comments and blank lines left out."""
    lines = text.split("\n")
    start, end = lines.index("&" + name), lines.index("&END" + name)
    return [line.rstrip(" \t") for line in lines[start + 1:end] if line.strip() and not line.startswith(";")]


def forms(phrase):
    """The texts a phrase with form groups is written as, one for each form."""
    groups = re.findall(r"\{([^{}]*)\}", phrase)
    if not groups:
        return [phrase]
    most = max(g.count("|") + 1 for g in groups)
    return [re.sub(r"\{([^{}]*)\}", lambda m: m.group(1).split("|")[min(k, m.group(1).count("|"))], phrase)
            for k in range(most)]


def entries(lines):
    """(text, gender) of each noun or quality line: its text before "(" and its marker."""
    found = []
    for line in lines:
        if "(" not in line or line.startswith("/"):
            continue
        text, rest = line.split("(", 1)
        found.append((text.strip().lower(), rest.split(")", 1)[0].strip().lower()))
    return found


def noun_texts(text):
    """The texts a noun's phrase may be written as: before its "(", each form of it."""
    texts = set()
    for phrase, _ in entries(section(text, "NOUNS")):
        texts.update(forms(phrase))
    return {t for t in texts if len(t) > 1}


def template_pattern(template):
    """A regular expression that reads a line of the template back: the
    subject and object as groups, the form groups as their forms. A template
    with a pronoun object's own place ("{*obj}") reads either way."""
    if "*sub" not in template:
        template = "*sub " + template
    if "*obj" not in template.replace("{*obj}", ""):
        template = template + " *obj"
    variants = [template]
    if "{*obj}" in template:
        variants = [re.sub(r" ?\*obj(?!\})", "", template, count=1).replace("{*obj}", "*obj"),
                    re.sub(r" ?\{\*obj\}", "", template)]
    patterns = []
    for variant in variants:
        pieces, seen = [], set()
        for token in re.split(r"(\*psub|\*pobj|\*ref|\*sub|\*obj|\{[^{}]*\})", variant.lower()):
            if token in ("*sub", "*obj"):
                name = token[1:]
                pieces.append(f"(?P={name})" if name in seen else f"(?P<{name}>.+?)")
                seen.add(name)
            elif token in ("*psub", "*pobj"):
                pieces.append("(?:" + "|".join(POSSESSIVES) + ")")
            elif token == "*ref":
                pieces.append("(?:" + "|".join(REFLEXIVES) + ")")
            elif token.startswith("{") and token.endswith("}"):
                pieces.append("(?:" + "|".join(re.escape(f) for f in token[1:-1].split("|")) + ")")
            else:
                pieces.append(re.escape(token))
        verb_particle = re.search(r"\*sub (\S+) (\S+) \*obj(?:\s+(\S+))?", variant.lower())
        particle = False
        if verb_particle is not None:
            verb_word, word, after = verb_particle.groups()
            particle = ((word in PARTICLES or (word in PREPOSITION_PARTICLES and verb_word.startswith(PARTICLE_VERBS)))
                        and (after is None or after in PREPOSITIONS or after == "and"))
        literal = max(re.split(r"\*psub|\*pobj|\*ref|\*sub|\*obj|\{[^{}]*\}", variant.lower()), key=len).strip()
        patterns.append((re.compile("".join(pieces)), literal, particle))
    return patterns


class Vocabulary:
    """What the counts need of a poet file: its exclamations, its nouns and
    qualities by text, and its verbs as patterns."""

    def __init__(self, text):
        self.exclamations = sorted({e.lower() for e in section(text, "EXCLAMATIONS")}, key=len, reverse=True)
        self.nouns = sorted(noun_texts(text), key=len, reverse=True)
        # Each form of a noun or quality, with the entry's text as written
        # (one name for all its forms) and its gender.
        self.noun_gender, self.quality_gender = {}, {}
        for name, table in (("NOUNS", self.noun_gender), ("QUALITIES", self.quality_gender)):
            for phrase, gender in entries(section(text, name)):
                for form in forms(phrase):
                    table.setdefault(form, (phrase, gender))
        self.verbs = []
        for line in section(text, "VERBS"):
            if not line.startswith("/"):
                self.verbs.append((line, template_pattern(line)))

    def role(self, text, role):
        """What a role's text is: ("pronoun", gender), ("noun", text, gender),
        ("quality", text, gender, owner gender), or None."""
        # A noun that is written as a pronoun ("{I|me}") is read as the noun.
        pronouns = SUBJECT_PRONOUNS if role == "sub" else OBJECT_PRONOUNS
        if text in self.noun_gender:
            return ("noun", *self.noun_gender[text])
        if text in pronouns:
            return ("pronoun", pronouns[text])
        owner, _, quality = text.partition(" ")
        if owner in POSSESSIVES and quality in self.quality_gender:
            return ("quality", *self.quality_gender[quality], POSSESSIVES[owner])
        # A quality after its owner's own possessive form ("the cattle's
        # bones") names its owner: no pronoun can be taken for it.
        words = text.split(" ")
        for k in range(1, len(words)):
            owner, quality = " ".join(words[:k]), " ".join(words[k:])
            if quality in self.quality_gender and owner in self.noun_gender:
                return ("quality", *self.quality_gender[quality], None)
        return None

    def read(self, body):
        """The verb, the two roles and whether the object follows a particle
        of a line's body, or None."""
        for template, patterns in self.verbs:
            for pattern, literal, particle in patterns:
                if literal not in body:
                    continue
                match = pattern.fullmatch(body)
                if match is None:
                    continue
                subject, obj = self.role(match.group("sub"), "sub"), self.role(match.group("obj"), "obj")
                if subject is not None and obj is not None:
                    return template, subject, obj, match.group("sub"), match.group("obj"), particle
        return None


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


def holds_words(text, words):
    """Whether `text` holds `words` as whole words."""
    return re.search(r"(?<!\w)" + re.escape(words) + r"(?!\w)", text) is not None


def gender_of(role):
    return role[1] if role[0] == "pronoun" else role[2]


SLIPS = ["repeated", "both roles", "clashes", "one entry", "one gender", "said again", "swapped", "echoes", "possessives", "inside", "particles",
         "one speaker", "exclaimed again", "other's gender", "verbs twice", "unread"]


def slips_of_poem(vocabulary, lines):
    """The slips of each line of a poem, as a set of names of SLIPS, in order."""
    seen, said, verbs, exclaimed = set(), set(), set(), set()
    before = None  # the line before: its verb and the entries of its roles
    for line in lines:
        slips = set()
        body = line.rstrip(",.").lower()
        for exclamation in vocabulary.exclamations:
            if body.startswith(exclamation + " "):
                body = body[len(exclamation) + 1:]
                if exclamation in exclaimed:
                    slips.add("exclaimed again")
                exclaimed.add(exclamation)
                break
        if body in seen:
            slips.add("repeated")
        seen.add(body)
        if stands_twice(body, vocabulary.nouns):
            slips.add("both roles")
        if clash(re.findall(r"[a-z']+", body)):
            slips.add("clashes")
        reading = vocabulary.read(body)
        if reading is None:
            slips.add("unread")
            before = None
            yield slips
            continue
        verb, subject, obj, subject_text, object_text, particle = reading
        # A pronoun stands for what its role was on the line before.
        entries_now = [None, None]
        for k, role in enumerate((subject, obj)):
            if role[0] != "pronoun":
                entries_now[k] = role[:2]
            elif before is not None:
                entries_now[k] = before[1 + k]
        who, what = entries_now
        if who is not None and what is not None:
            if (verb, who, what) in said:
                slips.add("said again")
            if (verb, what, who) in said and who != what:
                slips.add("swapped")
            said.add((verb, who, what))
        if who is not None and who == what:
            slips.add("one entry")
        if subject[0] == "pronoun" and obj[0] == "pronoun" and subject[1] == obj[1]:
            slips.add("one gender")
        if before is not None and what is not None and before[0] == verb and before[2] == what and before[1] != who:
            slips.add("echoes")
        if verb in verbs:
            slips.add("verbs twice")
        verbs.add(verb)
        for mine, other in ((subject, obj), (obj, subject)):
            if mine[0] == "quality" and other[0] == "pronoun" and mine[3] == other[1]:
                slips.add("possessives")
        if subject[0] != "pronoun" and obj[0] != "pronoun" and (
                holds_words(subject_text, object_text) or holds_words(object_text, subject_text)):
            slips.add("inside")
        if particle and obj[0] == "pronoun":
            slips.add("particles")
        speakers = ("i", "we")
        if subject[0] != "quality" and obj[0] != "quality" and gender_of(subject) in speakers and \
                gender_of(obj) in speakers:
            slips.add("one speaker")
        if obj[0] == "pronoun" and before is not None and before[1] != what and before[3] == obj[1]:
            slips.add("other's gender")
        before = (verb, who, what, gender_of(subject))
        yield slips


def main():
    binary, poet_file, options = sys.argv[1], sys.argv[2], sys.argv[3:]
    show = [o[7:] for o in options if o.startswith("--show=")]
    options = [o for o in options if not o.startswith("--show=")]
    with open(poet_file, encoding="utf-8", errors="surrogateescape") as f:
        vocabulary = Vocabulary(f.read().replace("\r", ""))
    out = subprocess.run([binary, poet_file, "-N2000", "-S1", "-W0", *options], capture_output=True,
                         check=False).stdout.decode("utf-8", "surrogateescape")
    counts = dict.fromkeys(["lines"] + SLIPS, 0)
    for poem in out.split("\n\n"):
        lines = [line for line in poem.split("\n") if line]
        shown = False
        for slips in slips_of_poem(vocabulary, lines):
            counts["lines"] += 1
            for name in slips:
                counts[name] += 1
            shown |= any(name in slips for name in show)
        if shown:
            print("\n".join(lines) + "\n")
    print(f"{poet_file} {' '.join(options)}: {counts['lines']} lines, {counts['repeated']} repeated, "
          f"{counts['both roles']} with a noun in both roles, {counts['clashes']} pronoun clashes, "
          f"{counts['one entry']} read as one entry in both roles, {counts['one gender']} read as two pronouns of one "
          f"gender, "
          f"{counts['said again']} said again, {counts['swapped']} swapped, {counts['echoes']} echoes, "
          f"{counts['possessives']} possessives of the other role's gender, {counts['inside']} phrases inside "
          f"the other, {counts['particles']} pronoun objects after a particle, {counts['one speaker']} with one "
          f"speaker in both roles, {counts['exclaimed again']} exclaimed again, {counts['other' + chr(39) + 's gender']} "
          f"object pronouns of the subject before's gender, {counts['verbs twice']} verbs used "
          f"twice, {counts['unread']} unread")


if __name__ == "__main__":
    main()
