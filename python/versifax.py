"""Versifax: compose short random poems from a vocabulary, the poet file.

A binding of the versifax C library through ctypes, with nothing but the
standard library:

    import versifax
    poet = versifax.Poet(path="/usr/share/versifax/poet.txt")
    poem, seed = poet.compose(7)            # as `versifax FILE -S7`
    poem, seed = poet.compose(seed, lines=3, width=40)
    poem, seed = poet.compose(seed, fluent=True)  # as `versifax FILE -F`
    checked = versifax.check_file("mine.txt")  # as `versifax mine.txt -C`
    print(checked.report)
    for finding in checked.findings:          # line, kind, severity, message, fix, text
        print(finding.line, finding.kind, finding.severity)

A poet file that cannot be loaded raises VersifaxError, whose text is the
console program's message. A seed is a uint32, lines and width are int32, as
in the C library; a number outside its range raises ValueError.

Text crosses the binding as UTF-8 with surrogate escapes, both ways, as the
file system's names do: poems, reports and messages come back as str decoded
with "surrogateescape", and a str given as data is encoded with it. The
library works on bytes, so a vocabulary in Latin-1 (or another 8-bit
encoding) composes as in the console program: each byte that is not UTF-8
comes back as a lone surrogate (the byte 0xE9 as "\\udce9"), and
poem.encode("utf-8", "surrogateescape") gives back exactly the bytes the
console prints. Give such a vocabulary by its path, as bytes, or as text
decoded with "surrogateescape"; text decoded as Latin-1 would be encoded
again as UTF-8, which is another vocabulary.
"""

import ctypes
import ctypes.util
import operator
import os
import typing

__all__ = ["Check", "Finding", "Poet", "VersifaxError", "check", "check_file", "defaults", "version"]

# Where the library is installed, from this file and as configured; filled
# in when the binding is installed.
_LIBRARY_FROM_HERE = "@VERSIFAX_LIBRARY_FROM_BINDING@"
_INSTALLED_LIBRARY = "@VERSIFAX_INSTALLED_LIBRARY@"

_OK, _FAULT, _NO_MEMORY, _BAD_ARGUMENT, _EMPTY_POEM = 0, 1, 2, 3, 4


class VersifaxError(Exception):
    """A call of the library failed; str() of it is the program's message."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


def _own_library():
    """The copy of the library that the Python package holds beside this
    module, if this is the package's module."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "versifax.libs", "libversifax.so.2")
    return path if os.path.isfile(path) else None


def _candidates():
    if os.environ.get("VERSIFAX_LIBRARY"):
        yield os.environ["VERSIFAX_LIBRARY"]
    if _own_library():
        yield _own_library()
    if not _LIBRARY_FROM_HERE.startswith("@"):
        yield os.path.join(os.path.dirname(os.path.abspath(__file__)), _LIBRARY_FROM_HERE)
    if not _INSTALLED_LIBRARY.startswith("@"):
        yield _INSTALLED_LIBRARY
    found = ctypes.util.find_library("versifax")
    if found:
        yield found
    yield "libversifax.so.2"


def _load_library():
    tried = []
    for name in _candidates():
        try:
            return ctypes.CDLL(name)
        except OSError as error:
            tried.append(f"{name}: {error}")
    raise OSError("cannot find the versifax library; set VERSIFAX_LIBRARY to its path. Tried " + "; ".join(tried))


_lib = _load_library()
_text = ctypes.POINTER(ctypes.c_char)
_lib.versifax_load_file.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(_text)]
_lib.versifax_load_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_void_p),
                                     ctypes.POINTER(_text)]
_lib.versifax_compose.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32), ctypes.c_int32, ctypes.c_int32,
                                  ctypes.POINTER(_text), ctypes.POINTER(_text)]

# versifax_options is the library's own record, with its defaults: it is made,
# set and read through calls, so that this binding holds no layout of it.
_lib.versifax_new_options.argtypes = [ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(_text)]
_lib.versifax_free_options.argtypes = [ctypes.c_void_p]
_OPTION_SETTERS = {name: getattr(_lib, "versifax_options_set_" + name) for name in ("lines", "width", "fluent")}
for _setter in _OPTION_SETTERS.values():
    _setter.argtypes = [ctypes.c_void_p, ctypes.c_int32]
    _setter.restype = ctypes.c_int
