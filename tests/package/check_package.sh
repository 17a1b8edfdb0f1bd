#!/bin/sh
# Builds the Debian package in a scratch folder and checks it without
# installing it: its fields, control files and trigger, that everything
# lies under /usr with the copyright file, and that the program looks for its
# vocabulary there; a build for another prefix is refused. Then it unpacks the package and runs what it holds: the
# program composes from the unpacked vocabulary as the build composes from
# examples/, a C program built through the unpacked pkg-config file composes
# with the unpacked library, and so does the unpacked Python binding.
# Nothing outside the scratch folder is changed, and root is not needed.
# Skipped (status 77) without dpkg-deb; the C part is skipped without a C
# compiler or pkg-config, the Python part without python3.
set -eu
source=$1
compiler=$2
command -v dpkg-deb >/dev/null || { echo "skipped: the Debian packaging tool dpkg-deb is missing"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" -DVERSIFAX_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >"$scratch/log" 2>&1 &&
  cmake --build "$build" -j >>"$scratch/log" 2>&1 &&
  (cd "$build" && cpack -G DEB) >>"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
package=$(ls "$build"/versifax_*_*.deb)
fail() { echo "$1"; exit 1; }

# A build for another prefix is not packaged: cpack says how to build one.
cmake -S "$source" -B "$scratch/other" -DCMAKE_CXX_COMPILER="$compiler" -DVERSIFAX_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr/local >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
if (cd "$scratch/other" && cpack -G DEB) >"$scratch/log" 2>&1; then fail "cpack packaged a build for /usr/local"; fi
grep -q -- "-DCMAKE_INSTALL_PREFIX=/usr " "$scratch/log" || { cat "$scratch/log"; fail "cpack did not say how to build the package"; }
[ -z "$(find "$scratch/other" -name '*.deb')" ] || fail "cpack left a package of a build for /usr/local"
echo "a build for /usr/local is refused, with the command that builds the package"

dpkg-deb --field "$package" Package Version Architecture Depends
dpkg-deb --field "$package" Depends | grep -q libutf8proc2 || fail "the package does not depend on libutf8proc2"
dpkg-deb --control "$package" "$scratch/control"
[ "$(cat "$scratch/control/triggers")" = "activate-noawait ldconfig" ] ||
  fail "the package does not trigger ldconfig: $(cat "$scratch/control/triggers" 2>&1)"
outside=$(dpkg-deb --contents "$package" | awk '{ print $6 }' | grep -v '^\./usr/' | grep -v '^\./$' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
dpkg-deb --contents "$package" | grep -q ' \./usr/local/' && fail "the package installs into /usr/local"

root=$scratch/root
dpkg-deb --extract "$package" "$root"
for file in bin/versifax share/man/man1/versifax.1 share/versifax/poet.txt share/versifax/sea.txt \
            share/versifax/city-night.txt share/versifax/mountain-winter.txt share/versifax/circus.txt share/doc/versifax/poet-file.md \
            share/doc/versifax/copyright \
            include/versifax.h; do
  [ -f "$root/usr/$file" ] || fail "missing from the package: /usr/$file"
done
for name in libversifax.so.2 libversifax.so libversifax.a pkgconfig/versifax.pc cmake/Versifax/VersifaxConfig.cmake \
            versifax.py; do
  [ -n "$(find "$root/usr/lib" -path "*/$name")" ] || fail "missing from the package: $name"
done
copyright=$root/usr/share/doc/versifax/copyright
for line in "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "Files: *" \
            "Copyright: 2026 Versifax developers" "License: MIT"; do
  grep -qxF "$line" "$copyright" || fail "the copyright file lacks the line \"$line\""
done
# Without a poet file named and none in the working folder, the program reads
# the installed vocabulary, which must be where the package puts it.
fallback=$(grep -ao '/[[:alnum:]/._-]*share/versifax/poet\.txt' "$root/usr/bin/versifax" || true)
[ "$fallback" = /usr/share/versifax/poet.txt ] || fail "the program looks for its vocabulary at \"$fallback\""
echo "the package installs under /usr with its copyright file and its ldconfig trigger"

# The unpacked program composes from the unpacked vocabulary, in batch and
# at the prompt, as the build composes from examples/poet.txt.
unpacked=$root/usr/share/versifax/poet.txt
for options in "-N3 -I -S7" "-S7 -L4 -W40"; do
  # shellcheck disable=SC2086
  printf 'q' | "$build/versifax" "$source/examples/poet.txt" $options >"$scratch/expected" || true
  # shellcheck disable=SC2086
  printf 'q' | "$root/usr/bin/versifax" "$unpacked" $options >"$scratch/got" || true
  cmp -s "$scratch/expected" "$scratch/got" || { diff "$scratch/expected" "$scratch/got"; fail "the unpacked program composed other poems"; }
done
grep -q '^ENTER TO CONTINUE - Q = QUIT$' "$scratch/got" || fail "the unpacked program showed no prompt"
echo "the unpacked program composes from the unpacked vocabulary"

# What the library's hosts must print: three poems with their seeds, as
# -N3 -I -S7 -L4 -W40 gives them.
"$root/usr/bin/versifax" "$unpacked" -N3 -I -S7 -L4 -W40 >"$scratch/expected" || true
library_dir=$(dirname "$(find "$root/usr/lib" -name libversifax.so.2)")
if command -v cc >/dev/null && command -v pkg-config >/dev/null; then
  cp "$source/tests/package/poems.c" "$scratch/poems.c"
  flags=$(PKG_CONFIG_PATH="$library_dir/pkgconfig" pkg-config --cflags --libs versifax)
  case "$flags" in
    *"-I$root/usr/"*"-L$root/usr/"*) ;;
    *) fail "the unpacked pkg-config file does not point into the unpacked package: $flags" ;;
  esac
  # shellcheck disable=SC2086
  cc -o "$scratch/poems" "$scratch/poems.c" $flags
  LD_LIBRARY_PATH="$library_dir" "$scratch/poems" "$unpacked" >"$scratch/got"
  cmp -s "$scratch/expected" "$scratch/got" || fail "a C program on the unpacked library printed other poems"
  echo "a C program built through the unpacked pkg-config file composes with the unpacked library"
else
  echo "skipped: the C program on the unpacked library: no C compiler (cc) or pkg-config"
fi

# The system's python3 first, for which the package installs the binding; the
# binding finds the library beside it by itself.
python=$(command -v /usr/bin/python3 || command -v python3 || true)
if [ -n "$python" ]; then
  binding=$(dirname "$(find "$root/usr/lib" -name versifax.py)")
  env -u VERSIFAX_LIBRARY PYTHONPATH="$binding" PYTHONDONTWRITEBYTECODE=1 "$python" - "$unpacked" "$root" \
    >"$scratch/got" <<'EOF'
import sys
import versifax

if not versifax._lib._name.startswith(sys.argv[2]):
    sys.exit(f"the binding loaded {versifax._lib._name}, not the unpacked library")
poet = versifax.Poet(path=sys.argv[1])
seed = 7
for _ in range(3):
    poem, next_seed = poet.compose(seed, lines=4, width=40)
    sys.stdout.write(f"\n\n-S{seed}\n{poem}")
    seed = next_seed
EOF
  cmp -s "$scratch/expected" "$scratch/got" || fail "the unpacked Python binding printed other poems"
  echo "the unpacked Python binding composes with the unpacked library"
else
  echo "skipped: the unpacked Python binding: python3 is missing"
fi
