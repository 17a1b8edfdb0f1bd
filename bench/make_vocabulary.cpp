// Writes a valid poet file of the given scale to standard output: about
// 1000 x scale nouns and verbs over 100 types, 100 quality groups, with every
// verb's types carried by some noun. The same scale always gives the same file.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int type_count = 100;

const char* const genders[] = {"(he)", "(she)", "(it)", "(they)", "(i)", "(we)"};
const char* const adjectives[] = {"pale", "old", "quiet", "bright", "lost", "small", "far", "green", "cold", "last"};
const char* const words[] = {"stone", "river", "lamp", "bird", "letter", "field", "door", "song", "ship", "tree"};
// Templates with and without "*sub" and "*obj", using all five placeholders.
const char* const templates[] = {
    "*sub watched *obj",       "*sub gave *psub word to *obj",
    "*sub hid *ref from *obj", "*sub touched *obj on *pobj hand",
    "*sub will remember *obj", "listened to *obj all night",
    "*sub waited by the door", "*sub carried *obj home",
    "forgave *psub own heart", "*sub could not follow *obj",
};

std::mt19937_64 generator(20261220);

int below(int n) { return static_cast<int>(generator() % static_cast<uint64_t>(n)); }

// Most nouns and verbs use a few common types, as real vocabularies do.
int common_type() {
  double u = std::uniform_real_distribution<double>(0, 1)(generator);
  return static_cast<int>(type_count * u * u * u);
}

void type_list(std::string* line, int first) {
  *line += "/t" + std::to_string(first);
  for (int extra = below(3); extra > 0; --extra) *line += "/t" + std::to_string(below(type_count));
  *line += "/";
}

void phrase(std::string* line, long number) {
  *line += adjectives[below(10)];
  *line += ' ';
  *line += adjectives[below(10)];
  *line += ' ';
  *line += words[below(10)];
  *line += std::to_string(number);
  *line += genders[below(6)];
}

}  // namespace

int main(int argc, char** argv) {
  long scale = argc > 1 ? std::atol(argv[1]) : 1;
  if (scale < 1) {
    std::fprintf(stderr, "usage: versifax_make_vocabulary SCALE\n");
    return 2;
  }
  std::string out;
  auto flush = [&out] {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  };
  out += "; generated vocabulary, scale " + std::to_string(scale) + "\n&EXCLAMATIONS\n";
  for (int i = 0; i < 20; ++i) out += std::string(adjectives[i % 10]) + (i < 10 ? "\n" : " and still\n");
  out += "&ENDEXCLAMATIONS\n&NOUNS\n";
  for (long i = 0; i < 1000 * scale; ++i) {
    out += "the ";
    phrase(&out, i);
    // The first hundred nouns carry every type once, so every verb fits some pair.
    type_list(&out, i < type_count ? static_cast<int>(i) : common_type());
    out += '\n';
    if (out.size() > (1 << 20)) flush();
  }
  out += "&ENDNOUNS\n&VERBS\n";
  for (long i = 0; i < 1000 * scale; ++i) {
    if (i % 10 == 0) out += "/t" + std::to_string(common_type()) + "/t" + std::to_string(common_type()) + "/\n";
    out += templates[below(10)];
    out += '\n';
    if (out.size() > (1 << 20)) flush();
  }
  out += "&ENDVERBS\n&QUALITIES\n";
  for (int t = 0; t < type_count; ++t) {
    if (t % 10 == 9) continue;  // most groups, not all
    out += "/t" + std::to_string(t) + "/\n";
    for (long q = 0; q < 5 * scale; ++q) {
      phrase(&out, q);
      type_list(&out, common_type());
      out += '\n';
    }
    if (out.size() > (1 << 20)) flush();
  }
  out += "&ENDQUALITIES\n";
  flush();
  return 0;
}