for _name in ("lines", "width", "fluent"):
    getattr(_lib, "versifax_options_" + _name).argtypes = [ctypes.c_void_p]
    getattr(_lib, "versifax_options_" + _name).restype = ctypes.c_int32
_lib.versifax_compose_options.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32), ctypes.c_void_p,
                                          ctypes.POINTER(_text), ctypes.POINTER(_text)]

# The check: its findings as records.
_findings = ctypes.c_void_p
_lib.versifax_check.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(_findings), ctypes.POINTER(_text)]
_lib.versifax_check_file.argtypes = [ctypes.c_char_p, ctypes.POINTER(_findings), ctypes.POINTER(_text)]
_lib.versifax_free_findings.argtypes = [_findings]
for _call, _result in (("versifax_findings_report", ctypes.c_char_p), ("versifax_findings_count", ctypes.c_int32),
                       ("versifax_record_count", ctypes.c_int32), ("versifax_record_line", ctypes.c_int32),
                       ("versifax_record_severity", ctypes.c_int32), ("versifax_record_kind", ctypes.c_char_p),
                       ("versifax_record_text", ctypes.c_char_p), ("versifax_record_message", ctypes.c_char_p),
                       ("versifax_record_fix", ctypes.c_char_p), ("versifax_findings_part", ctypes.c_int32),
                       ("versifax_findings_forms_note", ctypes.c_char_p)):
    getattr(_lib, _call).restype = _result
    getattr(_lib, _call).argtypes = [_findings] + ([] if _call in ("versifax_findings_report", "versifax_record_count",
                                                                   "versifax_findings_forms_note")
                                                   else [ctypes.c_int32])
_lib.versifax_options_set_scheme.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
_lib.versifax_options_set_scheme.restype = ctypes.c_int
_lib.versifax_options_set_syllables.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32]
_lib.versifax_options_set_syllables.restype = ctypes.c_int
_lib.versifax_hear_cached.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(_text)]
_lib.versifax_hear_cached.restype = ctypes.c_int
_lib.versifax_poet_voice.argtypes = [ctypes.c_void_p]
_lib.versifax_poet_voice.restype = ctypes.c_char_p
_lib.versifax_free_poet.argtypes = [ctypes.c_void_p]
_lib.versifax_free_text.argtypes = [_text]
_lib.versifax_version.restype = ctypes.c_char_p
for _call in ("versifax_load_file", "versifax_load_bytes", "versifax_compose", "versifax_new_options", "versifax_compose_options",
              "versifax_check", "versifax_check_file"):
    getattr(_lib, _call).restype = ctypes.c_int


def _take(text):
    """The str of a text from the library, which is then released."""
    if not text:
        return None
    try:
        return ctypes.string_at(text).decode("utf-8", "surrogateescape")
    finally:
        _lib.versifax_free_text(text)


def _fail(status, message):
    if message is None:
        message = "Ran out of memory\n" if status == _NO_MEMORY else ""
    raise VersifaxError(message, status)


def _bytes_of(data):
    return data.encode("utf-8", "surrogateescape") if isinstance(data, str) else bytes(data)


_INT32 = (-(2**31), 2**31 - 1)
_UINT32 = (0, 2**32 - 1)


class _Options:
    """A versifax_options record of the library's defaults, for a `with`
    block."""

    def __enter__(self):
        self.handle = ctypes.c_void_p()
        message = _text()
        status = _lib.versifax_new_options(ctypes.byref(self.handle), ctypes.byref(message))
        if status != _OK:
            _fail(status, _take(message))
        return self

    def __exit__(self, *exception):
        _lib.versifax_free_options(self.handle)


def defaults():
    """The options of a poem when none is given, as the library holds them:
    {"lines": 6, "width": 60, "fluent": False}, the console's."""
    with _Options() as options:
        return {
            "lines": _lib.versifax_options_lines(options.handle),
            "width": _lib.versifax_options_width(options.handle),
            "fluent": _lib.versifax_options_fluent(options.handle) != 0,
        }


