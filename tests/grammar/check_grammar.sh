#!/bin/sh
# Every line of 200 fluent poems of the shipped present-tense vocabulary,
# read as a sentence, parses in Debian's English parser (link-grammar), which
# judges it without the program's help; and the same vocabulary with every
# form group cut to its first form does not, so that the parser does tell
# the forms of the persons apart. Skipped (status 77) without link-parser.
set -eu
binary=$1
vocabulary=$2
command -v link-parser >/dev/null || { echo "skipped: link-parser (Debian's link-grammar) is missing"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The parser prints "N errors." (or "1 error.") after the last sentence.
errors() {
  "$binary" "$1" -N200 -S1 -W0 -F | grep -v '^$' | sed 's/[,.]$//' >"$scratch/lines"
  link-parser -batch <"$scratch/lines" 2>&1 | sed -n 's/^\([0-9]*\) errors*\.$/\1/p'
}
found=$(errors "$vocabulary")
[ "$found" = 0 ] || { echo "$found of $(wc -l <"$scratch/lines") fluent lines do not parse"; exit 1; }
sed -E 's/\{([^|{}]*)\|[^{}]*\}/\1/g' "$vocabulary" >"$scratch/one-form.txt"
control=$(errors "$scratch/one-form.txt")
[ "$control" -gt 0 ] || { echo "the parser took the lines of one form a person too: it tells nothing"; exit 1; }
echo "every one of $(wc -l <"$scratch/lines") fluent lines parses; with one form a person, $control do not"
