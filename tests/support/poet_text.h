// Builds small poet files for tests from the bodies of their sections.
#pragma once

#include <string>

// A poet file with the given section bodies; "oh" is the only exclamation unless given.
inline std::string poet_text(const std::string& nouns, const std::string& verbs = "/a/a/\n*sub sees *obj\n",
                             const std::string& qualities = "", const std::string& exclamations = "oh\n") {
  return "&EXCLAMATIONS\n" + exclamations + "&ENDEXCLAMATIONS\n&NOUNS\n" + nouns + "&ENDNOUNS\n&VERBS\n" + verbs +
         "&ENDVERBS\n&QUALITIES\n" + qualities + "&ENDQUALITIES\n";
}