def _in_range(name, value, limits):
    """The integer `value`, which must lie within the C type's `limits`."""
    value = operator.index(value)
    low, high = limits
    if not low <= value <= high:
        raise ValueError(f"{name} must be from {low} to {high}, not {value}")
    return value


class Poet:
    """A loaded vocabulary: from the poet file at `path`, or from `data`, the
    bytes (or text) of one."""

    def __init__(self, path=None, data=None):
        if (path is None) == (data is None):
            raise ValueError("give either path or data")
        handle = ctypes.c_void_p()
        message = _text()
        if path is not None:
            status = _lib.versifax_load_file(os.fsencode(path), ctypes.byref(handle), ctypes.byref(message))
        else:
            data = _bytes_of(data)
            status = _lib.versifax_load_bytes(data, len(data), ctypes.byref(handle), ctypes.byref(message))
        if status != _OK:
            _fail(status, _take(message))
        self._handle = handle

    def hear(self, cache=None):
        """Hears the vocabulary through espeak-ng, in its voice (voice()), as
        a poem with a scheme or a count of syllables needs; compose does it
        when one first asks. With `cache`, the path of a file in a folder
        that exists, the phonemes heard are kept there between runs and
        taken from there after, as the console keeps them. Raises
        VersifaxError with status 5 where the library has no espeak-ng or the
        voice cannot be had."""
        if self._handle is None:
            raise ValueError("the vocabulary is closed")
        message = _text()
        status = _lib.versifax_hear_cached(self._handle, None if cache is None else os.fsencode(cache),
                                           ctypes.byref(message))
        if status != _OK:
            _fail(status, _take(message))
        _take(message)

    def voice(self):
        """The espeak-ng voice the vocabulary is heard in: its &VOICE line's, or "en"."""
        if self._handle is None:
            raise ValueError("the vocabulary is closed")
        return _lib.versifax_poet_voice(self._handle).decode("utf-8")

    def compose(self, seed, lines=None, width=None, fluent=None, scheme=None, syllables=None):
        """One poem from the generator state `seed` (as -S gives it), of
        `lines` lines wrapped to `width` columns (as -L and -W), and fluently
        when `fluent` (as -F: each verb and noun in the form of its person
        and role, no repeated or muddled lines); an option left as None has
        the library's default, as the console's (see defaults()). Returns the
        poem and the state for the next poem, the number -I prints before
        it. When lines were asked but not one fits in a poem (an entry is too
        long: -C names it), raises VersifaxError with status 4 and the next
        state as its next_seed. A `scheme` ("aabb", "abab", "-" a free line,
        as -R) rhymes the lines, and `syllables` ((8, 10), or 8, as -M)
        keeps their count; either composes fluently, and hears the
        vocabulary first (hear()). A scheme of other characters, or a count
        from the more to the fewer, raises ValueError."""
        if self._handle is None:
            raise ValueError("the vocabulary is closed")
        if syllables is not None:
            least, most = (syllables, syllables) if isinstance(syllables, int) else syllables
            syllables = (_in_range("syllables", least, _INT32), _in_range("syllables", most, _INT32))
        if scheme or syllables is not None:
            self.hear()
        state = ctypes.c_uint32(_in_range("seed", seed, _UINT32))
        given = {"lines": lines, "width": width, "fluent": fluent}
        for name in ("lines", "width"):
            if given[name] is not None:
                given[name] = _in_range(name, given[name], _INT32)
        if fluent is not None:
            given["fluent"] = 1 if fluent else 0
        with _Options() as options:
            for name, value in given.items():
                if value is not None:
                    _OPTION_SETTERS[name](options.handle, value)
            if scheme is not None and _lib.versifax_options_set_scheme(options.handle, scheme.encode("utf-8")) != _OK:
                raise ValueError(f"a scheme holds the letters a to z and - for a free line, at most 64, not {scheme!r}")
            if syllables is not None and _lib.versifax_options_set_syllables(options.handle, *syllables) != _OK:
                raise ValueError(f"syllables must be a count or a range from the fewer, not {syllables!r}")
            poem = _text()
            message = _text()
            status = _lib.versifax_compose_options(self._handle, ctypes.byref(state), options.handle,
                                                   ctypes.byref(poem), ctypes.byref(message))
        if status == _OK:
            return _take(poem), state.value
        _take(poem)  # the empty poem of one that no line fits in, if any
        if status != _EMPTY_POEM:
            _fail(status, _take(message))
        error = VersifaxError(_take(message), status)
        error.next_seed = state.value
        raise error

    def close(self):
        """Releases the vocabulary and all its memory."""
        if getattr(self, "_handle", None) is not None:
            _lib.versifax_free_poet(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()


_SEVERITIES = ("finding", "note")  # by VERSIFAX_FINDING and VERSIFAX_NOTE
_PARTS = ("types", "nouns", "verbs", "exclamations", "qualities")


class Finding(typing.NamedTuple):
    """One record of a check: its line in the file as written (0 for the file
    as a whole); its kind, a stable name such as "no_gender"; its severity,
    "finding" (a fault, or a part that can never appear as written) or
    "note" (a slip that loses no poem); what is wrong, the message; how to
    mend it, the fix ("" when it has none); and its text as the report gives
    it after "Line N: "."""

    line: int
    kind: str
    severity: str
    message: str
    fix: str
    text: str


class Check(typing.NamedTuple):
    """What a check gives: the report -C prints, its records in the report's
    order (the findings, then the notes), the counts that head it (a dict by
    part, or None when its sections cannot all be read) and the note on form
    groups after the counts, as (count, text after "Forms: "), or None. str()
    of it is the report."""

    report: str
    findings: list
    counts: typing.Optional[dict]
    forms: typing.Optional[tuple]

    def __str__(self):
        return self.report

    @property
    def passes(self):
        """Whether -C ends with status 0: no finding, whatever the notes."""
        return not any(finding.severity == "finding" for finding in self.findings)


def _decoded(text):
    return text.decode("utf-8", "surrogateescape")


def _checked(status, findings, message):
    """The Check of a call's findings, which are then released."""
    if status not in (_OK, _FAULT):
        _fail(status, _take(message))
    try:
        handle = findings.value
        records = [Finding(_lib.versifax_record_line(handle, i), _lib.versifax_record_kind(handle, i).decode(),
                           _SEVERITIES[_lib.versifax_record_severity(handle, i)],
                           _decoded(_lib.versifax_record_message(handle, i)),
                           _decoded(_lib.versifax_record_fix(handle, i)),
                           _decoded(_lib.versifax_record_text(handle, i)))
                   for i in range(_lib.versifax_record_count(handle))]
        counts = None
        if _lib.versifax_findings_part(handle, 0) >= 0:
            counts = {part: _lib.versifax_findings_part(handle, i) for i, part in enumerate(_PARTS)}
        note = _lib.versifax_findings_forms_note(handle)
        forms = (_lib.versifax_findings_part(handle, 5), _decoded(note)) if note is not None else None
        return Check(_decoded(_lib.versifax_findings_report(handle)), records, counts, forms)
    finally:
        _lib.versifax_free_findings(findings)


def check(data):
    """Checks a poet file of these bytes (or this text) as -C does: the Check
    of its report and records, the counts first when its sections can be
    read, or the findings that say why it does not load."""
    data = _bytes_of(data)
    findings = _findings()
    message = _text()
    return _checked(_lib.versifax_check(data, len(data), ctypes.byref(findings), ctypes.byref(message)), findings,
                    message)


def check_file(path):
    """The Check of the poet file at `path`, as check() gives it for the
    file's bytes; a file that cannot be opened or read is a finding."""
    findings = _findings()
    message = _text()
    return _checked(_lib.versifax_check_file(os.fsencode(path), ctypes.byref(findings), ctypes.byref(message)),
                    findings, message)


def version():
    """The library's version, such as "2.0.0"."""
    return _lib.versifax_version().decode()
