// Genders and the pronoun table: the English forms a phrase is referred to by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A phrase's gender, as its marker gives it; the order of the table's columns.
enum Gender : int32_t { gender_he, gender_she, gender_it, gender_they, gender_i, gender_we };

// Rows of the pronoun table.
enum PronounRow { pronoun_subject, pronoun_object, pronoun_possessive, pronoun_reflexive };

// The 4 x 6 pronoun forms, row after row; entry row * 6 + gender.
struct PronounTable {
  const char* forms[24];
};

inline constexpr PronounTable pronoun_table = {{
    "he",      "she",     "it",     "they",       "i",      "we",         // subject
    "him",     "her",     "it",     "them",       "me",     "us",         // object
    "his",     "her",     "its",    "their",      "my",     "our",        // possessive
    "himself", "herself", "itself", "themselves", "myself", "ourselves",  // reflexive
}};

/// Returns the pronoun form of `row` for `gender`.
inline const char* pronoun(PronounRow row, Gender gender) { return pronoun_table.forms[row * 6 + gender]; }

// The lengths of the forms, in the table's order, and the longest of a row,
// measured once by the compiler.
struct PronounLengths {
  uint8_t lengths[24];
  uint8_t longest[4];
};

constexpr PronounLengths measure_pronouns() {
  PronounLengths measured{};
  for (int i = 0; i < 24; ++i) {
    measured.lengths[i] = static_cast<uint8_t>(std::char_traits<char>::length(pronoun_table.forms[i]));
    if (measured.lengths[i] > measured.longest[i / 6]) measured.longest[i / 6] = measured.lengths[i];
  }
  return measured;
}

inline constexpr PronounLengths pronoun_lengths = measure_pronouns();

/// Returns the length of the pronoun form of `row` for `gender`.
inline size_t pronoun_length(PronounRow row, Gender gender) { return pronoun_lengths.lengths[row * 6 + gender]; }

/// Returns the length of the longest form of `row`.
constexpr size_t longest_pronoun(PronounRow row) { return pronoun_lengths.longest[row]; }
