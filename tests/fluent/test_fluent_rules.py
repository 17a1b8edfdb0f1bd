"""Every line of many fluent poems of each shipped vocabulary keeps every rule
of a fluent line, read back from the text alone by bench/fluency.py: a
failure names the vocabulary, the seed of the poem, the line and the rule.

    VERSIFAX_BINARY=build/versifax python3 -m unittest tests/fluent/test_fluent_rules.py
"""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The reader of bench/fluency.py, imported from its folder.
sys.path.insert(0, os.path.join(ROOT, "bench"))
import fluency  # noqa: E402

# The rules of a fluent line, by the name of the slip that breaks each.
RULES = {
    "repeated": "no line reads as an earlier one",
    "one entry": "no noun or quality in both roles",
    "one gender": "no subject and object pronoun of one gender",
    "said again": "no line says again what an earlier one said",
    "swapped": "no line says an earlier one with the roles swapped",
    "echoes": "no line does to the object of the line before what it did",
    "inside": "no phrase inside the other",
    "one speaker": "the speaker is not in both roles",
    "exclaimed again": "no exclamation twice in a poem",
    "other's gender": "no object pronoun that could be the subject before",
}

VOCABULARIES = [os.path.join(ROOT, "tests", "e2e", "poets", "shipped", name) for name in
                ("poet.txt", "sea.txt", "city-night.txt", "mountain-winter.txt")] + \
               [os.path.join(ROOT, "examples", name) for name in sorted(os.listdir(os.path.join(ROOT, "examples")))
                if name.endswith(".txt")]


class FluentRulesTest(unittest.TestCase):
    def test_every_line_of_every_shipped_vocabulary_keeps_every_rule(self):
        binary = os.environ["VERSIFAX_BINARY"]
        for path in VOCABULARIES:
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                vocabulary = fluency.Vocabulary(f.read().replace("\r", ""))
            lines = unread = 0
            for first_seed in (1, 4242):
                out = subprocess.run([binary, path, "-N1000", "-I", f"-S{first_seed}", "-W0", "-F"],
                                     stdin=subprocess.DEVNULL, capture_output=True, check=False).stdout.decode("utf-8", "surrogateescape")
                for poem in out.split("\n\n"):
                    poem_lines = [line for line in poem.split("\n") if line]
                    if not poem_lines:
                        continue
                    seed, body = poem_lines[0], poem_lines[1:]
                    for number, (line, slips) in enumerate(zip(body, fluency.slips_of_poem(vocabulary, body)), 1):
                        lines += 1
                        unread += "unread" in slips
                        for slip in sorted(slips & RULES.keys()):
                            self.fail(f"{os.path.basename(path)} -F {seed}, line {number} \"{line}\" breaks the rule: "
                                      f"{RULES[slip]} ({slip})")
            # A line read back as no verb of the vocabulary cannot be judged:
            # so few may be, where two verbs write alike.
            self.assertLessEqual(unread, lines // 100, f"{path}: {unread} of {lines} lines read back as no verb")


if __name__ == "__main__":
    unittest.main()
