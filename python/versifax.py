"""Versifax: compose short random poems from a vocabulary, the poet file.

A binding of the versifax C library through ctypes, with nothing but the
standard library:

    import versifax
    poet = versifax.Poet(path="/usr/share/versifax/poet.txt")
    poem, seed = poet.compose(7)            # as `versifax FILE -S7`
    poem, seed = poet.compose(seed, lines=3, width=40)
    poem, seed = poet.compose(seed, fluent=True)  # as `versifax FILE -F`
    print(versifax.check_file("mine.txt"))   # as `versifax mine.txt -C`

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

__all__ = ["Poet", "VersifaxError", "check", "check_file", "defaults", "version"]

# Where the library is installed, from this file and as configured; filled
# in when the binding is installed.
_LIBRARY_FROM_HERE = "@VERSIFAX_LIBRARY_FROM_BINDING@"
_INSTALLED_LIBRARY = "@VERSIFAX_INSTALLED_LIBRARY@"

_OK, _FAULT, _NO_MEMORY, _BAD_ARGUMENT = 0, 1, 2, 3


class VersifaxError(Exception):
    """A call of the library failed; str() of it is the program's message."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


def _own_library():
    """The copy of the library that the Python package holds beside this
    module, if this is the package's module."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "versifax.libs", "libversifax.so.1")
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
    yield "libversifax.so.1"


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
_lib.versifax_check.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(_text)]
_lib.versifax_check_file.argtypes = [ctypes.c_char_p, ctypes.POINTER(_text)]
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

    def compose(self, seed, lines=None, width=None, fluent=None):
        """One poem from the generator state `seed` (as -S gives it), of
        `lines` lines wrapped to `width` columns (as -L and -W), and fluently
        when `fluent` (as -F: each verb and noun in the form of its person
        and role, no repeated or muddled lines); an option left as None has
        the library's default, as the console's (see defaults()). Returns the
        poem and the state for the next poem, the number -I prints before
        it."""
        if self._handle is None:
            raise ValueError("the vocabulary is closed")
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
            poem = _text()
            message = _text()
            status = _lib.versifax_compose_options(self._handle, ctypes.byref(state), options.handle,
                                                   ctypes.byref(poem), ctypes.byref(message))
        if status != _OK:
            _fail(status, _take(message))
        return _take(poem), state.value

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


def _report(status, report):
    text = _take(report)
    if status not in (_OK, _FAULT):
        _fail(status, text)
    return text


def check(data):
    """What -C prints for a poet file of these bytes (or this text): its counts
    and findings, or the findings that say why it does not load."""
    data = _bytes_of(data)
    report = _text()
    return _report(_lib.versifax_check(data, len(data), ctypes.byref(report)), report)


def check_file(path):
    """What -C prints for the poet file at `path`, as check() gives it for the
    file's bytes; a file that cannot be opened or read is a finding."""
    report = _text()
    return _report(_lib.versifax_check_file(os.fsencode(path), ctypes.byref(report)), report)


def version():
    """The library's version, such as "1.0.0"."""
    return _lib.versifax_version().decode()
