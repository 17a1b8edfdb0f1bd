// The slips -C finds in a vocabulary that loads, each in its own words: a
// table of small poet files and their whole reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "check/check.h"
#include "support/poet_text.h"
#include "support/session_test.h"

namespace {

// Runs small vocabularies through the checker and compares what it reports with the expected
// wording. The text goes to check_poet_bytes as bytes in memory, the result goes to write_report,
// and the report is read back from the session's text and text_length. The table holds the cases
// whose whole report is short enough to spell out, and one test walks it. The later tests look for
// a single line in a long report or count findings in the result itself. The tests work on the
// fixture's session, so a check must give back its session data and then its report text before
// the next one starts.
struct SlipCase {
  // Shown when an expectation fails. One test covers the whole table, so this is what tells which
  // case went wrong.
  const char* name;
  // The whole vocabulary, section markers included. It is a std::string because some cases join in
  // filler of about 64000 bytes or thousands of numbered lines, and one holds bytes that are not
  // UTF-8.
  std::string text;
  // The entire expected text, compared byte for byte, so it begins with what counts() returns.
  // Findings follow in order of their line, then their number, "1 finding" but "0 findings" and "2
  // findings"; notes and their own number come last. An entry quoted in a finding is cut after 72
  // bytes and ends in "...", which is why the filler in some reports is shorter than in the text:
  // "/thing/person/ " takes 15 bytes and leaves 57.
  std::string report;  // after the counts
};

// The counts of a report, for a vocabulary of the given parts.
std::string counts(int types, int nouns, int verbs, int exclamations, int qualities) {
  // The five numbers are all ints, so a swapped pair compiles and shows only as a failed
  // comparison: verbs come before exclamations, and qualities last. Types are counted wherever
  // they are named, on verb and quality lines too: one noun of /person/ with verbs for /ghost/ and
  // /spirit/ makes 3 types. The closing newline lets a case append its findings directly.
  return "Types: " + std::to_string(types) + "\nNouns: " + std::to_string(nouns) + "\nVerbs: " + std::to_string(verbs) +
         "\nExclamations: " + std::to_string(exclamations) + "\nQualities: " + std::to_string(qualities) + "\n";
}

// Two nouns with one type each, so a verb line such as /person/thing/ fixes which of them is the
// subject and which the object. This must stay above slip_cases: globals of one source file are
// initialized from top to bottom, and the table copies this string while it is built.
const std::string king_and_moon = "the king(he)/person/\nthe moon(it)/thing/\n";

const SlipCase slip_cases[] = {
    {"FormGroupsThatTheFluentComposerCannotRead",
     poet_text(
         "{I|me(i)/person/\n{we}(we)/person/\n{the king|him|his|he}(he)/person/\nthe queen}(she)/person/\n",
         "/person/person/\n*sub {waits|wait for *obj\n*sub {waits} for *obj\n*sub {a|b|c|d} *obj\n*sub waits} for "
         "*obj\n*sub {is|are|am} {kind|kind} to *obj\n",
         "", "oh {well},\n"),
     counts(1, 4, 5, 1, 0) +
         "Forms: 7 entries hold form groups, which only -F chooses; without it their braces stand in the poems as "
         "written\n"
         "Line 2: exclamation \"oh {well},\" holds a brace: an exclamation has no forms, so its braces stand in every "
         "poem as written.\n"
         "Line 5: noun \"{I|me\" holds a \"{\" that is not closed: close its group with \"}\", as {I|me}.\n"
         "Line 6: noun \"{we}\" holds the group \"{we}\" of one form: give it a form for each role, as {I|me}, or "
         "write "
         "the word alone.\n"
         "Line 7: noun \"{the king|him|his|he}\" holds the group \"{the king|him|his|he}\" of 4 forms: a noun's "
         "group has two, for the subject and the object, as {I|me}, or three, with its possessive, as {I|me|my}.\n"
         "Line 8: noun \"the queen}\" holds a \"}\" that closes no group: remove it, or open its group with \"{\".\n"
         "Line 12: verb \"*sub {waits|wait for *obj\" holds a \"{\" that is not closed: close its group with \"}\", as "
         "{waits|wait}.\n"
         "Line 13: verb \"*sub {waits} for *obj\" holds the group \"{waits}\" of one form: give it a form for each "
         "person, as {waits|wait}, or write the word alone.\n"
         "Line 14: verb \"*sub {a|b|c|d} *obj\" holds the group \"{a|b|c|d}\" of 4 forms: a verb's group has two "
         "forms, "
         "as {waits|wait}, or three, as {is|are|am}.\n"
         "Line 15: verb \"*sub waits} for *obj\" holds a \"}\" that closes no group: remove it, or open its group with "
         "\"{\".\n"
         "9 findings\n"},
    {"PronounPlacesAndPossessivesThatTheFluentComposerCannotRead",
     poet_text("the cattle{||'s}(they)/beast/\nthe lamp {*obj}(it)/beast/\n",
               "/beast/beast/\n*sub carried {*obj} off *obj\n*sub put {*obj} out\n*sub {*sub} took {*obj} up {*obj} "
               "*obj\n*sub saw *obj with {*pobj} eyes\n",
               "/beast/\n{bones|bones|bones'}(they)/beast/\n"),
     counts(1, 2, 4, 1, 1) +
         "Forms: 7 entries hold form groups, which only -F chooses; without it their braces stand in the poems as "
         "written\n"
         "Line 6: noun \"the lamp {*obj}\" holds \"{*obj}\", which only a verb's template holds, to place a pronoun "
         "object: remove it.\n"
         "Line 6: noun \"the lamp {*obj}\" holds \"*obj\" after its first byte: in place of *obj it grows without "
         "end, so no line with it as the object is ever written.\n"
         "Line 11: verb \"*sub put {*obj} out\" holds \"{*obj}\" but no bare \"*obj\": -F puts a phrase object there "
         "too. Write *obj where a phrase goes, as *sub carried {*obj} off *obj.\n"
         "Line 12: verb \"*sub {*sub} took {*obj} up {*obj} *obj\" holds \"{*sub}\": only the object has a place of "
         "its own as a pronoun, {*obj}; write the placeholder without braces.\n"
         "Line 12: verb \"*sub {*sub} took {*obj} up {*obj} *obj\" holds \"{*obj}\" 2 times: a template has one "
         "place for a pronoun object.\n"
         "Line 13: verb \"*sub saw *obj with {*pobj} eyes\" holds \"{*pobj}\": only the object has a place of its "
         "own as a pronoun, {*obj}; write the placeholder without braces.\n"
         "Line 17: quality \"{bones|bones|bones'}\" holds the group \"{bones|bones|bones'}\" of 3 forms: a "
         "quality's group has two, for the subject and the object, as {I|me}; only a noun has a possessive form.\n"
         "7 findings\n"},
    {"PronounPlacesAndPossessivesWrittenWellAreNoFinding",
     poet_text("the cattle{||'s}(they)/beast/\n{I|me|my}(i)/beast/\n",
               "/beast/beast/\n*sub carried {*obj} off *obj\n*sub {puts|put} {*obj} out *obj\n*sub {*obj} voit *obj\n",
               "/beast/\n{bones|bones}(they)/beast/\n"),
     counts(1, 2, 3, 1, 1) +
         "Forms: 6 entries hold form groups, which only -F chooses; without it their braces stand in the poems as "
         "written\n0 findings\n"},
    {"WellFormedFormGroupsAreNoFinding",
     poet_text("{I|me}(i)/person/\nthe geese(they)/person/\n", "/person/person/\n*sub {is|are|am} kind to *obj\n",
               "/person/\n{shadow|shade}(it)/person/\n"),
     counts(1, 2, 1, 1, 1) +
         "Forms: 3 entries hold form groups, which only -F chooses; without it their braces stand in the poems as "
         "written\n0 findings\n"},
    {"QualityThatFitsNoVerbWhereItsNounStands",
     poet_text(king_and_moon, "/person/thing/\n*sub looked at *obj\n", "/person/\ncrown(it)/thing/\n"),
     counts(2, 2, 1, 1, 1) +
         "Line 14: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a "
         "subject, it fits no verb\n1 finding\n"},
    {"QualityThatFitsNoVerbInEitherRole",
     poet_text(king_and_moon, "/person/thing/\n*sub looked at *obj\n/thing/person/\n*sub shone on *obj\n",
               "/person/\ncrown(it)/thing/\n"),
     counts(2, 2, 2, 1, 1) +
         "Line 16: quality \"crown\" can never appear: in place of a noun of /person/, as subject or as object, it "
         "fits no verb\n1 finding\n"},
    // A quality that fits no verb at all is said so, and only so.
    {"QualityThatFitsNoVerb",
     poet_text(king_and_moon, "/person/thing/\n*sub looked at *obj\n/thing/thing/\n*sub hid *obj\n",
               "/person/\ncrown(it)/gold/\n"),
     counts(3, 2, 2, 1, 1) +
         "Line 16: type /gold/ is named on this line only\nLine 16: quality \"crown\" fits no verb\n2 findings\n"},
    {"QualityThatFitsTheSameRoleAsItsNoun",
     poet_text(king_and_moon, "/person/thing/\n*sub looked at *obj\n/thing/thing/\n*sub hid *obj\n",
               "/person/\ncrown(it)/thing/\n"),
     counts(2, 2, 2, 1, 1) + "0 findings\n"},
    // The king stands as subject with the moon, whose partner types the
    // crown's verb needs too only when one noun carries both.
    {"QualityWhosePartnerMustCarryTwoTypes",
     poet_text("the king(he)/person/\nthe moon(it)/thing/sky/\n",
               "/person/thing/\n*sub looked at *obj\n/crown/sky/\n*sub shone in *obj\n",
               "/person/\ncrown(it)/crown/\n"),
     counts(4, 2, 2, 1, 1) + "0 findings\n"},
    // With a space, the shortest verb's five bytes besides its placeholders,
    // ",\n" and the terminator.
    {"ExclamationLongerThanAPoemHolds",
     poet_text("the king(he)/person/\n", "/person/person/\n*sub saw *obj\n", "",
               "oh\n" + std::string(63992, 'o') + "\n"),
     counts(1, 1, 1, 2, 0) + "Line 3: exclamation \"" + std::string(72, 'o') +
         "...\" holds 63992 bytes, more than a poem holds (64000) with a verb after it: a poem that draws it ends "
         "there. Shorten it.\n1 finding\n"},
    // It fits with the shortest verb, not with the longer one.
    {"ExclamationThatJustFits",
     poet_text("the king(he)/person/\n", "/person/person/\n*sub looked at *obj\n*sub saw *obj\n", "",
               std::string(63991, 'o') + "\n"),
     counts(1, 1, 2, 1, 0) + "0 findings\n"},
    {"LinesThatAreNotUtf8",
     poet_text("\xe9lise(she)/person/\n\xc3\xa9milie(she)/person/\n", "/person/person/\n*sub saw *obj\n", "",
               "h\xc3\xa9las\xff\n"),
     counts(1, 2, 1, 1, 0) +
         "Line 2: the line is not UTF-8 (its byte 7 begins no character): poems count its columns by bytes and give "
         "it no capital. Save the file as UTF-8.\n"
         "Line 5: the line is not UTF-8 (its byte 1 begins no character): poems count its columns by bytes and give "
         "it no capital. Save the file as UTF-8.\n2 findings\n"},
    {"VerbWhoseTypesNoNounCarriesNamesItsSubjectsType",
     poet_text("the king(he)/person/\n",
               "/person/person/\n*sub saw *obj\n/ghost/spirit/\n*sub haunted *obj\n/spirit/ghost/\n*sub feared *obj\n"),
     counts(3, 1, 3, 1, 0) +
         "Line 11: verb \"*sub haunted *obj\" can never be used: no noun or quality carries /ghost/\n"
         "Line 13: verb \"*sub feared *obj\" can never be used: no noun or quality carries /spirit/\n"
         "2 findings\n"},
    {"VerbThatLackedBothPlaceholders", poet_text("the king(he)/person/\n", "/person/person/\n*sub saw *obj\nslept\n"),
     counts(1, 1, 2, 1, 0) + "Line 10: verb \"*sub slept *obj\" lacked \"*sub\" and \"*obj\", which was added\n"
                             "1 finding\n"},
    // The blanks are the line's, after the "*sub " put in front of it.
    {"VerbWithBlanksBeforeItsAddedSubject",
     poet_text("the king(he)/person/\n", "/person/person/\n*sub saw *obj\n  slept by *obj\n"),
     counts(1, 1, 2, 1, 0) +
         "Line 10: verb \"*sub   slept by *obj\" lacked \"*sub\", which was added\n"
         "Line 10: verb \"*sub   slept by *obj\" begins with a blank, which goes into the poem: remove it.\n"
         "2 findings\n"},
    // A "*" alone, and the placeholders *psub, *pobj and *ref, are no slip.
    {"NoPlaceholderInEachKindOfLine",
     poet_text("the *Sub of *ob and *subj(he)/person/\nthe *psub cat(it)/person/\n",
               "/person/person/\n*sub met *Sub, *ob and *subj at *obj\n",
               "/person/\n*pobj *Sub, *ob and *subj(it)/person/\n", "oh *Sub, *ob and *subj * *ref\n"),
     counts(1, 2, 1, 1, 1) +
         "Line 2: exclamation \"oh *Sub, *ob and *subj * *ref\" holds \"*Sub\", which is no placeholder: the "
         "placeholders are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 2: exclamation \"oh *Sub, *ob and *subj * *ref\" holds \"*ob\", which is no placeholder: the "
         "placeholders are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 2: exclamation \"oh *Sub, *ob and *subj * *ref\" holds \"*subj\", which is no placeholder: the "
         "placeholders are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 5: noun \"the *Sub of *ob and *subj\" holds \"*Sub\", which is no placeholder: the placeholders are "
         "*sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 5: noun \"the *Sub of *ob and *subj\" holds \"*ob\", which is no placeholder: the placeholders are "
         "*sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 5: noun \"the *Sub of *ob and *subj\" holds \"*subj\", which is no placeholder: the placeholders are "
         "*sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 5: noun \"the *Sub of *ob and *subj\" holds \"*sub\" after its first byte: in place of *sub it grows "
         "without end, so no line with it as the subject is ever written.\n"
         "Line 10: verb \"*sub met *Sub, *ob and *subj at *obj\" holds \"*Sub\", which is no placeholder: the "
         "placeholders are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 10: verb \"*sub met *Sub, *ob and *subj at *obj\" holds \"*ob\", which is no placeholder: the "
         "placeholders are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 10: verb \"*sub met *Sub, *ob and *subj at *obj\" holds \"*subj\", which is no placeholder: the "
         "placeholders are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 14: quality \"*pobj *Sub, *ob and *subj\" holds \"*Sub\", which is no placeholder: the placeholders are "
         "*sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 14: quality \"*pobj *Sub, *ob and *subj\" holds \"*ob\", which is no placeholder: the placeholders are "
         "*sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 14: quality \"*pobj *Sub, *ob and *subj\" holds \"*subj\", which is no placeholder: the placeholders "
         "are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them.\n"
         "Line 14: quality \"*pobj *Sub, *ob and *subj\" holds \"*sub\": in place of *sub it grows without end, so no "
         "line with it as the subject is ever written.\n"
         "14 findings\n"},
    {"QualitiesWithBlanksThatGoIntoThePoem",
     poet_text("the king(he)/person/\n", "/person/person/\n*sub saw *obj\n",
               "/person/\n  crown(it)/person/\nhat (it)/person/\n"),
     counts(1, 1, 1, 1, 2) + "Line 13: quality \"  crown\" begins with a blank, which goes into the poem: remove it.\n"
                             "Line 14: quality \"hat \" has a blank before its \"(\", which goes into the poem: write "
                             "the marker right after the text, as the king(he).\n"
                             "2 findings\n"},
    // A noun's own placeholder at its first byte is replaced once; a
    // quality stands behind a possessive, so there it grows too.
    {"PhrasesThatGrowWithoutEnd",
     poet_text("the king(he)/person/\nx*obj(it)/person/\n*obj cat(it)/person/\n", "/person/person/\n*sub saw *obj\n",
               "/person/\n*sub crown(it)/person/\n"),
     counts(1, 3, 1, 1, 1) + "Line 6: noun \"x*obj\" holds \"*obj\" after its first byte: in place of *obj it grows "
                             "without end, so no line with it as the object is ever written.\n"
                             "Line 15: quality \"*sub crown\" holds \"*sub\": in place of *sub it grows without end, "
                             "so no line with it as the subject is ever written.\n"
                             "2 findings\n"},
    // Besides its placeholders, the long verb holds its filler and the five
    // spaces around them: 63997 bytes, with ",\n" and the terminator 64000.
    {"VerbThatJustFitsAPoem",
     poet_text("the king(he)/person/\n",
               "/person/person/\n*sub saw *obj\n*sub *psub *ref *pobj " + std::string(63992, 'w') + " *obj\n"),
     counts(1, 1, 2, 1, 0) + "0 findings\n"},
    {"VerbOneByteLongerThanAPoemHolds",
     poet_text("the king(he)/person/\n",
               "/person/person/\n*sub saw *obj\n*sub *psub *ref *pobj " + std::string(63993, 'w') + " *obj\n"),
     counts(1, 1, 2, 1, 0) + "Line 10: verb \"*sub *psub *ref *pobj " + std::string(50, 'w') +
         "...\" holds 63998 bytes besides its placeholders, more than a poem holds (64000): no line of it is ever "
         "written. Shorten it.\n"
         "1 finding\n"},
    {"QualityThatFitsNoVerbWhereItsNounStandsAsObject",
     poet_text(king_and_moon, "/thing/person/\n*sub shone on *obj\n", "/person/\ncrown(it)/thing/\n"),
     counts(2, 2, 1, 1, 1) + "Line 14: quality \"crown\" can never appear: in place of a noun of /person/, which "
                             "stands only as an object, it fits no verb\n"
                             "1 finding\n"},
    {"EndOfQualitiesAboveItsStart",
     "&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe king(he)/person/\n&ENDNOUNS\n&VERBS\n/person/person/\n"
     "*sub saw *obj\n&ENDVERBS\n&ENDQUALITIES\n/person/\ncrown(it)/person/\n&QUALITIES\n",
     counts(1, 1, 1, 1, 0) + "Line 11: &ENDQUALITIES stands above &QUALITIES (line 14): no quality is ever read. Move "
                             "it below the qualities.\n"
                             "1 finding\n"},
    {"TypeLineAfterTheLastVerbCutAt72Bytes",
     poet_text(king_and_moon, "/person/thing/\n*sub looked at *obj\n/thing/person/ " + std::string(80, 'w') + "\n"),
     counts(2, 2, 1, 1, 0) + "Line 11: the type line \"/thing/person/ " + std::string(57, 'w') +
         "...\" has no verb under it, so its types apply to none: put verbs under it, or remove it.\n"
         "1 finding\n"},
    {"VerbWithASlashAfterTheLastVerbCutAt72Bytes",
     poet_text(king_and_moon, "/person/thing/\n*sub looked at *obj\n*sub and/or " + std::string(80, 'w') + " *obj\n"),
     counts(2, 2, 1, 1, 0) + "Line 11: \"*sub and/or " + std::string(60, 'w') +
         "...\" holds a slash, so it is read as a type line, and it has no verb under it: a verb holds no slash.\n"
         "1 finding\n"},
    // More findings than a sort keeps in order by chance: those of line 5 in
    // the order the check makes them, its types from the last one named.
    // The types named once beside a type a verb takes lose no poem: they are notes, after the findings.
    {"FindingsOfOneLineKeepTheOrderTheyWereFoundIn",
     poet_text("  the stone (it)/person/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/\n  the king (he)/person/\n"),
     counts(21, 2, 1, 1, 0) +
         "Line 5: noun \"  the stone \" begins with a blank, which goes into the poem: remove it.\n"
         "Line 5: noun \"  the stone \" has a blank before its \"(\", which goes into the poem: write the marker right "
         "after the text, as the king(he).\n"
         "Line 6: noun \"  the king \" fits no verb\n"
         "Line 6: noun \"  the king \" begins with a blank, which goes into the poem: remove it.\n"
         "Line 6: noun \"  the king \" has a blank before its \"(\", which goes into the poem: write the marker right "
         "after the text, as the king(he).\n"
         "5 findings\n"
         "Line 5: type /t/ is named on this line only\n"
         "Line 5: type /s/ is named on this line only\n"
         "Line 5: type /r/ is named on this line only\n"
         "Line 5: type /q/ is named on this line only\n"
         "Line 5: type /p/ is named on this line only\n"
         "Line 5: type /o/ is named on this line only\n"
         "Line 5: type /n/ is named on this line only\n"
         "Line 5: type /m/ is named on this line only\n"
         "Line 5: type /l/ is named on this line only\n"
         "Line 5: type /k/ is named on this line only\n"
         "Line 5: type /j/ is named on this line only\n"
         "Line 5: type /i/ is named on this line only\n"
         "Line 5: type /h/ is named on this line only\n"
         "Line 5: type /g/ is named on this line only\n"
         "Line 5: type /f/ is named on this line only\n"
         "Line 5: type /e/ is named on this line only\n"
         "Line 5: type /d/ is named on this line only\n"
         "Line 5: type /c/ is named on this line only\n"
         "Line 5: type /b/ is named on this line only\n"
         "19 notes\n"},
    // Qualities are drawn by the types of a noun, never of a quality.
    {"QualitiesOfATypeThatOnlyAQualityCarries",
     poet_text("the king(he)/person/\n", "/person/person/\n*sub saw *obj\n",
               "/person/\ncrown(it)/person/gold/\n/gold/\nshine(it)/person/\n"),
     counts(2, 1, 1, 1, 2) + "Line 14: qualities of /gold/ can never be drawn: no noun carries it\n"
                             "1 finding\n"},
    // Every pair is tried: one in a thousand fits, which is no finding; one
    // in 2048 is.
    {"OneInAThousandPairsFitsAVerb",
     poet_text("the one(it)/a/\n" + numbered_lines(999, "stone #(it)/b/"),
               "/a/a/\n*sub met *obj\n/b/a/\n*sub saw *obj\n"),
     counts(2, 1000, 2, 1, 0) + "0 findings\n"},
    {"FewerThanOneInAThousandPairsFitAVerb",
     poet_text("the one(it)/a/\n" + numbered_lines(2047, "stone #(it)/b/"),
               "/a/a/\n*sub met *obj\n/b/a/\n*sub saw *obj\n"),
     counts(2, 2048, 2, 1, 0) +
         "Only 0.0488% of the pairs of nouns fit a verb (1 in 2048): a line whose phrases fit no verb draws about 2048 "
         "pairs of new nouns before one fits. Give more nouns the types that the verbs ask for.\n"
         "1 finding\n"},
    // 2 pairs in 2047 fit: a line draws 1023.5 pairs, said as 1024.
    {"FewerThanOneInAThousandPairsFitWithTheDrawsRounded",
     poet_text("the one(it)/a/\nthe other(it)/a/\n" + numbered_lines(2045, "stone #(it)/b/"),
               "/a/a/\n*sub met *obj\n/b/a/\n*sub saw *obj\n"),
     counts(2, 2047, 2, 1, 0) +
         "Only 0.0977% of the pairs of nouns fit a verb (1 in 1024): a line whose phrases fit no verb draws about 1024 "
         "pairs of new nouns before one fits. Give more nouns the types that the verbs ask for.\n"
         "1 finding\n"},
    // Past 2048 nouns the pairs are drawn as the composer draws them, from
    // the generator's first state: 1 in 2049 fits.
    {"FewerThanOneInAThousandDrawnPairsFitAVerb",
     poet_text("the one(it)/a/\n" + numbered_lines(2048, "stone #(it)/b/"),
               "/a/a/\n*sub met *obj\n/b/a/\n*sub saw *obj\n"),
     counts(2, 2049, 2, 1, 0) +
         "About 0.0489% of the pairs of nouns fit a verb (1 in 2043): a line whose phrases fit no verb draws about "
         "2043 pairs of new nouns before one fits. Give more nouns the types that the verbs ask for.\n"
         "1 finding\n"},
};

using SlipTest = SessionTest;

// Takes the cases in table order through the same session. The expectations do not stop the test,
// so one wrong report still lets the remaining cases run and be judged.
TEST_F(SlipTest, EachSlipIsReportedInItsOwnWords) {
  // The case is taken by reference, which avoids copying texts that reach 64000 bytes and keeps
  // the checked bytes alive in the table for as long as the result is in use.
  for (const SlipCase& c : slip_cases) {
    // The length is passed beside the pointer and counts bytes, not characters. That matters for
    // the case with "h\xc3\xa9las\xff", where the two bytes of the accented letter count
    // separately and the bad byte is therefore the 7th.
    CheckResult result = check_poet_bytes(&session, c.text.data(), static_cast<int64_t>(c.text.size()));
    // Slips do not make a check incomplete: this must hold for the cases with findings as well as
    // for those that report none.
    EXPECT_TRUE(result.complete) << c.name;
    // The report is written while the result and the session data are still there; after the next
    // line only the text is used.
    write_report(&session, result);
    // Done before the comparison on purpose: the report has to outlive the session data it was
    // made from, and reading it afterwards shows that it does.
    release_session(&session);
    // The string is built from the stored length, so the comparison covers exactly what was
    // written and does not depend on a terminator. A missing or extra line at the end fails as
    // surely as a wrong word.
    EXPECT_EQ(std::string(session.text, static_cast<size_t>(session.text_length)), c.report) << c.name;
    // The report has its own release, apart from release_session. It must come after the
    // comparison, which reads the text, and before the next case writes a report into the same
    // session.
    release_text(&session);
  }
}

// What -C says of `text`.
std::string report_of(Session* session, const std::string& text) {
  // The result is handed straight to write_report and not kept, so a test that needs the records
  // or the complete flag has to call check_poet_bytes itself. The text must stay alive through
  // this call; the caller's reference sees to that.
  write_report(session, check_poet_bytes(session, text.data(), static_cast<int64_t>(text.size())));
  // Same order as in the table test: the session data goes first, the report text stays until it
  // has been copied.
  release_session(session);
  // A copy is needed because the session's own text is released on the next line, while the
  // callers search the report and print it on failure after this function has returned.
  std::string report(session->text, static_cast<size_t>(session->text_length));
  // Leaves the session without a report, so that a test may call this function more than once.
  release_text(session);
  // The caller gets the complete report, counts and final number included, and picks out the line
  // it is about.
  return report;
}

// Past 2048 nouns, pairs are drawn: a share of fitting pairs too small for
// any drawn pair to fit is a finding too, for a line then draws about 400
// million pairs of new nouns (1 in 20000 squared) before one fits.
TEST_F(SlipTest, TooFewFittingPairsForAnyDrawnPairToFitAreAFinding) {
  // Of the 20000 nouns only "the one" carries /a/, so the single pair that fits is "the one" with
  // itself. The other two verbs ask for /c/, which no noun carries, only the quality "shade", so
  // they add no pair of nouns. In the table's cases every stone also fits as subject with "the
  // one" as object, which gives a share near 1 in the number of nouns; here it is 1 in the square
  // of that number.
  std::string text =
      poet_text("the one(it)/a/\n" + numbered_lines(19999, "stone #(it)/b/"),
                "/a/a/\n*sub met *obj\n/b/c/\n*sub hid *obj\n/c/c/\n*sub saw *obj\n", "/b/\nshade(it)/c/\n");
  // The report is too long to spell out, with 20000 nouns behind it, so it is fetched whole and
  // searched for one line.
  std::string report = report_of(&session, text);
  // The 4194304 draws are 2048 times 2048, as many pairs as the largest vocabulary that is still
  // tried in full. With one fitting pair in 400 million, that many draws would be expected to hit
  // it about 0.01 times, so finding none is the likely outcome. With no hit there is no share to
  // print, hence the wording "Fewer than" instead of a percentage. The newlines at both ends make
  // the search match a whole line, not a part of one.
  EXPECT_NE(report.find("\nFewer than 1 in 4194304 of the pairs of nouns fit a verb, for none of as many drawn does: a "
                        "line whose phrases fit no verb draws more than 4194304 pairs of new nouns before one fits. "
                        "Give more nouns the types that the verbs ask for.\n"),
            std::string::npos)
      << report;
}

// A second group of a type takes the place of the first, whose qualities
// then never appear in a poem.
TEST_F(SlipTest, TheQualitiesOfAGroupThatASecondGroupOfItsTypeReplacesAreAFinding) {
  std::string text = poet_text("the king(he)/person/\nthe queen(she)/person/\n", "/person/person/\n*sub saw *obj\n",
                               "/person/\ncrown(it)/person/\n/person/\nhat(it)/person/\n");
  // Reading the report through report_of also releases the session, so nothing is left to free
  // when the expectation below fails.
  std::string report = report_of(&session, text);
  // The finding stands on the type line of the group that loses, 13, and points to the one that
  // wins, 15. It names the quality that is lost, "crown", and not "hat", which is still drawn.
  EXPECT_NE(report.find("\nLine 13: the group of /person/ gives way to the later one on line 15, so \"crown\" is never "
                        "drawn: put the qualities of a type in one group.\n"),
            std::string::npos)
      << report;
}

// The check of qualities by role looks at 50 << 20 entries of many types at
// most; past them a quality counts as one that appears. Each quality here
// looks at every such entry, the nouns of /a/ and /b/, in vain, so the
// budget gives as many findings as the times it holds their number.
TEST_F(SlipTest, TheQualitiesByRoleAreCheckedUpToTheirBudgetExactly) {
  // Returns how many qualities are found never to appear when many_typed nouns carry two types
  // each. A crown carries /q/, so it could only be the subject of "*sub hid *obj", and that verb
  // wants an object of /z/, which nothing here carries. The search for such a partner therefore
  // runs through all the nouns of two types and costs many_typed looks per crown. The king and the
  // moon have one type each and do not count among them.
  auto findings_of = [&](int many_typed) {
    // There are 3201 crowns, one more than the budget can pay for in the first call below. With
    // 3200 or fewer, the count would be limited by the number of qualities and would say nothing
    // about the budget.
    std::string text = poet_text(
        "the king(he)/person/\nthe moon(it)/thing/\n" + numbered_lines(many_typed, "n#(it)/a/b/"),
        "/person/thing/\n*sub saw *obj\n/q/z/\n*sub hid *obj\n", "/person/\n" + numbered_lines(3201, "crown #(it)/q/"));
    // This test works on the result instead of the report, since it needs only a number and the
    // report would hold thousands of lines.
    CheckResult result = check_poet_bytes(&session, text.data(), static_cast<int64_t>(text.size()));
    // Filtering by kind is necessary, for this vocabulary has other slips: the verb that asks for
    // /z/ can never be used, and the nouns of /a/ and /b/ fit no verb.
    auto count = std::count_if(result.records, result.records + result.record_count,
                               [](const Record& record) { return record.kind == FindingKind::quality_never_appears; });
    // Comes after the records have been counted, and before the next call checks another text with
    // the same session. No report was written, so there is no text to release.
    release_session(&session);
    // A plain signed number that no longer depends on the records, which lets both calls be
    // compared after their session data is gone.
    return count;
  };
  // That is 52428800 looks. It repeats the checker's own limit, so the two have to change
  // together. The signed 64-bit type matches the signed count it is compared with.
  constexpr int64_t budget = int64_t{50} << 20;
  // 52428800 divided by 16384 leaves no remainder, so the 3200th crown uses up the last look and
  // still becomes a finding, while the 3201st gets none and counts as appearing. A limit that is
  // off by one look in the strict direction would give 3199 here.
  EXPECT_EQ(findings_of(1 << 14), budget >> 14) << "the budget holds 16384 entries 3200 times exactly";
  // With one noun more, 3200 crowns would need 52432000 looks, 3200 too many. The division rounds
  // down to 3199: a crown whose search is cut short by the budget counts as one that appears, not
  // as a finding.
  EXPECT_EQ(findings_of((1 << 14) + 1), budget / ((1 << 14) + 1));
}

}  // namespace
