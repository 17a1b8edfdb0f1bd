"""Builds the versifax package: the binding versifax.py and, beside it in
versifax.libs/, the shared library compiled with CMake from the source tree
this folder belongs to (its parent: CMakeLists.txt, include/ and src/).

The library is found by the binding by its path, so it needs no install of
its own; it links the system's utf8proc (libutf8proc2 on Debian), as the
console program does. The wheel holds no Python extension, so it is tagged
for any Python 3 on this platform.
"""

import os
import re
import shutil
import subprocess

from setuptools import Command, Distribution, setup
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist

try:
    from setuptools.command.bdist_wheel import bdist_wheel
except ImportError:  # setuptools before 70.1 takes it from wheel
    from wheel.bdist_wheel import bdist_wheel

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
HEADER = os.path.join(SOURCE, "include", "versifax.h")
# The folder, beside versifax.py, that holds the library; the binding looks
# there first.
LIBRARY_FOLDER = "versifax.libs"


def version():
    """The library's version, written once in its header."""
    if not os.path.isfile(os.path.join(SOURCE, "CMakeLists.txt")) or not os.path.isfile(HEADER):
        raise SystemExit(f"versifax: {HERE} is not the python/ folder of a Versifax source tree (no "
                         f"CMakeLists.txt and include/versifax.h in {SOURCE}); build from the tree itself")
    with open(HEADER, encoding="utf-8") as header:
        parts = dict(re.findall(r"^#define VERSIFAX_VERSION_(MAJOR|MINOR|PATCH) (\d+)$", header.read(), re.M))
    return "{MAJOR}.{MINOR}.{PATCH}".format(**parts)


VERSION = version()
# The library goes into the package under its soname, as the dynamic linker
# knows it.
SONAME = f"libversifax.so.{VERSION.split('.')[0]}"


class build_library(Command):
    """Compiles the shared library with CMake in the build's temporary folder
    and copies it into the package."""

    description = "compile libversifax with CMake into the package"
    user_options = []

    def initialize_options(self):
        self.build_lib = None
        self.build_temp = None

    def finalize_options(self):
        self.set_undefined_options("build", ("build_lib", "build_lib"), ("build_temp", "build_temp"))

    def run(self):
        if shutil.which("cmake") is None:
            raise SystemExit("versifax: building the library needs CMake, a C++17 compiler, pkg-config and "
                             "utf8proc (apt-get install cmake g++ pkg-config libutf8proc-dev)")
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        # A build folder copied or moved with the tree is another tree's:
        # CMake would refuse it, so it starts again.
        cache = os.path.join(build, "CMakeCache.txt")
        if os.path.isfile(cache):
            with open(cache, encoding="utf-8", errors="replace") as lines:
                if f"CMAKE_HOME_DIRECTORY:INTERNAL={SOURCE}\n" not in lines:
                    shutil.rmtree(build)
        # Only the library is built; the console program and the tests are not.
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DVERSIFAX_TESTS=OFF"],
                       check=True)
        environment = dict(os.environ)
        environment.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", build, "--target", "versifax_shared"], check=True, env=environment)
        library = os.path.realpath(os.path.join(build, SONAME))
        self.mkpath(os.path.dirname(self.get_outputs()[0]))
        self.copy_file(library, self.get_outputs()[0], preserve_times=False)

    def get_outputs(self):
        return [os.path.join(self.build_lib, LIBRARY_FOLDER, SONAME)]


class build_py_with_library(build_py):
    """The module, then the library beside it."""

    def run(self):
        super().run()
        self.run_command("build_library")


class bdist_wheel_any_python(bdist_wheel):
    """A wheel for any Python 3 on this platform: the library is called
    through ctypes, which no Python version's ABI touches."""

    def get_tag(self):
        _, _, platform = super().get_tag()
        return "py3", "none", platform


class sdist_refused(sdist):
    """The library's sources are the tree around this folder, which a source
    distribution of the folder would not hold: the package is built from the
    tree itself."""

    def run(self):
        raise SystemExit("versifax: no source distribution; build the wheel from the source tree "
                         "(pip install ./python, or python3 -m build --wheel python)")


class BinaryDistribution(Distribution):
    """A distribution that holds a compiled library, so that its wheel is
    for one platform."""

    def has_ext_modules(self):
        return True


setup(
    version=VERSION,
    py_modules=["versifax"],
    distclass=BinaryDistribution,
    cmdclass={
        "build_library": build_library,
        "build_py": build_py_with_library,
        "bdist_wheel": bdist_wheel_any_python,
        "sdist": sdist_refused,
    },
)
