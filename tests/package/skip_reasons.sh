#!/bin/sh
# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST), since ctest shows no
# output of a skipped test: prints each line "skipped: why" of the run's log
# after the name of the test that printed it. While ctest runs, the log is
# still LastTest.log.tmp; LastTest.log is the run before.
log=$1/LastTest.log
[ -f "$log.tmp" ] && log=$log.tmp
[ -f "$log" ] || exit 0
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^skipped: / { print name " " $0 }' "$log"
