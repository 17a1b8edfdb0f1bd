#!/bin/sh
# A program built against this header and library runs unchanged against a
# library whose options record gained a field: tests/library/options_host.c
# is compiled and linked with the library under test, then run against it and
# against a copy of the library built in a scratch folder with
# VERSIFAX_GROWN_OPTIONS, which puts a field ahead of the others. Both runs
# must print what the console program prints. Nothing outside the scratch
# folder is changed. Skipped (status 77) without a C compiler.
# Arguments: the source tree, the C++ compiler, the shared library, the program.
set -eu
source=$1
compiler=$2
library=$3
program=$4
command -v cc >/dev/null || { echo "skipped: no C compiler (cc)"; exit 77; }
command -v nm >/dev/null || { echo "skipped: no nm to tell the grown library by"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
poet=$source/examples/mountain-winter.txt
{
  "$program" "$poet" -N3 -I -S7 -L4 -W40
  "$program" "$poet" -N3 -I -S7 -L4 -W40 -F
} >"$work/expected"

mkdir "$work/built"
ln -s "$library" "$work/built/libversifax.so"
cc -std=c99 -Wall -Wextra -Werror -I"$source/include" -o "$work/host" "$source/tests/library/options_host.c" \
  -L"$work/built" -lversifax
runs_as_the_console() {
  LD_LIBRARY_PATH=$1 "$work/host" "$poet" >"$work/got" || { echo "the host ended with status $? against $2"; exit 1; }
  if ! cmp -s "$work/expected" "$work/got"; then
    echo "against $2 the host printed other bytes than the console program:"
    diff "$work/expected" "$work/got" || true
    exit 1
  fi
  echo "against $2: the same bytes as the console program"
}
runs_as_the_console "$(dirname "$library")" "the library it was built with"

cmake -S "$source" -B "$work/grown" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" -DVERSIFAX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-DVERSIFAX_GROWN_OPTIONS >"$work/log" 2>&1 &&
  cmake --build "$work/grown" -j4 --target versifax_shared >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
# The grown library is the one built so: it alone has the grown option's call.
if ! nm -D --defined-only "$work/grown/libversifax.so.2" | grep -q ' versifax_options_grown$'; then
  echo "the scratch library was built without the grown options record"; exit 1
fi
runs_as_the_console "$work/grown" "a library whose options record grew"
