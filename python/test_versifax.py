"""Tests of the Python binding against the console program.

Run by CTest with VERSIFAX_LIBRARY (the shared library), VERSIFAX_BINARY (the
console program) and VERSIFAX_EXAMPLES (the shipped vocabularies) set.
"""

import os
import subprocess
import tempfile
import threading
import unittest

import versifax

BINARY = os.environ.get("VERSIFAX_BINARY", "versifax")
EXAMPLES = os.environ.get("VERSIFAX_EXAMPLES", "examples")
SHIPPED = [os.path.join(EXAMPLES, name) for name in ("poet.txt", "sea.txt", "city-night.txt")]
BROKEN = b"&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe king/a/\n&ENDNOUNS\n"


def console(*args):
    """What the console program prints for these arguments, with no input."""
    result = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True, check=False)
    return result.stdout.decode("utf-8", "surrogateescape")


def composed(poet, seed, count, lines=6, width=60):
    """The console's -N<count> -I output, composed through the binding."""
    out = []
    for _ in range(count):
        poem, next_seed = poet.compose(seed, lines, width)
        out.append(f"\n\n-S{seed}\n{poem}")
        seed = next_seed
    return "".join(out)


class ComposeTest(unittest.TestCase):
    def test_poems_are_the_consoles(self):
        for path in SHIPPED:
            with versifax.Poet(path=path) as poet:
                for seed, lines, width in ((1, 6, 60), (7, 3, 30), (4000000000, 9, 0)):
                    expected = console(path, f"-N500", "-I", f"-S{seed}", f"-L{lines}", f"-W{width}")
                    self.assertEqual(composed(poet, seed, 500, lines, width), expected, path)

    def test_a_vocabulary_from_bytes_or_text_composes_as_from_its_file(self):
        with open(SHIPPED[1], "rb") as file:
            data = file.read()
        by_path = versifax.Poet(path=SHIPPED[1])
        for poet in (versifax.Poet(data=data), versifax.Poet(data=data.decode("utf-8"))):
            self.assertEqual(composed(poet, 3, 50), composed(by_path, 3, 50))
            poet.close()
        by_path.close()

    def test_threads_share_one_vocabulary(self):
        poet = versifax.Poet(path=SHIPPED[0])
        expected = composed(poet, 11, 300)
        results = [None] * 4

        def compose(slot):
            results[slot] = composed(poet, 11, 300)

        threads = [threading.Thread(target=compose, args=(slot,)) for slot in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(results, [expected] * 4)
        poet.close()

    def test_a_closed_vocabulary_composes_no_more(self):
        poet = versifax.Poet(path=SHIPPED[0])
        poet.close()
        poet.close()
        with self.assertRaises(ValueError):
            poet.compose(1)


class FaultTest(unittest.TestCase):
    def test_a_file_that_does_not_load_raises_the_consoles_message(self):
        with tempfile.NamedTemporaryFile(suffix=".txt") as file:
            file.write(BROKEN)
            file.flush()
            expected = console(file.name)
            with self.assertRaises(versifax.VersifaxError) as raised:
                versifax.Poet(path=file.name)
        self.assertEqual(str(raised.exception), expected)
        self.assertTrue(expected.endswith("It went wrong\n"), expected)
        with self.assertRaises(versifax.VersifaxError) as raised:
            versifax.Poet(data=BROKEN)
        self.assertEqual(str(raised.exception), expected)
        self.assertEqual(raised.exception.status, 1)

    def test_a_missing_file(self):
        with self.assertRaises(versifax.VersifaxError) as raised:
            versifax.Poet(path="/nonexistent/poet.txt")
        self.assertEqual(str(raised.exception), "Unable to open poet file\nCouldnt load poet\n")

    def test_path_or_data_but_not_both(self):
        with self.assertRaises(ValueError):
            versifax.Poet()
        with self.assertRaises(ValueError):
            versifax.Poet(path=SHIPPED[0], data=b"")


class CheckTest(unittest.TestCase):
    def test_the_report_is_the_consoles(self):
        for path in SHIPPED:
            with open(path, "rb") as file:
                self.assertEqual(versifax.check(file.read()), console(path, "-C"), path)
        with tempfile.NamedTemporaryFile(suffix=".txt") as file:
            file.write(BROKEN)
            file.flush()
            self.assertEqual(versifax.check(BROKEN), console(file.name, "-C"))

    def test_version_is_the_consoles(self):
        self.assertEqual(f"versifax {versifax.version()}\n", console("--version"))


if __name__ == "__main__":
    unittest.main()
