// Builds small poet files for tests from the bodies of their sections.
#pragma once

#include <string>

// A poet file with the given section bodies; "oh" is the only exclamation unless given.
inline std::string poet_text(const std::string& nouns, const std::string& verbs = "/a/a/\n*sub sees *obj\n",
                             const std::string& qualities = "", const std::string& exclamations = "oh\n") {
  return "&EXCLAMATIONS\n" + exclamations + "&ENDEXCLAMATIONS\n&NOUNS\n" + nouns + "&ENDNOUNS\n&VERBS\n" + verbs +
         "&ENDVERBS\n&QUALITIES\n" + qualities + "&ENDQUALITIES\n";
}

// `count` copies of `pattern`, each with every "#" in it replaced by its
// number, from 1, and a line feed after it: numbered_lines(2, "stone #(it)/b/").
inline std::string numbered_lines(int count, const std::string& pattern) {
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    for (char c : pattern) lines += c == '#' ? std::to_string(i) : std::string(1, c);
    lines += '\n';
  }
  return lines;
}
