#!/bin/sh
# Installs the Python package as a user would, from a copy of the source tree
# (as a fresh clone elsewhere holds it): pip install of python/ into a fresh
# virtual environment, and the wheel of python3 -m build --wheel into
# another, after the copy is gone. In each, with no VERSIFAX_LIBRARY, the
# package's module loads its own copy of the library and prints what the
# console program prints. Nothing is fetched, and nothing outside the
# scratch folder, which is inside the build folder, changes (pip's and the
# build's temporary folders included); it is removed when the test passes.
# Skipped (status 77) without a Python that makes virtual environments and
# has setuptools and wheel.
set -eu
source=$1
scratch=$2
binary=$3
compiler=$4

# Debian's python3 first: another one earlier on PATH may not see Debian's
# setuptools and wheel.
python=
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import venv, setuptools, wheel' 2>/dev/null; then
    python=$(command -v "$candidate")
    break
  fi
done
[ -n "$python" ] || {
  echo "skipped: no python3 with venv, setuptools and wheel (apt-get install python3-venv python3-setuptools python3-wheel)"
  exit 77
}

rm -rf "$scratch"
mkdir -p "$scratch/tmp"
export TMPDIR="$scratch/tmp" CXX="$compiler" CMAKE_BUILD_PARALLEL_LEVEL=4 PYTHONDONTWRITEBYTECODE=1
unset VERSIFAX_LIBRARY PYTHONPATH
log=$scratch/log

[ ! -f "$source/CMakeCache.txt" ] || { echo "skipped: the tree holds its own build, which cannot be left out"; exit 77; }
# The tree as a clone holds it: no git folder, no build folder (any folder
# that holds a CMakeCache.txt), no Node packages, no earlier package build.
tree=$scratch/tree
mkdir "$tree"
tar -C "$source" --exclude=./.git --exclude-tag-all=CMakeCache.txt --exclude=./web/node_modules \
  --exclude=./python/build --exclude='./python/*.egg-info' --exclude=./python/dist -cf - . | tar -C "$tree" -xf -

make_environment() {
  "$python" -m venv --system-site-packages "$1" >"$log" 2>&1 || {
    cat "$log"
    echo "skipped: $python -m venv cannot make a virtual environment (apt-get install python3-venv)"
    exit 77
  }
}
# pip of the environment $1, with the command and arguments that follow, from
# no index and with no configuration, cache or version check of the user's.
pip() {
  environment=$1
  shift
  "$environment/bin/python" -m pip --isolated --disable-pip-version-check --no-cache-dir "$@" >"$log" 2>&1 ||
    { cat "$log"; echo "pip $* failed"; exit 1; }
}

started=$(date +%s)
make_environment "$scratch/venv"
pip "$scratch/venv" install --no-index --no-build-isolation "$tree/python"
echo "a fresh virtual environment and pip install of the tree: $(($(date +%s) - started)) s"

mkdir "$scratch/dist"
if "$python" -c 'import build' 2>/dev/null; then
  "$python" -m build --wheel --no-isolation --outdir "$scratch/dist" "$tree/python" >"$log" 2>&1 ||
    { cat "$log"; echo "python3 -m build --wheel failed"; exit 1; }
else
  echo "skipped: python3 -m build (apt-get install python3-build): the wheel is made with pip wheel"
  pip "$scratch/venv" wheel --no-index --no-build-isolation --no-deps --wheel-dir "$scratch/dist" "$tree/python"
fi
wheel=$(find "$scratch/dist" -name 'versifax-*.whl')
echo "the wheel: $(basename "$wheel")"
rm -rf "$tree"
make_environment "$scratch/wheel-venv"
pip "$scratch/wheel-venv" install --no-index "$wheel"

poet=$source/examples/sea.txt
broken=$scratch/broken.txt
printf '&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe king/a/\n&ENDNOUNS\n' >"$broken"
{
  "$binary" "$poet" -N3 -I -S7 -L4 -W40 || true
  "$binary" "$broken" || true
  echo "went on"
} >"$scratch/expected"

for environment in "$scratch/venv" "$scratch/wheel-venv"; do
  # Run from the scratch folder, so that no versifax.py of the tree is found.
  library=$(cd "$scratch" && "$environment/bin/python" -c 'import versifax; print(versifax._lib._name)')
  case $library in
    "$environment"/*/versifax.libs/libversifax.so.2) ;;
    *) echo "the package in $environment loaded $library, not its own copy of the library"; exit 1 ;;
  esac
  (cd "$scratch" && "$environment/bin/python" "$source/tests/package/poems.py" "$poet" "$broken") >"$scratch/got"
  if ! cmp -s "$scratch/expected" "$scratch/got"; then
    echo "the package in $environment printed other bytes than the console program:"
    diff "$scratch/expected" "$scratch/got" || true
    exit 1
  fi
  echo "the package in $(basename "$environment"), with its own library: the same bytes as the console program"
done
rm -rf "$scratch"
