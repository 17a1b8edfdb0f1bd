"""Tests of the Python binding against the console program.

Run by CTest with VERSIFAX_LIBRARY (the shared library), VERSIFAX_BINARY (the
console program) and VERSIFAX_EXAMPLES (the shipped vocabularies) set.
"""

import atexit
import glob
import os
import shutil
import subprocess
import tempfile
import threading
import unittest

import versifax

BINARY = os.environ.get("VERSIFAX_BINARY", "versifax")
EXAMPLES = os.environ.get("VERSIFAX_EXAMPLES", "examples")
SHIPPED = [os.path.join(EXAMPLES, name) for name in ("poet.txt", "sea.txt", "city-night.txt", "mountain-winter.txt")]
BROKEN = b"&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe king/a/\n&ENDNOUNS\n"
TESTS = os.path.join(os.path.dirname(os.path.abspath(EXAMPLES)), "tests")
RECORDS = os.path.join(TESTS, "check", "records")
FIXTURES = sorted(glob.glob(os.path.join(TESTS, "e2e", "poets", "**", "*.txt"), recursive=True) +
                  glob.glob(os.path.join(RECORDS, "*.txt")))


def records_table():
    """The table of broken and slipped poet files: by file, the kind, line and
    severity of each record, in the order of the report."""
    table = {}
    with open(os.path.join(TESTS, "check", "records.table")) as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                name, number, kind, severity = line.split()
                table.setdefault(name, []).append((kind, int(number), severity))
    return table


# A vocabulary in Latin-1: "é", "ê", "è" and "â" are single bytes that are no
# UTF-8, and "élise" begins a line with one.
LATIN_1 = (b"&EXCLAMATIONS\nh\xe9las\n&ENDEXCLAMATIONS\n&NOUNS\nle caf\xe9(it)/chose/\n\xe9lise(she)/personne/\n"
           b"la for\xeat(it)/chose/\nle p\xe8re(he)/personne/\n&ENDNOUNS\n&VERBS\n/personne/chose/\n*sub r\xeava de *obj\n"
           b"*sub quitta *obj\n/chose/personne/\n*sub cacha *obj\n/personne/personne/\n*sub aima *obj\n&ENDVERBS\n"
           b"&QUALITIES\n/personne/\nl'\xe2me(it)/chose/\n&ENDQUALITIES\n")


# The console's home, cache and runtime folder in these tests, so that none
# writes the user's or /tmp (espeak-ng's sound libraries write to the home and
# runtime folders as they start).
HOME = tempfile.mkdtemp(prefix="versifax-home-")
atexit.register(shutil.rmtree, HOME, ignore_errors=True)


def console_bytes(*args):
    """What the console program prints for these arguments, with no input."""
    result = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True, check=False,
                            env=dict(os.environ, HOME=HOME, XDG_CACHE_HOME=os.path.join(HOME, ".cache"),
                                     XDG_RUNTIME_DIR=os.path.join(HOME, "run")))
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


def hears():
    """Whether the library was built with espeak-ng."""
    with versifax.Poet(path=os.path.join(EXAMPLES, "circus.txt")) as poet:
        try:
            poet.hear()
            return True
        except versifax.VersifaxError as error:
            if error.status == 5:
                return False
            raise


class RhymeTest(unittest.TestCase):
    def setUp(self):
        if not hears():
            self.skipTest("the library has no espeak-ng (libespeak-ng-dev)")

    def test_schemes_and_counts_are_the_consoles(self):
        path = os.path.join(EXAMPLES, "circus.txt")
        with versifax.Poet(path=path) as poet:
            self.assertEqual(poet.voice(), "en")
            for scheme, syllables, args in (("aabb", None, ["-Raabb"]), ("abab", (8, 12), ["-Rabab", "-M8-12"]),
                                            (None, 9, ["-M9"]), ("ab-b", None, ["-Rab-b", "-F"])):
                expected = console(path, "-N200", "-I", "-S31", *args)
                out = []
                seed = 31
                for _ in range(200):
                    poem, next_seed = poet.compose(seed, scheme=scheme, syllables=syllables)
                    out.append(f"\n\n-S{seed}\n{poem}")
                    seed = next_seed
                self.assertEqual("".join(out), expected, args)

    def test_phonemes_kept_in_a_cache_give_the_consoles_poems(self):
        path = os.path.join(EXAMPLES, "circus.txt")
        expected = console(path, "-N20", "-I", "-S7", "-Rabab")
        with tempfile.TemporaryDirectory() as folder:
            cache = os.path.join(folder, "phonemes")
            for _ in range(2):  # heard and kept, then taken from the file
                with versifax.Poet(path=path) as poet:
                    poet.hear(cache=cache)
                    out = []
                    seed = 7
                    for _ in range(20):
                        poem, next_seed = poet.compose(seed, scheme="abab")
                        out.append(f"\n\n-S{seed}\n{poem}")
                        seed = next_seed
                    self.assertEqual("".join(out), expected)
                self.assertTrue(os.path.getsize(cache) > 0)

    def test_a_scheme_of_other_characters_raises(self):
        with versifax.Poet(path=os.path.join(EXAMPLES, "circus.txt")) as poet:
            for scheme in ("AB", "a b", "a" * 65):
                with self.assertRaises(ValueError):
                    poet.compose(1, scheme=scheme)
            with self.assertRaises(ValueError):
                poet.compose(1, syllables=(10, 8))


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


