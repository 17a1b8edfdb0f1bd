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
SHIPPED = [os.path.join(EXAMPLES, name) for name in ("poet.txt", "sea.txt", "city-night.txt", "mountain-winter.txt")]
BROKEN = b"&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe king/a/\n&ENDNOUNS\n"


# A vocabulary in Latin-1: "é", "ê", "è" and "â" are single bytes that are no
# UTF-8, and "élise" begins a line with one.
LATIN_1 = (b"&EXCLAMATIONS\nh\xe9las\n&ENDEXCLAMATIONS\n&NOUNS\nle caf\xe9(it)/chose/\n\xe9lise(she)/personne/\n"
           b"la for\xeat(it)/chose/\nle p\xe8re(he)/personne/\n&ENDNOUNS\n&VERBS\n/personne/chose/\n*sub r\xeava de *obj\n"
           b"*sub quitta *obj\n/chose/personne/\n*sub cacha *obj\n/personne/personne/\n*sub aima *obj\n&ENDVERBS\n"
           b"&QUALITIES\n/personne/\nl'\xe2me(it)/chose/\n&ENDQUALITIES\n")


def console_bytes(*args):
    """What the console program prints for these arguments, with no input."""
    result = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True, check=False)
    return result.stdout


def console(*args):
    """The console's output as the binding gives texts."""
    return console_bytes(*args).decode("utf-8", "surrogateescape")


def poet_file(data):
    """A temporary poet file of these bytes."""
    file = tempfile.NamedTemporaryFile(suffix=".txt")
    file.write(data)
    file.flush()
    return file


def composed(poet, seed, count, lines=6, width=60, fluent=False):
    """The console's -N<count> -I output, composed through the binding."""
    out = []
    for _ in range(count):
        poem, next_seed = poet.compose(seed, lines, width, fluent=fluent)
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

    def test_fluent_poems_are_the_consoles(self):
        for path in SHIPPED:
            with versifax.Poet(path=path) as poet:
                for seed, lines, width in ((1, 6, 60), (9, 40, 25)):
                    expected = console(path, "-N200", "-I", f"-S{seed}", f"-L{lines}", f"-W{width}", "-F")
                    self.assertEqual(composed(poet, seed, 200, lines, width, fluent=True), expected, path)

    def test_the_defaults_are_the_consoles(self):
        # The console's own defaults: neither -L nor -W given.
        for path in SHIPPED:
            with versifax.Poet(path=path) as poet:
                for first in (1, 7, 4000000000):
                    poems, seed = [], first
                    for _ in range(50):
                        poem, seed = poet.compose(seed)
                        poems.append("\n\n" + poem)
                    self.assertEqual("".join(poems), console(path, "-N50", f"-S{first}"), (path, first))

    def test_each_option_left_out_has_the_librarys_default(self):
        self.assertEqual(versifax.defaults(), {"lines": 6, "width": 60, "fluent": False})
        with versifax.Poet(path=SHIPPED[3]) as poet:
            for given, options in (({"lines": 3}, ["-L3"]), ({"width": 20}, ["-W20"]), ({"fluent": True}, ["-F"]),
                                   ({"lines": 2, "fluent": False}, ["-L2"])):
                poem, _ = poet.compose(9, **given)
                self.assertEqual("\n\n" + poem, console(SHIPPED[3], "-N1", "-S9", *options), given)

    def test_numbers_outside_the_c_types_raise(self):
        with versifax.Poet(path=SHIPPED[1]) as poet:
            for seed, lines, width in ((-1, 6, 60), (2**32, 6, 60), (1, 2**31, 60), (1, -(2**31) - 1, 60),
                                       (1, 6, 2**31), (1, 6, -(2**31) - 1)):
                with self.assertRaises(ValueError, msg=(seed, lines, width)):
                    poet.compose(seed, lines, width)

    def test_the_ends_of_the_ranges_are_the_consoles(self):
        # The console reads 2147483648 to 4294967295 as negative numbers.
        with versifax.Poet(path=SHIPPED[0]) as poet:
            for seed, lines, width, options in ((0, 6, 60, ["-S0"]), (2**32 - 1, 6, 60, ["-S4294967295"]),
                                                (1, -(2**31), 60, ["-S1", "-L2147483648"]),
                                                (1, 2**31 - 1, 60, ["-S1", "-L2147483647"]),
                                                (1, 6, -1, ["-S1", "-W4294967295"]),
                                                (1, 6, 2**31 - 1, ["-S1", "-W2147483647"])):
                poem, _ = poet.compose(seed, lines, width)
                self.assertEqual("\n\n" + poem, console(SHIPPED[0], "-N1", *options), options)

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

    def test_a_report_of_a_file_is_the_consoles(self):
        for path in SHIPPED:
            self.assertEqual(versifax.check_file(path), console(path, "-C"), path)
        with poet_file(BROKEN) as file:
            self.assertEqual(versifax.check_file(file.name), console(file.name, "-C"))
            self.assertEqual(versifax.check_file(file.name), versifax.check(BROKEN))
        missing = "/nonexistent/poet.txt"
        self.assertEqual(versifax.check_file(missing), console(missing, "-C"))
        self.assertIn(missing, versifax.check_file(missing))

    def test_version_is_the_consoles(self):
        self.assertEqual(f"versifax {versifax.version()}\n", console("--version"))



