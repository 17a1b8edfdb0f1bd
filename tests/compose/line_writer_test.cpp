// The one-pass writer must write every line exactly as the five replacements
// do, and refuse exactly the lines they refuse, wherever the loader lets it.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compose/compose.h"
#include "support/session_test.h"

namespace {

class Generator {
 public:
  explicit Generator(uint32_t seed) : engine_(seed) {}

  int Below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }

  // A text of words, placeholders and odd bytes; `stars` lets it hold a "*"
  // that begins no placeholder.
  std::string Text(int most_parts, bool placeholders, bool stars) {
    // Words that end a placeholder that a "*" before them begins, and words
    // whose capital is longer (ɐ) or shorter (ı) than their small letter.
    static const char* const words[] = {"the", "cat", "a",   "%s", "",  "ub",    "bj",
                                        "ef",  "sub", "obj", "b",  "ɐ", "ıssız", "жена"};
    static const char* const odd[] = {"*", "**sub", "*subj", "*o", "*SUB", "5*3", "*p", "*su", "*pob", "*re"};
    std::string text;
    for (int parts = Below(most_parts + 1); parts > 0; --parts) {
      int kind = Below(10);
      if (placeholders && kind < 4)
        text += placeholder_names[Below(5)];
      else if (stars && kind < 6)
        text += odd[Below(10)];
      else
        text += words[Below(14)];
      if (Below(3) == 0) text += ' ';
    }
    return text;
  }

 private:
  std::mt19937 engine_;
};

// A vocabulary whose texts hold a "*" where `stars_in` says: 0 nowhere, 1 in
// templates only (their other verbs stay one-pass), 2 in nouns, qualities and
// exclamations too.
std::string vocabulary(Generator* g, int stars_in) {
  bool phrase_stars = stars_in == 2;
  std::string text = "&EXCLAMATIONS\n";
  for (int i = 0; i < 3; ++i) text += "oh " + g->Text(3, phrase_stars, phrase_stars) + "\n";
  text += "&ENDEXCLAMATIONS\n&NOUNS\n";
  for (int i = 0; i < 6; ++i) text += g->Text(4, false, phrase_stars) + "(it)/a/\n";
  text += "(she)/a/\n";  // an empty text: an empty replacement
  text += std::string(300, 'n') + "(they)/a/\n";
  text += "&ENDNOUNS\n&VERBS\n/a/a/\n";
  for (int i = 0; i < 30; ++i) {
    std::string line = g->Text(8, true, stars_in >= 1 && g->Below(4) == 0);
    if (line.find('/') == std::string::npos && line.find_first_not_of(' ') != std::string::npos) text += line + "\n";
  }
  text += "*sub*sub*obj*obj *ref*ref*psub*psub*pobj*pobj\n";  // placeholders next to their own kind
  text += "&ENDVERBS\n&QUALITIES\n/a/\n";
  for (int i = 0; i < 3; ++i) text += g->Text(4, false, phrase_stars) + "(he)/a/\n";
  return text + "&ENDQUALITIES\n";
}

// The texts for a line's placeholders, as the composer makes them: a noun's
// text, a possessive form and a quality, or a pronoun.
struct LineCase {
  std::string subject, object;
  Gender subject_gender, object_gender;
  const char* exclamation;
  const VerbEntry* verb;
};

std::string phrase(Generator* g, const PoetData* poet, PronounRow row, Gender gender) {
  switch (g->Below(3)) {
    case 0:
      return poet->nouns[g->Below(poet->noun_count)].text;
    case 1: {
      const TypeEntry& type = poet->types[0];
      return std::string(pronoun(pronoun_possessive, static_cast<Gender>(g->Below(6)))) + " " +
             type.qualities[g->Below(type.quality_count)].text;
    }
    default:
      return pronoun(row, gender);
  }
}

Fillers fillers_of(const LineCase& c) {
  return Fillers{
      {c.subject.c_str(), pronoun(pronoun_possessive, c.subject_gender), pronoun(pronoun_reflexive, c.subject_gender),
       c.object.c_str(), pronoun(pronoun_possessive, c.object_gender)},
      {c.subject.size(), pronoun_length(pronoun_possessive, c.subject_gender),
       pronoun_length(pronoun_reflexive, c.subject_gender), c.object.size(),
       pronoun_length(pronoun_possessive, c.object_gender)},
      false,
      false};
}

