#!/bin/sh
# Builds the Debian package in the build folder given, unpacks it into a
# scratch root and runs the installed program on the installed vocabulary.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cd "$build"
cpack -G DEB >"$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; exit 1; }
package=$(ls -t versifax_*_*.deb | head -n 1)
dpkg-deb --field "$package" Package Version Architecture
dpkg -x "$package" "$root/install"
for file in usr/bin/versifax usr/share/man/man1/versifax.1 usr/share/versifax/poet.txt \
            usr/share/versifax/sea.txt usr/share/versifax/city-night.txt usr/share/doc/versifax/poet-file.md; do
  [ -f "$root/install/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
status=0
printf q | "$root/install/usr/bin/versifax" "$root/install/usr/share/versifax/poet.txt" -S5 >"$root/out" || status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
# Two line feeds, six lines of poem, the last with a full stop, then the prompt.
if [ "$(head -c 2 "$root/out" | od -An -c | tr -d ' ')" != '\n\n' ] ||
   [ "$(tail -n 2 "$root/out" | head -n 1)" != "" ] ||
   [ "$(tail -n 1 "$root/out")" != "ENTER TO CONTINUE - Q = QUIT" ] ||
   [ "$(grep -c ',$' "$root/out")" -lt 5 ] || [ "$(grep -c '\.$' "$root/out")" -ne 1 ]; then
  echo "unexpected output:"; cat "$root/out"; exit 1
fi
echo "installed versifax printed a poem and the prompt"