class Latin1Test(unittest.TestCase):
    """Texts cross as UTF-8 with surrogate escapes: a Latin-1 vocabulary
    composes the console's bytes, whichever way it is given."""

    def test_a_latin_1_vocabulary_composes_the_consoles_bytes(self):
        with poet_file(LATIN_1) as file:
            expected = console_bytes(file.name, "-N20", "-I", "-S5", "-W20")
            for poet in (versifax.Poet(path=file.name), versifax.Poet(data=LATIN_1),
                         versifax.Poet(data=LATIN_1.decode("utf-8", "surrogateescape"))):
                poems = composed(poet, 5, 20, width=20)
                self.assertIn("le caf\udce9", poems)
                self.assertEqual("le caf\udce9".encode("utf-8", "surrogateescape"), b"le caf\xe9")
                self.assertEqual(poems.encode("utf-8", "surrogateescape"), expected)
                poet.close()

    def test_a_latin_1_report_is_the_consoles_bytes(self):
        untyped = LATIN_1.replace(b"&ENDNOUNS", b"la th\xe9i\xe8re(it)\n&ENDNOUNS")
        with poet_file(untyped) as file:
            expected = console_bytes(file.name, "-C")
            self.assertIn(b'"la th\xe9i\xe8re(it)"', expected)
            for report in (versifax.check_file(file.name), versifax.check(untyped)):
                self.assertEqual(report.encode("utf-8", "surrogateescape"), expected)

    def test_text_decoded_as_latin_1_is_another_vocabulary(self):
        with versifax.Poet(data=LATIN_1.decode("latin-1")) as poet:
            poems = composed(poet, 5, 20)
        self.assertIn("le café", poems)
        self.assertNotIn("\udce9", poems)


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@unittest.skipUnless(os.path.exists("/proc/self/statm"), "no /proc/self/statm to read the resident memory from")
class MemoryTest(unittest.TestCase):
    def test_memory_stays_flat_over_200000_calls(self):
        poet = versifax.Poet(path=SHIPPED[1])

        def calls(count):
            seed = 1
            for call in range(count):
                if call % 20 == 0:
                    versifax.check(BROKEN)
                elif call % 20 == 10:
                    with self.assertRaises(versifax.VersifaxError):
                        versifax.Poet(data=BROKEN)
                else:
                    _, seed = poet.compose(seed, lines=2)

        calls(20000)
        before = resident_bytes()
        calls(200000)
        grown = resident_bytes() - before
        poet.close()
        self.assertLess(grown, 1 << 20, f"resident memory grew by {grown} bytes")

if __name__ == "__main__":
    unittest.main()