// What a writer made of the line in `room` bytes: its text, or "[refused]".
template <typename Write>
std::string written(size_t room, Write write) {
  std::vector<char> buffer(room + 16, '#');
  size_t length = write(buffer.data(), room);
  for (size_t i = room; i < buffer.size(); ++i)
    if (buffer[i] != '#') return "[wrote past the room]";
  if (length == 0) return "[refused]";
  if (length != std::strlen(buffer.data())) return "[wrong length]";
  return buffer.data();
}

std::string by_replacements(const PoetData*, const LineCase& c, size_t room, int32_t width) {
  Fillers fillers = fillers_of(c);
  return written(room, [&](char* line, size_t r) {
    return write_line_by_replacements(line, r, c.exclamation, c.verb->template_text, fillers, width);
  });
}

std::string in_one_pass(const PoetData* poet, const LineCase& c, size_t room, int32_t width) {
  Fillers fillers = fillers_of(c);
  return written(room, [&](char* line, size_t r) {
    return write_line_in_one_pass(line, r, c.exclamation, c.verb->template_text,
                                  poet->template_pieces + c.verb->first_piece, fillers, width);
  });
}

using LineWriterTest = SessionTest;

TEST_F(LineWriterTest, OnePassWritesWhatTheReplacementsWrite) {
  Generator g(2026);
  int64_t compared = 0, refusals = 0, refused_though_the_end_fits = 0, differing_where_refused = 0;
  for (int round = 0; round < 150; ++round) {
    int stars_in = round % 3;
    std::string text = vocabulary(&g, stars_in);
    const PoetData* poet = load(text);
    for (int k = 0; k < 60; ++k) {
      LineCase c;
      c.verb = &poet->verbs[g.Below(poet->verb_count)];
      c.subject_gender = static_cast<Gender>(g.Below(6));
      c.object_gender = static_cast<Gender>(g.Below(6));
      c.subject = phrase(&g, poet, pronoun_subject, c.subject_gender);
      c.object = phrase(&g, poet, pronoun_object, c.object_gender);
      c.exclamation = g.Below(3) == 0 ? poet->exclamations[g.Below(poet->exclamation_count)] : nullptr;
      if (!c.verb->one_pass) {
        // Where the loader keeps a verb on the replacements, the shortcut
        // would not always be right: count the lines where it is not.
        if (c.verb->first_piece >= 0 && by_replacements(poet, c, 4000, 60) != in_one_pass(poet, c, 4000, 60))
          ++differing_where_refused;
        continue;
      }
      // Every width with room to spare, then every room at one width: the
      // rooms cut the line at each of its intermediate states.
      for (int32_t width = 0; width <= 80; ++width)
        ASSERT_EQ(in_one_pass(poet, c, 4000, width), by_replacements(poet, c, 4000, width)) << width << "\n" << text;
      int32_t width = g.Below(81);
      std::string whole = by_replacements(poet, c, 4000, width);
      for (size_t room = 1; room <= whole.size() + 16; ++room) {
        std::string expected = by_replacements(poet, c, room, width);
        ASSERT_EQ(in_one_pass(poet, c, room, width), expected) << room << " " << width << "\n" << text;
        refusals += expected == "[refused]";
        // A replacement that grows the text before others shrink it again.
        refused_though_the_end_fits += expected == "[refused]" && whole.size() < room;
        ++compared;
      }
    }
    release_session(&session);
  }
  EXPECT_GT(compared, 20000);
  EXPECT_GT(refusals, 5000);
  EXPECT_GT(refused_though_the_end_fits, 20);
  EXPECT_GT(differing_where_refused, 20);
}

// A "*" that begins no placeholder can begin one once a phrase follows it:
// such a verb stays on the replacements, whose output differs here.
TEST_F(LineWriterTest, StarBeforeAPhraseKeepsTheVerbOnTheReplacements) {
  std::string text =
      "&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nbjorn(he)/a/\n&ENDNOUNS\n&VERBS\n/a/a/\n"
      "*sub saw *obj\n*sub saw *o*sub and *obj\n&ENDVERBS\n&QUALITIES\n&ENDQUALITIES\n";
  const PoetData* poet = load(text);
  ASSERT_EQ(poet->verb_count, 2);
  EXPECT_TRUE(poet->verbs[0].one_pass);
  EXPECT_FALSE(poet->verbs[1].one_pass);
  LineCase c{"bjorn", "bjorn", gender_he, gender_he, nullptr, &poet->verbs[1]};
  // The subject's "bj" completes "*o" to "*obj", which the object's
  // replacement then finds.
  EXPECT_EQ(by_replacements(poet, c, 4000, 60), "Bjorn saw bjornorn and bjorn,\n");
}

}  // namespace
