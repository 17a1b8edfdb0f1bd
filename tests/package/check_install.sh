#!/bin/sh
# Builds Versifax in a scratch folder for a prefix there and installs it with
# cmake --install, then builds and runs, outside the build tree, programs that
# use the library as a host would: a C program found through pkg-config, the
# same program as a CMake project found through find_package(Versifax),
# linked shared and static, and a Python script through the installed
# binding. Each composes poems and meets a file that does not load; each must
# print what the console program prints, and go on after the failure. The
# installed program, with no argument in an empty folder, composes from the
# installed vocabulary. Nothing outside the scratch folder is changed (an
# install writes its manifest into the build it installs, so the build under
# test is not installed). Skipped (status 77) without a C compiler or
# pkg-config; the Python part is skipped without python3.
set -eu
source=$1
compiler=$2
command -v cc >/dev/null || { echo "skipped: no C compiler (cc)"; exit 77; }
command -v pkg-config >/dev/null || { echo "skipped: pkg-config is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" -DVERSIFAX_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/log" 2>&1 &&
  cmake --build "$work/build" -j >>"$work/log" 2>&1 &&
  cmake --install "$work/build" >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }

# With no argument, in a folder without poet.txt, the program reads the
# installed vocabulary: here one that only this check puts there.
printf '%s\n' '&EXCLAMATIONS' lo '&ENDEXCLAMATIONS' '&NOUNS' 'the installed file(it)/thing/' '&ENDNOUNS' \
  '&VERBS' /thing/thing/ '*sub answered *obj' '&ENDVERBS' '&QUALITIES' /thing/ 'voice(it)/thing/' '&ENDQUALITIES' \
  >"$prefix/share/versifax/poet.txt"
mkdir "$work/empty"
(cd "$work/empty" && printf q | "$prefix/bin/versifax" >"$work/got") || true
if ! grep -q answered "$work/got" || [ "$(tail -n 1 "$work/got")" != "ENTER TO CONTINUE - Q = QUIT" ]; then
  cat "$work/got"; echo "the installed program, with no argument, did not compose from the installed vocabulary"; exit 1
fi
echo "the installed program, with no argument, composes from the installed vocabulary"
# A poet.txt in the working folder comes before the installed one.
mkdir "$work/own"
printf '&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe owl(it)/bird/\n&ENDNOUNS\n&VERBS\n/bird/bird/\n*sub called to *obj\n&ENDVERBS\n&QUALITIES\n&ENDQUALITIES\n' >"$work/own/poet.txt"
(cd "$work/own" && printf q | "$prefix/bin/versifax" >"$work/got") || true
if ! grep -q "called to the owl" "$work/got" || grep -q answered "$work/got"; then
  cat "$work/got"; echo "the installed program, with no argument, did not prefer ./poet.txt"; exit 1
fi
echo "the installed program, with no argument, prefers ./poet.txt to the installed vocabulary"

poet=$source/examples/sea.txt
broken=$work/broken.txt
printf '&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe king/a/\n&ENDNOUNS\n' >"$broken"
# What every host must print: three poems with their seeds, as -N3 -I -S7
# -L4 -W40 gives them, then the message of the broken file and "went on".
{
  "$prefix/bin/versifax" "$poet" -N3 -I -S7 -L4 -W40 || true
  "$prefix/bin/versifax" "$broken" || true
  echo "went on"
} >"$work/expected"

mkdir "$work/consumer"
cp "$source/tests/package/poems.c" "$work/consumer/poems.c"

expect_same() {
  if ! cmp -s "$work/expected" "$work/got"; then
    echo "$1 printed other bytes than the console program:"
    diff "$work/expected" "$work/got" || true
    exit 1
  fi
  echo "$1: the same bytes as the console program"
}

# pkg-config, with the prefix as an installed library is found.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
cc -o "$work/poems" "$work/consumer/poems.c" $(pkg-config --cflags --libs versifax)
LD_LIBRARY_PATH="$prefix/lib" "$work/poems" "$poet" "$broken" >"$work/got"
expect_same "a C program built with pkg-config"

# find_package(Versifax), shared and static.
cat >"$work/consumer/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(poems C)
find_package(Versifax 2 REQUIRED)
add_executable(poems poems.c)
target_link_libraries(poems PRIVATE Versifax::versifax)
add_executable(poems_static poems.c)
target_link_libraries(poems_static PRIVATE Versifax::versifax_static)
EOF
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/log" 2>&1 &&
  cmake --build "$work/consumer/build" >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
"$work/consumer/build/poems" "$poet" "$broken" >"$work/got"
expect_same "a CMake project linked with Versifax::versifax"
"$work/consumer/build/poems_static" "$poet" "$broken" >"$work/got"
expect_same "a CMake project linked with Versifax::versifax_static"

# The installed Python binding, which finds the installed library itself.
if command -v python3 >/dev/null; then
  binding=$(find "$prefix" -name versifax.py | head -n 1)
  [ -n "$binding" ] || { echo "the Python binding is not installed"; exit 1; }
  PYTHONPATH=$(dirname "$binding") PYTHONDONTWRITEBYTECODE=1 python3 "$source/tests/package/poems.py" "$poet" "$broken" >"$work/got"
  expect_same "a Python script with the installed binding"
else
  echo "skipped: the Python binding: python3 is missing"
fi