def report_of_records(checked):
    """The report of a Check written again from its records and counts alone."""
    report = ""
    if checked.counts is not None:
        report += "".join(f"{part.capitalize()}: {count}\n" for part, count in checked.counts.items())
    if checked.forms is not None:
        report += f"Forms: {checked.forms[1]}\n"
    for severity, one in (("finding", "finding"), ("note", "note")):
        records = [finding for finding in checked.findings if finding.severity == severity]
        if severity == "note" and not records:
            break
        for finding in records:
            report += (f"Line {finding.line}: " if finding.line > 0 else "") + finding.text + "\n"
        report += f"{len(records)} {one}{'' if len(records) == 1 else 's'}\n"
    return report


class CheckTest(unittest.TestCase):
    def assert_is_the_consoles(self, checked, path):
        self.assertEqual(checked.report, console(path, "-C"), path)
        self.assertEqual(str(checked), checked.report)
        self.assertEqual(report_of_records(checked), checked.report, path)
        for finding in checked.findings:
            self.assertTrue(finding.text.startswith(finding.message), finding)
            self.assertTrue(finding.text.endswith(finding.fix), finding)
        status = subprocess.run([BINARY, path, "-C"], stdin=subprocess.DEVNULL, capture_output=True).returncode
        self.assertEqual(status, 0 if checked.passes else 1, path)

    def test_the_report_is_the_consoles(self):
        for path in SHIPPED:
            with open(path, "rb") as file:
                self.assert_is_the_consoles(versifax.check(file.read()), path)
        with poet_file(BROKEN) as file:
            self.assert_is_the_consoles(versifax.check(BROKEN), file.name)

    def test_a_report_of_a_file_is_the_consoles(self):
        for path in SHIPPED:
            self.assert_is_the_consoles(versifax.check_file(path), path)
        with poet_file(BROKEN) as file:
            self.assert_is_the_consoles(versifax.check_file(file.name), file.name)
            self.assertEqual(versifax.check_file(file.name), versifax.check(BROKEN))
        missing = "/nonexistent/poet.txt"
        checked = versifax.check_file(missing)
        self.assert_is_the_consoles(checked, missing)
        self.assertEqual(checked.findings[0][:3], (0, "cannot_open", "finding"))
        self.assertIn(missing, checked.report)

    def test_every_fixture_gives_the_records_of_the_consoles_report(self):
        for path in FIXTURES:
            self.assert_is_the_consoles(versifax.check_file(path), path)

    def test_a_poem_that_no_line_fits_in_raises_with_the_next_seed(self):
        path = os.path.join(RECORDS, "slips_of_nouns.txt")
        expected = console(path, "-N40", "-I", "-S1")
        with versifax.Poet(path=path) as poet:
            out, seed, empty = "", 1, 0
            for _ in range(40):
                try:
                    poem, next_seed = poet.compose(seed)
                except versifax.VersifaxError as error:
                    self.assertEqual(error.status, 4)
                    self.assertIn("64000 bytes", str(error))
                    poem, next_seed, empty = "", error.next_seed, empty + 1
                out += f"\n\n-S{seed}\n{poem}"
                seed = next_seed
        self.assertEqual(out, expected)
        self.assertGreater(empty, 0)

    def test_the_table_of_broken_and_slipped_files_gives_its_records(self):
        table = records_table()
        self.assertEqual(sorted(table), sorted(os.listdir(RECORDS)))
        for name, expected in table.items():
            path = os.path.join(RECORDS, name)
            with open(path, "rb") as file:
                checked = versifax.check(file.read())
            self.assertEqual([(f.kind, f.line, f.severity) for f in checked.findings], expected, name)
            self.assert_is_the_consoles(versifax.check_file(path), path)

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
            for checked in (versifax.check_file(file.name), versifax.check(untyped)):
                self.assertEqual(checked.report.encode("utf-8", "surrogateescape"), expected)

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
