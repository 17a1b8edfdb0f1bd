#!/bin/sh
# Builds the Debian package for the prefix /usr, installs it with dpkg, and
# runs the installed program with no argument from an empty folder: it must
# print a poem from the installed vocabulary. The library must be installed
# too: a C program built with pkg-config, and the Python binding where there
# is python3, compose with it. The package is removed again.
# Skipped (status 77) without the Debian packaging tools, without root, or
# when a versifax package is installed already.
set -eu
source=$1
build=$2/package
for tool in dpkg dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: the Debian packaging tool $tool is missing"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing the package needs root"; exit 77; }
if dpkg -s versifax >/dev/null 2>&1; then echo "skipped: a versifax package is installed already"; exit 77; fi
scratch=$(mktemp -d)
installed=no
cleanup() {
  [ "$installed" = no ] || dpkg -r versifax >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVERSIFAX_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >"$scratch/log" 2>&1 &&
  cmake --build "$build" -j >>"$scratch/log" 2>&1 &&
  (cd "$build" && cpack -G DEB) >>"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
package=$(ls -t "$build"/versifax_*_*.deb | head -n 1)
dpkg-deb --field "$package" Package Version Architecture Depends
dpkg-deb --field "$package" Depends | grep -q libutf8proc || { echo "the package does not depend on utf8proc"; exit 1; }
dpkg -i "$package" >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
installed=yes
for file in /usr/bin/versifax /usr/share/man/man1/versifax.1 /usr/share/versifax/poet.txt \
            /usr/share/versifax/sea.txt /usr/share/versifax/city-night.txt /usr/share/doc/versifax/poet-file.md \
            /usr/include/versifax.h; do
  [ -f "$file" ] || { echo "missing from the package: $file"; exit 1; }
done
for name in libversifax.so.1 libversifax.a pkgconfig/versifax.pc cmake/Versifax/VersifaxConfig.cmake; do
  [ -n "$(dpkg -L versifax | grep "/$name\$")" ] || { echo "missing from the package: $name"; exit 1; }
done
mkdir "$scratch/empty"
status=0
(cd "$scratch/empty" && printf q | /usr/bin/versifax >"$scratch/out") || status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
# Two line feeds, six lines of poem, the last with a full stop, then the prompt.
if [ "$(head -c 2 "$scratch/out" | od -An -c | tr -d ' ')" != '\n\n' ] ||
   [ "$(tail -n 2 "$scratch/out" | head -n 1)" != "" ] ||
   [ "$(tail -n 1 "$scratch/out")" != "ENTER TO CONTINUE - Q = QUIT" ] ||
   [ "$(grep -c ',$' "$scratch/out")" -lt 5 ] || [ "$(grep -c '\.$' "$scratch/out")" -ne 1 ]; then
  echo "unexpected output:"; cat "$scratch/out"; exit 1
fi
echo "the installed versifax, with no argument in an empty folder, printed a poem of the installed vocabulary"
if command -v cc >/dev/null && command -v pkg-config >/dev/null; then
  printf '#include <versifax.h>\n#include <stdio.h>\nint main(void) { puts(versifax_version()); return 0; }\n' >"$scratch/v.c"
  # shellcheck disable=SC2046
  cc -o "$scratch/v" "$scratch/v.c" $(pkg-config --cflags --libs versifax) && "$scratch/v" >"$scratch/version" ||
    { echo "a C program could not use the installed library"; exit 1; }
  echo "a C program built with pkg-config uses the installed library $(cat "$scratch/version")"
fi
# The system's python3, for which the package installs the binding.
python=$(command -v /usr/bin/python3 || command -v python3 || true)
if [ -n "$python" ]; then
  "$python" -c 'import versifax; print(versifax.Poet(path="/usr/share/versifax/poet.txt").compose(1)[0])' \
    >"$scratch/python" 2>&1 || { cat "$scratch/python"; echo "the installed Python binding does not work"; exit 1; }
  echo "the installed Python binding composes from the installed vocabulary"
fi
