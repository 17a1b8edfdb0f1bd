// Placeholders: the words of a template that the composer fills, and the
// pieces a template is split into so that a line can be written in one pass.
#pragma once

#include <cstdint>
#include <string>

// The five placeholders of a template, in the order the composer replaces them.
enum Placeholder { placeholder_sub, placeholder_psub, placeholder_ref, placeholder_obj, placeholder_pobj };

inline constexpr const char* placeholder_names[5] = {"*sub", "*psub", "*ref", "*obj", "*pobj"};

// The lengths of the placeholders, measured once by the compiler.
struct PlaceholderLengths {
  int32_t lengths[5];
};

constexpr PlaceholderLengths measure_placeholders() {
  PlaceholderLengths measured{};
  for (int k = 0; k < 5; ++k)
    measured.lengths[k] = static_cast<int32_t>(std::char_traits<char>::length(placeholder_names[k]));
  return measured;
}

inline constexpr PlaceholderLengths placeholder_lengths = measure_placeholders();

/// Returns the length of a placeholder, by Placeholder.
constexpr int32_t placeholder_length(int32_t placeholder) { return placeholder_lengths.lengths[placeholder]; }

// One piece of a prepared template: literal bytes, then a placeholder or the
// end of the template. Four bytes, since a vocabulary has millions of them.
struct TemplatePiece {
  uint32_t literal_length : 29;
  uint32_t placeholder : 3;  // a Placeholder, or template_end
};

constexpr uint32_t template_end = 7;

// Literal runs of a piece are shorter than this; a verb with a longer one
// (half a gigabyte) is written by the replacements.
constexpr int64_t piece_literal_limit = int64_t{1} << 29;
