// -C on poet files that do not load: each fault of the table gives exactly
// its findings, while a normal run prints what it always printed.

#include "check/check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "support/poet_text.h"
#include "support/session_test.h"
#include "support/test_platform.h"

namespace {

using namespace std::literals;

// A vocabulary with comments and blank lines, so that findings must number
// the lines of the file as written.
const std::string base =
    "; a small vocabulary, with comments and blank lines\n"
    "\n"
    "&EXCLAMATIONS\n"
    "oh\n"
    "&ENDEXCLAMATIONS\n"
    "\n"
    "; the cast\n"
    "&NOUNS\n"
    "the king(he)/person/\n"
    "the moon(it)/thing/\n"
    "&ENDNOUNS\n"
    "\n"
    "&VERBS\n"
    "/person/thing/\n"
    "*sub looked at *obj\n"
    "&ENDVERBS\n"
    "\n"
    "&QUALITIES\n"
    "/person/\n"
    "crown(it)/thing/\n"
    "&ENDQUALITIES\n";

// One fault each: the base with `from` replaced by `to` (or `to` alone),
// what a normal run prints, and what -C prints.
struct BrokenFile {
  // Appears in the failure message of every comparison made for the entry. The two loops over the
  // table run many entries inside one test, so without it a mismatch would not tell which entry it
  // came from.
  const char* name;
  const char* from;
  // A std::string because some entries put a NUL byte into the file. Those literals need the s
  // suffix, which takes the length from the literal: "\0&QUALITIES"s holds 11 bytes, while the
  // same literal without the suffix would stop at its first byte and give an empty string.
  std::string to;
  // Compared byte for byte, the spelling of the messages and the byte \x08 included. A normal run
  // stops at its first fault, so this text tells of one fault even where `findings` lists several.
  std::string normal;
  // The full report: the totals if the check came that far, the findings, then their count ("1
  // finding", "2 findings"). In the table, findings without a line come first and the others
  // follow by line number. The leading "Types: " also decides which ending the test expects, so an
  // entry must have the totals exactly when its check runs to the end.
  std::string findings;
};

// `count` bytes of "w", to make a line longer than a finding quotes.
std::string filler(int count) { return std::string(static_cast<size_t>(count), 'w'); }

// A vocabulary in which no verb fits any pair of nouns, and nothing else is
// found: the nouns carry /t1/ to /tN/, the verbs ask for /tj/ and /xj/ for j
// up to `pairs` (for j past N, /t1/ and /xj/), and a quality of /t1/ carries
// every /xj/.
std::string unfitting(int nouns, int pairs) {
  // Verb j asks for subject /tj/, which noun j carries, and object /xj/, which no noun carries, so
  // no pair of nouns fits. The smaller of the two counts keeps the verbs to subject types that
  // some noun has. The calls in the table have at least as many pairs as nouns; with fewer, the
  // later nouns would carry types named on one line alone, which is a finding of its own.
  std::string verbs = numbered_lines(std::min(nouns, pairs), "/t#/x#/\n*sub met *obj");
  // Verbs past the last noun borrow /t1/ as subject: a /tj/ that no noun carries would bring
  // further findings about that verb and that type. For unfitting(11, 12) this adds the single
  // pair /t1/x12/, which makes 12 verbs and 11 + 12 = 23 types, as the entry's totals say.
  for (int j = nouns + 1; j <= pairs; ++j) verbs += "/t1/x" + std::to_string(j) + "/\n*sub met *obj\n";
  // One quality carries /t1/ and all the object types. It gives each /xj/ a second line that names
  // it and a carrier besides the nouns; otherwise the report would also say that the type is named
  // on one line only and that the verb can never be used, as it does for MistypedType.
  std::string shade = "shade(it)/t1/";
  for (int j = 1; j <= pairs; ++j) shade += "x" + std::to_string(j) + "/";
  return poet_text(numbered_lines(nouns, "n#(it)/t#/"), verbs, "/t1/\n" + shade + "\n");
}

// Reports fall into two groups. A missing marker, an end marker above its start, or a section
// without a noun, verb or exclamation ends the check before the totals; later faults are reported
// below the totals, and there "Qualities: 0" is possible. Entries named CutAt72Bytes pin the
// quoting limit: "the king" and 80 w's are quoted as 8 + 64 = 72 bytes and "...", while 8 + 56 + 8
// = 72 bytes are quoted whole. A change of `base` shifts the line and byte numbers written here.
const BrokenFile broken_files[] = {
    {"EmptyFile", nullptr, "",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "The file holds no text: it is empty, or holds only comments and blank lines. A poet file has four sections; see "
     "the guide to the poet file.\n"
     "1 finding\n"},
    {"OnlyCommentsAndBlankLines", nullptr, "; nothing\n\n;more\n",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "The file holds no text: it is empty, or holds only comments and blank lines. A poet file has four sections; see "
     "the guide to the poet file.\n"
     "1 finding\n"},
    {"NulFirst", "; a small", "\0; a small"s,
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "The file holds no text: it is empty, or holds only comments and blank lines. A poet file has four sections; see "
     "the guide to the poet file.\n"
     "Line 1: a NUL byte (byte 1 of the file) ends the file's text here: the 262 bytes after it are never read. Remove "
     "it.\n"
     "2 findings\n"},
    {"NulInside", "&QUALITIES", "\0&QUALITIES"s,
     "Couldnt find &QUALITIES\n"
     "Couldnt load poet\n",
     "No line is &QUALITIES, the start of the qualities section: add it on a line of its own, before the qualities.\n"
     "No line is &ENDQUALITIES, the end of the qualities section: add it on a line of its own, after the qualities.\n"
     "Line 18: a NUL byte (byte 212 of the file) ends the file's text here: the 51 bytes after it are never read. "
     "Remove it.\n"
     "3 findings\n"},
    {"Prose", nullptr, "It was a dark and stormy night.\nThe rain fell.\n",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "No line names a type: a type is a name between two slashes, as /person/, and every noun, quality and verb group "
     "needs one.\n"
     "The file has none of the section markers &EXCLAMATIONS, &ENDEXCLAMATIONS, &NOUNS, &ENDNOUNS, &VERBS, &ENDVERBS, "
     "&QUALITIES and &ENDQUALITIES: it is no poet file, or its markers are misspelt.\n"
     "2 findings\n"},
    // One line without a line feed is text all the same.
    {"OneLineOfProse", nullptr, "It was a dark and stormy night.",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "No line names a type: a type is a name between two slashes, as /person/, and every noun, quality and verb group "
     "needs one.\n"
     "The file has none of the section markers &EXCLAMATIONS, &ENDEXCLAMATIONS, &NOUNS, &ENDNOUNS, &VERBS, &ENDVERBS, "
     "&QUALITIES and &ENDQUALITIES: it is no poet file, or its markers are misspelt.\n"
     "2 findings\n"},
    {"NoStartMarker", "&EXCLAMATIONS\n", "",
     "Couldnt find &EXCLAMATIONS\n"
     "Couldnt load poet\n",
     "No line is &EXCLAMATIONS, the start of the exclamations section: add it on a line of its own, before the "
     "exclamations.\n"
     "1 finding\n"},
    {"MarkerInLowerCase", "&NOUNS\n", "&Nouns\n",
     "Couldnt find &NOUNS\n"
     "Couldnt load poet\n",
     "Line 8: \"&Nouns\" is not the marker &NOUNS: a marker stands alone at the start of its line, in capitals.\n"
     "1 finding\n"},
    {"MarkerWithBlankInFront", "&VERBS\n", "  &VERBS\n",
     "Couldnt find &VERBS\n"
     "Couldnt load poet\n",
     "Line 13: \"  &VERBS\" is not the marker &VERBS: a marker stands alone at the start of its line, in capitals.\n"
     "1 finding\n"},
    {"NoEndMarker", "&ENDVERBS\n", "",
     "Couldnt find &ENDVERBS\n"
     "Couldnt load poet\n",
     "No line is &ENDVERBS, the end of the verbs section: add it on a line of its own, after the verbs.\n"
     "1 finding\n"},
    {"NoEndOfExclamations", "&ENDEXCLAMATIONS\n", "",
     "Couldnt find &ENDEXCLAMATIONS\n"
     "Couldnt load poet\n",
     "No line is &ENDEXCLAMATIONS, the end of the exclamations section: add it on a line of its own, after the "
     "exclamations.\n"
     "1 finding\n"},
    {"NoStartOfNouns", "&NOUNS\n", "",
     "Couldnt find &NOUNS\n"
     "Couldnt load poet\n",
     "No line is &NOUNS, the start of the nouns section: add it on a line of its own, before the nouns.\n"
     "1 finding\n"},
    {"NoEndOfNouns", "&ENDNOUNS\n", "",
     "Couldnt find &ENDNOUNS\n"
     "Couldnt load poet\n",
     "No line is &ENDNOUNS, the end of the nouns section: add it on a line of its own, after the nouns.\n"
     "1 finding\n"},
    {"NoStartOfVerbs", "&VERBS\n", "",
     "Couldnt find &VERBS\n"
     "Couldnt load poet\n",
     "No line is &VERBS, the start of the verbs section: add it on a line of its own, before the verbs.\n"
     "1 finding\n"},
    {"NoStartOfQualities", "&QUALITIES\n", "",
     "Couldnt find &QUALITIES\n"
     "Couldnt load poet\n",
     "No line is &QUALITIES, the start of the qualities section: add it on a line of its own, before the qualities.\n"
     "1 finding\n"},
    {"NoEndOfQualities", "&ENDQUALITIES\n", "",
     "Couldnt find &ENDQUALITIES\n"
     "Couldnt load poet\n",
     "No line is &ENDQUALITIES, the end of the qualities section: add it on a line of its own, after the qualities.\n"
     "1 finding\n"},
    // On the first line the loader keeps (after the comments), which the search for it must not pass over.
    {"MisspeltFirstMarkerCutAt72Bytes", "&EXCLAMATIONS\n", std::string(70, ' ') + "&exclamations\n",
     "Couldnt find &EXCLAMATIONS\n"
     "Couldnt load poet\n",
     "Line 3: \"" + std::string(70, ' ') +
         "&e...\" is not the marker &EXCLAMATIONS: a marker stands alone at the start of its line, in capitals.\n"
         "1 finding\n"},
    {"EmptySection", "the king(he)/person/\nthe moon(it)/thing/\n", "",
     "No nouns found\n"
     "Couldnt load poet\n",
     "Line 8: the nouns section holds no noun: put at least one between &NOUNS and &ENDNOUNS.\n"
     "1 finding\n"},
    {"EndMarkerAboveStart", "&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n", "&ENDEXCLAMATIONS\noh\n&EXCLAMATIONS\n",
     "Dodgy exclamation data\n"
     "Couldnt load poet\n",
     "Line 3: &ENDEXCLAMATIONS stands above &EXCLAMATIONS (line 5): a section is the lines between its start and its "
     "end, so move &ENDEXCLAMATIONS below the exclamations.\n"
     "1 finding\n"},
    {"VerbsSectionOfTypeLinesOnly", "*sub looked at *obj\n", "/thing/person/\n",
     "There arent any verbs\n"
     "Couldnt load poet\n",
     "Line 13: the verbs section holds type lines only: put verb lines under each type line.\n"
     "1 finding\n"},
    {"ExclamationMarkersAdjacent", "oh\n", "",
     "Dodgy exclamation data\n"
     "Couldnt load poet\n",
     "Line 3: the exclamations section holds no exclamation: put at least one between &EXCLAMATIONS and "
     "&ENDEXCLAMATIONS.\n"
     "1 finding\n"},
    {"NounsEndAboveStart", "&NOUNS\nthe king(he)/person/\nthe moon(it)/thing/\n&ENDNOUNS\n",
     "&ENDNOUNS\nthe king(he)/person/\nthe moon(it)/thing/\n&NOUNS\n",
     "No nouns found\n"
     "Couldnt load poet\n",
     "Line 8: &ENDNOUNS stands above &NOUNS (line 11): a section is the lines between its start and its end, so move "
     "&ENDNOUNS below the nouns.\n"
     "1 finding\n"},
    {"VerbsEndAboveStart", "&VERBS\n/person/thing/\n*sub looked at *obj\n&ENDVERBS\n",
     "&ENDVERBS\n/person/thing/\n*sub looked at *obj\n&VERBS\n",
     "There arent any verbs\n"
     "Couldnt load poet\n",
     "Line 13: &ENDVERBS stands above &VERBS (line 16): a section is the lines between its start and its end, so move "
     "&ENDVERBS below the verbs.\n"
     "1 finding\n"},
    {"VerbMarkersAdjacent", "/person/thing/\n*sub looked at *obj\n", "",
     "There arent any verbs\n"
     "Couldnt load poet\n",
     "Line 13: the verbs section holds no verb: put at least one between &VERBS and &ENDVERBS.\n"
     "1 finding\n"},
    {"NounWithoutMarker", "the king(he)/person/", "the king/person/",
     "Trouble on line:\n"
     "the king/person/\n"
     "Couldnt find genda of noun\n"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king/person/\" has no gender marker: write one of (he), (she), (it), (they), (i) and (we) "
     "after its text, in lower case.\n"
     "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, "
     "it fits no verb\n"
     "2 findings\n"},
    {"NounWithCapitalMarker", "the king(he)/person/", "the king(He)/person/",
     "Trouble on line:\n"
     "the king(He)/person/\n"
     "Couldnt find genda of noun\n"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king(He)/person/\" has no gender marker (\"(He)\" is none): write one of (he), (she), (it), "
     "(they), (i) and (we) after its text, in lower case.\n"
     "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, "
     "it fits no verb\n"
     "2 findings\n"},
    {"NounWithoutMarkerCutAt72Bytes", "the king(he)/person/", "the king" + filler(80) + "/person/",
     "Trouble on line:\n"
     "the king" +
         filler(80) +
         "/person/\n"
         "Couldnt find genda of noun\n"
         "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king" +
         filler(64) +
         "...\" has no gender marker: write one of (he), (she), (it), (they), (i) and (we) after its text, in lower "
         "case.\n"
         "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, "
         "it fits no verb\n"
         "2 findings\n"},
    {"NounWithoutMarkerOf72BytesQuotedWhole", "the king(he)/person/", "the king" + filler(56) + "/person/",
     "Trouble on line:\n"
     "the king" +
         filler(56) +
         "/person/\n"
         "Couldnt find genda of noun\n"
         "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king" +
         filler(56) +
         "/person/\" has no gender marker: write one of (he), (she), (it), (they), (i) and (we) after its text, in "
         "lower case.\n"
         "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, "
         "it fits no verb\n"
         "2 findings\n"},
    // A parenthesis of up to 16 bytes is quoted as the marker it is not; a longer one is not quoted.
    {"NounWithAnOddMarkerOf16Bytes", "the king(he)/person/", "the king(His Majesty Jr)/person/",
     "Trouble on line:\n"
     "the king(His Majesty Jr)/person/\n"
     "Couldnt find genda of noun\n"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king(His Majesty Jr)/person/\" has no gender marker (\"(His Majesty Jr)\" is none): write one "
     "of (he), (she), (it), (they), (i) and (we) after its text, in lower case.\n"
     "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, it "
     "fits no verb\n"
     "2 findings\n"},
    {"NounWithAParenthesisTooLongToQuote", "the king(he)/person/", "the king(His Majesty Snr)/person/",
     "Trouble on line:\n"
     "the king(His Majesty Snr)/person/\n"
     "Couldnt find genda of noun\n"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king(His Majesty Snr)/person/\" has no gender marker: write one of (he), (she), (it), (they), "
     "(i) and (we) after its text, in lower case.\n"
     "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, it "
     "fits no verb\n"
     "2 findings\n"},
    {"NounWithAnUnclosedParenthesis", "the king(he)/person/", "the king(he/person/",
     "Trouble on line:\n"
     "the king(he/person/\n"
     "Couldnt find genda of noun\n"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king(he/person/\" has no gender marker: write one of (he), (she), (it), (they), (i) and (we) "
     "after its text, in lower case.\n"
     "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, it "
     "fits no verb\n"
     "2 findings\n"},
    {"QualityWithACapitalMarker", "crown(it)/thing/", "crown(It)/thing/",
     "Trouble on line:\n"
     "crown(It)/thing/\n"
     "Couldnt find genda of noun\n"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 20: quality \"crown(It)/thing/\" has no gender marker (\"(It)\" is none): write one of (he), (she), (it), "
     "(they), (i) and (we) after its text, in lower case.\n"
     "Line 20: quality \"crown\" can never appear: in place of a noun of /person/, which stands only as a subject, it "
     "fits no verb\n"
     "2 findings\n"},
    {"NounWithoutTypes", "the king(he)/person/", "the king(he)",
     "No types found for verb\x08"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king(he)\" has no type: write its types after the marker, each between slashes, as the "
     "king(he)/person/.\n"
     "1 finding\n"},
    {"NounWithOneSlash", "the king(he)/person/", "the king(he)/person",
     "No types found for verb\x08"
     "It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king(he)/person\" has no type (it holds one slash): write its types after the marker, each "
     "between slashes, as the king(he)/person/.\n"
     "1 finding\n"},
    {"NounWithoutTypesCutAt72Bytes", "the king(he)/person/", "the king(he) " + filler(80),
     "No types found for verb\x08It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 9: noun \"the king(he) " +
         filler(59) +
         "...\" has no type: write its types after the marker, each between slashes, as the king(he)/person/.\n"
         "1 finding\n"},
    {"QualityWithoutTypes", "crown(it)/thing/", "crown(it)", "No types found for verb\x08It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 20: quality \"crown(it)\" has no type: write its types after the marker, each between slashes, as the "
     "king(he)/person/.\n"
     "1 finding\n"},
    {"VerbsBeginWithAVerb", "/person/thing/\n*sub looked", "*sub looked",
     "corrupt verb data 1\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the verbs section begins with the verb \"*sub looked at *obj\", which has no type line above it: begin "
     "the section with a type line, as /person/thing/.\n"
     "1 finding\n"},
    {"VerbsBeginWithAVerbCutAt72Bytes", "/person/thing/\n*sub looked at *obj", "*sub looked at *obj " + filler(80),
     "corrupt verb data 1\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the verbs section begins with the verb \"*sub looked at *obj " +
         filler(52) +
         "...\", which has no type line above it: begin the section with a type line, as /person/thing/.\n"
         "1 finding\n"},
    {"TypeLineWithoutObject", "/person/thing/\n", "/person/\n",
     "Subject = /person/\n"
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the type line \"/person/\" names the subject's type /person/ but no object's type: write both, as "
     "/person/thing/.\n"
     "1 finding\n"},
    {"TypeLineWithBlankInFront", "/person/thing/\n", " /person/thing/\n",
     "Object = /person/\n"
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the type line \" /person/thing/\" begins with a blank: write it with nothing in front, as "
     "/person/thing/.\n"
     "1 finding\n"},
    {"VerbWithASlash", "*sub looked at *obj\n", "*sub and/or *obj\n*sub looked at *obj\n",
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the type line \"/person/thing/\" has no verb under it, so its types apply to none: put verbs under it, "
     "or remove it.\n"
     "Line 15: \"*sub and/or *obj\" holds a slash, so it is read as a type line, but it does not begin with a type: a "
     "verb holds no slash, and a type line begins with its subject's type, as /person/thing/.\n"
     "2 findings\n"},
    {"TypeLineWithoutObjectCutAt72Bytes", "/person/thing/\n", "/person/" + filler(80) + "\n",
     "Subject = /person/\n"
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the type line \"/person/" +
         filler(64) +
         "...\" names the subject's type /person/ but no object's type: write both, as /person/thing/.\n"
         "1 finding\n"},
    {"TypeLineWithoutTypesCutAt72Bytes", "/person/thing/\n", "/" + filler(80) + "\n",
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the type line \"/" +
         filler(71) +
         "...\" names no type: write the subject's and the object's types, each between slashes, as /person/thing/.\n"
         "1 finding\n"},
    {"TypeLineWithBlankInFrontCutAt72Bytes", "/person/thing/\n", " /person/thing/" + filler(80) + "\n",
     "Object = /person/\n"
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the type line \" /person/thing/" +
         filler(57) +
         "...\" begins with a blank: write it with nothing in front, as /person/thing/.\n"
         "1 finding\n"},
    {"VerbWithASlashCutAt72Bytes", "*sub looked at *obj\n",
     "*sub and/or " + filler(80) + " *obj\n*sub looked at *obj\n",
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 14: the type line \"/person/thing/\" has no verb under it, so its types apply to none: put verbs under it, "
     "or remove it.\n"
     "Line 15: \"*sub and/or " +
         filler(60) +
         "...\" holds a slash, so it is read as a type line, but it does not begin with a type: a verb holds no slash, "
         "and a type line begins with its subject's type, as /person/thing/.\n"
         "2 findings\n"},
    // The fault of the line comes first, then what the check of type lines finds in it.
    {"VerbWithASlashBeforeATypeLine", "*sub looked at *obj\n",
     "*sub looked at *obj\n*sub and/or *obj\n/thing/person/\n*sub lit *obj\n",
     "Corrupt verb data 2\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 2\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 16: \"*sub and/or *obj\" holds a slash, so it is read as a type line, but it does not begin with a type: a "
     "verb holds no slash, and a type line begins with its subject's type, as /person/thing/.\n"
     "Line 16: \"*sub and/or *obj\" holds a slash, so it is read as a type line, and it has no verb under it: a verb "
     "holds no slash.\n"
     "2 findings\n"},
    {"QualitiesBeginWithAQuality", "/person/\ncrown", "crown",
     "Corrupt quality data\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the qualities section begins with the quality \"crown(it)/thing/\": begin each group with the line of "
     "its type, as /person/.\n"
     "1 finding\n"},
    {"GroupOfTwoTypes", "/person/\ncrown", "/person/thing/\ncrown",
     "Failed to find type\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the group's type line \"/person/thing/\" is not one type's name alone: write the type and nothing else, "
     "as /person/.\n"
     "1 finding\n"},
    {"QualitiesBeginWithAQualityCutAt72Bytes", "/person/\ncrown", "crown" + filler(80),
     "Corrupt quality data\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the qualities section begins with the quality \"crown" +
         filler(67) +
         "...\": begin each group with the line of its type, as /person/.\n"
         "1 finding\n"},
    {"GroupNamingNoTypeCutAt72Bytes", "/person/\ncrown", "person" + filler(80) + "\ncrown",
     "Failed to find type\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: \"person" +
         filler(66) +
         "...\" holds no \"(\", so it is read as a group's type line, but it names no type: write the group's type, as "
         "/person/, or give the quality its gender marker and types.\n"
         "1 finding\n"},
    {"GroupTypeLineWithABlankInFront", "/person/\ncrown", " /person/\ncrown",
     "Failed to find type\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the group's type line \" /person/\" is not one type's name alone: write the type and nothing else, as "
     "/person/.\n"
     "1 finding\n"},
    {"GroupOfTwoTypesCutAt72Bytes", "/person/\ncrown", "/person/thing/" + filler(80) + "\ncrown",
     "Failed to find type\n"
     "Couldnt load poet\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the group's type line \"/person/thing/" +
         filler(58) +
         "...\" is not one type's name alone: write the type and nothing else, as /person/.\n"
         "1 finding\n"},
    {"QualityWithoutMarker", "crown(it)/thing/", "crown/thing/",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the group of /person/ holds no quality: put qualities under it, or remove the line.\n"
     "Line 20: \"crown/thing/\" holds no \"(\", so it is read as a group's type line, but it is no type's name: if it "
     "is a quality, give it its gender marker, as crown(it)/thing/.\n"
     "2 findings\n"},
    {"GroupWithoutQualities", "crown(it)/thing/\n", "",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the group of /person/ holds no quality: put qualities under it, or remove the line.\n"
     "1 finding\n"},
    {"QualityWithoutMarkerCutAt72Bytes", "crown(it)/thing/", "crown" + filler(80) + "/thing/",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the group of /person/ holds no quality: put qualities under it, or remove the line.\n"
     "Line 20: \"crown" +
         filler(67) +
         "...\" holds no \"(\", so it is read as a group's type line, but it is no type's name: if it is a quality, "
         "give it its gender marker, as crown(it)/thing/.\n"
         "2 findings\n"},
    {"GroupWithoutQualitiesCutAt72Bytes", "/person/\ncrown(it)/thing/\n", "/" + filler(80) + "/\n",
     "Couldnt allocate 0 bytes\n"
     "Ran out of memory\n",
     "Types: 3\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 0\n"
     "Line 19: the group of /" +
         filler(71) +
         "... holds no quality: put qualities under it, or remove the line.\n"
         "Line 19: type /" +
         filler(80) +
         "/ is named on this line only\n"
         "2 findings\n"},
    {"MistypedType", "the king(he)/person/", "the king(he)/persn/",
     "No verb fits any pair of nouns\n"
     "Couldnt load poet\n",
     "Types: 3\n"
     "Nouns: 2\n"
     "Verbs: 1\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "No verb fits any pair of nouns: the nouns carry /persn/ and /thing/, and the verbs ask for /person/ and /thing/ "
     "(line 15) as subject and object. Give some nouns the types that a verb asks for, or a verb the types that the "
     "nouns carry.\n"
     "Line 9: noun \"the king\" fits no verb\n"
     "Line 9: type /persn/ is named on this line only\n"
     "Line 15: verb \"*sub looked at *obj\" can never be used: no noun or quality carries /person/\n"
     "Line 19: qualities of /person/ can never be drawn: no noun carries it\n"
     "5 findings\n"},
    // The verbs section runs on past the qualities: its check of type lines
    // comes before the faults of the qualities on the same line.
    {"QualitiesInsideTheVerbsSection", "&ENDVERBS\n\n&QUALITIES\n/person/\ncrown(it)/thing/\n",
     "&QUALITIES\n/person/\ncrown(it)/thing\n&ENDVERBS\n", "No types found for verb\x08It went wrong\n",
     "Types: 2\n"
     "Nouns: 2\n"
     "Verbs: 2\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "Line 16: verb \"*sub &QUALITIES *obj\" lacked \"*sub\" and \"*obj\", which was added\n"
     "Line 17: the type line \"/person/\" has no verb under it, so its types apply to none: put verbs under it, or "
     "remove it.\n"
     "Line 18: \"crown(it)/thing\" holds a slash, so it is read as a type line, and it has no verb under it: a verb "
     "holds no slash.\n"
     "Line 18: quality \"crown(it)/thing\" has no type (it holds one slash): write its types after the marker, each "
     "between slashes, as the king(he)/person/.\n"
     "Line 19: \"&ENDVERBS\" holds no \"(\", so it is read as a group's type line, but it names no type: write the "
     "group's type, as /person/, or give the quality its gender marker and types.\n"
     "5 findings\n"},
    // The lists of the types the nouns carry and of the pairs the verbs ask
    // for: each item once, where it is first met, ten at most.
    {"NoVerbFitsOneTypeAndThreePairsOfFourVerbs", nullptr,
     poet_text("the king(he)/person/\nthe queen(she)/person/\n",
               "/person/ghost/\n*sub feared *obj\n/person/star/\n*sub watched *obj\n/person/ghost/\n*sub fled *obj\n"
               "/person/moon/\n*sub sang to *obj\n",
               "/person/\nshadow(it)/person/ghost/star/moon/\n"),
     "No verb fits any pair of nouns\n"
     "Couldnt load poet\n",
     "Types: 4\n"
     "Nouns: 2\n"
     "Verbs: 4\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "No verb fits any pair of nouns: the nouns carry /person/, and the verbs ask for /person/ and /ghost/ (line 10), "
     "/person/ and /star/ (line 12) and /person/ and /moon/ (line 16) as subject and object. Give some nouns the types "
     "that a verb asks for, or a verb the types that the nouns carry.\n"
     "1 finding\n"},
    {"NoVerbFitsTwoTypesAndTwoPairs", nullptr, unfitting(2, 2),
     "No verb fits any pair of nouns\n"
     "Couldnt load poet\n",
     "Types: 4\n"
     "Nouns: 2\n"
     "Verbs: 2\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "No verb fits any pair of nouns: the nouns carry /t1/ and /t2/, and the verbs ask for /t1/ and /x1/ (line 10) and "
     "/t2/ and /x2/ (line 12) as subject and object. Give some nouns the types that a verb asks for, or a verb the "
     "types that the nouns carry.\n"
     "1 finding\n"},
    {"NoVerbFitsTenTypesAndTenPairs", nullptr, unfitting(10, 10),
     "No verb fits any pair of nouns\n"
     "Couldnt load poet\n",
     "Types: 20\n"
     "Nouns: 10\n"
     "Verbs: 10\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "No verb fits any pair of nouns: the nouns carry /t1/, /t2/, /t3/, /t4/, /t5/, /t6/, /t7/, /t8/, /t9/ and /t10/, "
     "and the verbs ask for /t1/ and /x1/ (line 18), /t2/ and /x2/ (line 20), /t3/ and /x3/ (line 22), /t4/ and /x4/ "
     "(line 24), /t5/ and /x5/ (line 26), /t6/ and /x6/ (line 28), /t7/ and /x7/ (line 30), /t8/ and /x8/ (line 32), "
     "/t9/ and /x9/ (line 34) and /t10/ and /x10/ (line 36) as subject and object. Give some nouns the types that a "
     "verb asks for, or a verb the types that the nouns carry.\n"
     "1 finding\n"},
    {"NoVerbFitsElevenTypesAndTwelvePairs", nullptr, unfitting(11, 12),
     "No verb fits any pair of nouns\n"
     "Couldnt load poet\n",
     "Types: 23\n"
     "Nouns: 11\n"
     "Verbs: 12\n"
     "Exclamations: 1\n"
     "Qualities: 1\n"
     "No verb fits any pair of nouns: the nouns carry /t1/, /t2/, /t3/, /t4/, /t5/, /t6/, /t7/, /t8/, /t9/, /t10/ and "
     "1 more, and the verbs ask for /t1/ and /x1/ (line 19), /t2/ and /x2/ (line 21), /t3/ and /x3/ (line 23), /t4/ "
     "and /x4/ (line 25), /t5/ and /x5/ (line 27), /t6/ and /x6/ (line 29), /t7/ and /x7/ (line 31), /t8/ and /x8/ "
     "(line 33), /t9/ and /x9/ (line 35), /t10/ and /x10/ (line 37) and 2 more as subject and object. Give some nouns "
     "the types that a verb asks for, or a verb the types that the nouns carry.\n"
     "1 finding\n"},
};

// Builds the input that both loops over the table use, so the check and the normal run are given
// the same bytes for an entry.
std::string text_of(const BrokenFile& file) {
  if (file.from == nullptr) return file.to;
  // A copy, since `base` is shared by the whole table and an entry must hold its own fault and no
  // other entry's.
  std::string text = base;
  size_t at = text.find(file.from);
  // An entry whose `from` no longer occurs in `base` is reported by name here. The line after it
  // would then throw std::out_of_range, because npos lies past the end of the text. EXPECT is the
  // form to use: the ASSERT macros return without a value and do not compile in a function that
  // returns a string.
  EXPECT_NE(at, std::string::npos) << file.name;
  // The lengths on the two sides may differ, and so the later bytes and lines move. For NulInside,
  // `at` is 211 and 10 bytes give way to 11: the NUL is byte 212 of 263, which leaves the 51 bytes
  // after it that the finding counts. An entry that removes a line together with its line feed,
  // such as "&ENDVERBS\n", moves the lines below it up by one.
  return text.replace(at, std::strlen(file.from), file.to);
}

// Runs the check the way its caller would: check, write the report into the session's text, copy
// that text, give everything back. One session serves a whole loop over the table, so check_run
// has to leave it empty, or one entry's report would run into the next.
class CheckTest : public SessionTest {
 protected:
  // What -C prints for `text`, or for the file at `path`.
  std::string check_run(const std::string& text, const char* path = nullptr) {
    // A path takes precedence and `text` is then ignored, so the tests that name a file pass an
    // empty string. For bytes, the length goes along with the pointer, because a text with a NUL
    // inside would otherwise seem to end there and the check could not count the bytes after it.
    CheckResult result = path != nullptr ? check_poet_file(&session, path)
                                         : check_poet_bytes(&session, text.data(), static_cast<int64_t>(text.size()));
    // The report goes into the session's text and not to an output stream, so it has to be written
    // before that text is copied.
    write_report(&session, result);
    // The copy has to be made before release_text gives the characters back. It takes its length
    // from text_length and does not look for a closing NUL.
    std::string printed(session.text, static_cast<size_t>(session.text_length));
    release_session(&session);
    // release_session leaves the text in place, so it needs this second call. Without it the next
    // check_run on the same session would append its report to this one, and the comparison would
    // fail from the second entry on.
    release_text(&session);
    // Counted after both releases, since until then the session still holds its blocks and its
    // text. As this stands in the helper, each input that goes through check_run is also a test
    // that nothing is left behind, whether the check was complete or cut short.
    EXPECT_EQ(heap_blocks_outstanding(), 0) << "the check keeps nothing";
    // The flag is joined to the text so that one comparison covers both: a report that reads right
    // but has the wrong `complete` fails too.
    return printed + (result.complete ? "[complete]" : "[cut short]");
  }
};

// The whole report is compared, not just searched for the expected finding, so an extra finding, a
// missing one or a changed order fails as well.
TEST_F(CheckTest, EachFaultOfAFileThatDoesNotLoadIsAFinding) {
  for (const BrokenFile& file : broken_files) {
    std::string text = text_of(file);
    // rfind with position 0 can match at the very start only, so this asks whether the report
    // begins with "Types: " without searching the rest. The totals stand for a check that went
    // through all the sections: MistypedType expects "[complete]", while NoEndMarker, which opens
    // with its finding, expects "[cut short]".
    std::string ending = file.findings.rfind("Types: ", 0) == 0 ? "[complete]" : "[cut short]";
    EXPECT_EQ(check_run(text), file.findings + ending) << file.name;
  }
}

// Guards the messages of the loader on the same files, so that work on the check cannot alter what
// a run without -C prints. The loader names its first fault alone: VerbWithASlash gives one
// "Corrupt verb data 2" here, against two findings from the check.
TEST_F(CheckTest, ANormalRunOfEachBrokenFilePrintsWhatItAlwaysPrinted) {
  for (const BrokenFile& file : broken_files) {
    EXPECT_EQ(failure(text_of(file)), file.normal) << file.name;
    // The same session is used for the next entry, so whatever it still tracks is given back
    // first.
    release_session(&session);
  }
}

// Covers the two ways in which a file fails before there is any text to check: it cannot be
// opened, or it opens but cannot be read. Both reports lack the totals and are cut short.
TEST_F(CheckTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder, which matters because the test removes the folder at its end.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("versifax-check-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // This file is not created: the folder is there and the name in it is not, so the system's
  // reason is "No such file or directory" and not one that concerns the folder.
  std::string missing = (folder / "missing.txt").string();
  EXPECT_EQ(check_run("", missing.c_str()),
            "Cannot open " + missing +
                ": No such file or directory. Check the file's name and that it may be read.\n"
                "1 finding\n[cut short]");
  // The folder itself serves as the unreadable file. Opening it for reading succeeds and the read
  // then fails, so the expected text is "Cannot read ... whole" with the reason "Is a directory",
  // and not "Cannot open". The reasons are the system's own wording, so both expectations depend
  // on the platform's error texts.
  EXPECT_EQ(check_run("", folder.c_str()),
            "Cannot read " + folder.string() +
                " whole: Is a directory. Give a file that can be read to its end, not a folder.\n"
                "1 finding\n[cut short]");
  // Reached even when a comparison above has failed, because EXPECT lets the test go on. With
  // ASSERT in its place a failure would leave the folder behind.
  std::filesystem::remove_all(folder);
}

// INT32_MAX is the smallest size that is refused, since a poet file must be smaller than
// 2147483647 bytes. The literal behind the pointer has a single byte, so a check that looked at
// the text before the size would read past its end. check_run does not fit here, because it takes
// the length from the string it is given.
TEST_F(CheckTest, AFileTooLargeIsRefusedBeforeItIsRead) {
  // The size alone decides: not one of the bytes is read.
  CheckResult result = check_poet_bytes(&session, "", INT32_MAX);
  write_report(&session, result);
  // The finding carries no line number and there are no totals, since the refusal comes before the
  // text is split into lines.
  EXPECT_EQ(std::string(session.text, static_cast<size_t>(session.text_length)),
            "the poet file holds 2147483647 bytes, too many: a poet file must be smaller than 2147483647 bytes.\n"
            "1 finding\n");
  // A refused file counts as cut short, just like one that cannot be opened: there are findings,
  // but the sections were not looked at.
  EXPECT_FALSE(result.complete);
}

// A NUL byte is named by its byte in the file as written, a byte-order mark
// at its start included.
TEST_F(CheckTest, ANulByteIsNamedByItsByteInTheFileAfterAByteOrderMark) {
  // The mark is three bytes long and is no part of the vocabulary. Line numbers stay as they are
  // in `base`, and byte numbers rise by three.
  std::string text = "\xEF\xBB\xBF" + base;
  // The overload with a count and a character is needed, as a "\0" literal passed as a C string
  // would insert nothing. In `base` the marker starts after 211 bytes, with the mark in front
  // after 214, so the NUL is byte 215 of the file.
  text.insert(text.find("&QUALITIES"), 1, '\0');
  // The text ends at the NUL, which stands right before &QUALITIES, so both markers of that
  // section are reported missing although the file holds them. The 51 bytes never read are the
  // lines from &QUALITIES to the end: 11 + 9 + 17 + 14. The same fault without the mark is the
  // entry NulInside, with byte 212.
  EXPECT_EQ(check_run(text),
            "No line is &QUALITIES, the start of the qualities section: add it on a line of its own, before the "
            "qualities.\n"
            "No line is &ENDQUALITIES, the end of the qualities section: add it on a line of its own, after the "
            "qualities.\n"
            "Line 18: a NUL byte (byte 215 of the file) ends the file's text here: the 51 bytes after it are never "
            "read. Remove it.\n"
            "3 findings\n[cut short]");
}

// "No verb fits any pair of nouns" lists the types the nouns carry in the
// order of the file, though types are numbered from the last one found.
TEST_F(CheckTest, NoVerbFitsListsTheTypesOfOneNounInTheOrderOfTheFile) {
  // One noun with two types is the smallest case that shows the order: listing by type number
  // would put /royal/ before /person/. The verb wants /ghost/ as its object, which the quality
  // carries and the noun does not, so no pair of nouns fits.
  std::string text = poet_text("the king(he)/person/royal/\n", "/person/ghost/\n*sub feared *obj\n",
                               "/person/\nshadow(it)/person/ghost/\n");
  EXPECT_EQ(check_run(text),
            "Types: 3\nNouns: 1\nVerbs: 1\nExclamations: 1\nQualities: 1\n"
            "No verb fits any pair of nouns: the nouns carry /person/ and /royal/, and the verbs ask for /person/ and "
            "/ghost/ (line 9) as subject and object. Give some nouns the types that a verb asks for, or a verb the "
            "types that the nouns carry.\n"
            "1 finding\n"
            "Line 5: type /royal/ is named on this line only\n"
            "1 note\n[complete]");
}

// The loader would stop at the first of these faults. The check has to go on past each one and
// still read the later sections, so the faults are spread over nouns, verbs and qualities, and
// none of them touches a section marker, which would cut the check short.
TEST_F(CheckTest, SeveralIndependentFaultsAreFoundInOneRun) {
  std::string text = base;
  for (auto [from, to] : {std::pair{"the king(he)/person/", "the king/person/"},
                          {"the moon(it)/thing/", "the moon(it)"},
                          {"*sub looked at *obj\n", "*sub looked at *obj\n /thing/person/\n*sub lit *obj\n"},
                          {"/person/\ncrown", "/persons/ /x/\ncrown"}})
    text.replace(text.find(from), std::strlen(from), to);
  EXPECT_EQ(check_run(text),
            "Types: 5\nNouns: 2\nVerbs: 2\nExclamations: 1\nQualities: 0\n"
            "Line 9: noun \"the king/person/\" has no gender marker: write one of (he), (she), (it), (they), (i) "
            "and (we) after its text, in lower case.\n"
            "Line 10: noun \"the moon(it)\" has no type: write its types after the marker, each between slashes, as "
            "the king(he)/person/.\n"
            "Line 16: the type line \" /thing/person/\" begins with a blank: write it with nothing in front, as "
            "/person/thing/.\n"
            "Line 21: the group's type line \"/persons/ /x/\" is not one type's name alone: write the type and "
            "nothing else, as /person/.\n"
            "Line 21: type /x/ is named on this line only\n"
            "Line 21: type / / is named on this line only\n"
            "Line 21: type /persons/ is named on this line only\n"
            "7 findings\n[complete]");
}

// Every kind has its own name, and the guide to the poet file lists it.
TEST(FindingKindTest, EachKindHasANameOfItsOwnThatTheGuideLists) {
  // The path is built from VERSIFAX_EXAMPLES, which the build has to define: the guide is looked
  // for in the docs folder beside the folder it names. If either folder moves, this path has to
  // follow.
  std::ifstream file(std::filesystem::path(VERSIFAX_EXAMPLES).parent_path() / "docs" / "poet-file.md");
  // The extra parentheses around the first argument are needed: without them the line would
  // declare a function named `guide` instead of a string filled from the file.
  std::string guide((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A stream that could not be opened gives an empty string, not an error. Stopping here reports
  // that once, where the loop would report a missing name for each kind.
  ASSERT_FALSE(guide.empty());
  std::set<std::string> names;
  // Walks the kinds by number, from 0 up to but not including kind_count. This relies on the
  // enumerators being numbered without gaps and on kind_count staying last: a kind added after it
  // would not be tested, and a new one before it is tested without any change here.
  for (int32_t k = 0; k < static_cast<int32_t>(FindingKind::kind_count); ++k) {
    std::string name = finding_kind_name(static_cast<FindingKind>(k));
    // insert returns false in `second` when the name is in the set already, so the second of two
    // kinds with one name is the one reported.
    EXPECT_TRUE(names.insert(name).second) << name;
    // The name is searched for together with its backquotes, so a kind is not taken as listed
    // because its name is part of a longer one or occurs as a plain word in the guide's prose.
    // Adding or renaming a kind therefore means changing the guide as well.
    EXPECT_NE(guide.find("`" + name + "`"), std::string::npos) << name;
  }
}

}  // namespace
