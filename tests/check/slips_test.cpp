// The slips -C finds in a vocabulary that loads, each in its own words: a
// table of small poet files and their whole reports.

#include <gtest/gtest.h>

#include <string>

#include "check/check.h"
#include "support/poet_text.h"
#include "support/session_test.h"

namespace {

struct SlipCase {
  const char* name;
  std::string text;
  std::string report;  // after the counts
};

// The counts of a report, for a vocabulary of the given parts.
std::string counts(int types, int nouns, int verbs, int exclamations, int qualities) {
  return "Types: " + std::to_string(types) + "\nNouns: " + std::to_string(nouns) + "\nVerbs: " + std::to_string(verbs) +
         "\nExclamations: " + std::to_string(exclamations) + "\nQualities: " + std::to_string(qualities) + "\n";
}

const std::string king_and_moon = "the king(he)/person/\nthe moon(it)/thing/\n";

const SlipCase slip_cases[] = {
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
    {"ExclamationThatJustFits",
     poet_text("the king(he)/person/\n", "/person/person/\n*sub saw *obj\n", "", std::string(63991, 'o') + "\n"),
     counts(1, 1, 1, 1, 0) + "0 findings\n"},
    {"LinesThatAreNotUtf8",
     poet_text("\xe9lise(she)/person/\n\xc3\xa9milie(she)/person/\n", "/person/person/\n*sub saw *obj\n", "",
               "h\xc3\xa9las\xff\n"),
     counts(1, 2, 1, 1, 0) +
         "Line 2: the line is not UTF-8 (its byte 7 begins no character): poems count its columns by bytes and give "
         "it no capital. Save the file as UTF-8.\n"
         "Line 5: the line is not UTF-8 (its byte 1 begins no character): poems count its columns by bytes and give "
         "it no capital. Save the file as UTF-8.\n2 findings\n"},
};

using SlipTest = SessionTest;

TEST_F(SlipTest, EachSlipIsReportedInItsOwnWords) {
  for (const SlipCase& c : slip_cases) {
    CheckResult result = check_poet_bytes(&session, c.text.data(), static_cast<int64_t>(c.text.size()));
    EXPECT_TRUE(result.complete) << c.name;
    EXPECT_EQ(std::string(session.text, static_cast<size_t>(session.text_length)), c.report) << c.name;
    release_text(&session);
  }
}

}  // namespace
