// Writes a valid poet file of the given scale and shape to standard output;
// the same scale and shape always give the same file.
//
//   versifax_make_vocabulary SCALE [dense|sparse]
//
// dense (the default): about 1000 x scale nouns and verbs over 100 types and
// 90 quality groups, every verb's types carried by some noun, and most pairs
// of nouns fitting some verb.
// sparse: a vocabulary that grows by adding types: 100 x sqrt(scale) types,
// 1000 x scale nouns of one or two types and as many verbs, on pairs of types
// chosen so that about one random pair of nouns in fifteen fits a verb.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int dense_type_count = 100;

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
  return static_cast<int>(dense_type_count * u * u * u);
}

// Types `first` and up to `most_extra` more of the `types`, as "/t1/t7/".
void type_list(std::string* line, int first, int most_extra, int types) {
  *line += "/t" + std::to_string(first);
  for (int extra = below(most_extra + 1); extra > 0; --extra) *line += "/t" + std::to_string(below(types));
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

std::string out;

void flush() {
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

void flush_when_full() {
  if (out.size() > (1 << 20)) flush();
}

void exclamations() {
  out += "&EXCLAMATIONS\n";
  for (int i = 0; i < 20; ++i) out += std::string(adjectives[i % 10]) + (i < 10 ? "\n" : " and still\n");
  out += "&ENDEXCLAMATIONS\n";
}

void dense(long scale) {
  exclamations();
  out += "&NOUNS\n";
  for (long i = 0; i < 1000 * scale; ++i) {
    out += "the ";
    phrase(&out, i);
    // The first hundred nouns carry every type once, so every verb fits some pair.
    type_list(&out, i < dense_type_count ? static_cast<int>(i) : common_type(), 2, dense_type_count);
    out += '\n';
    flush_when_full();
  }
  out += "&ENDNOUNS\n&VERBS\n";
  for (long i = 0; i < 1000 * scale; ++i) {
    if (i % 10 == 0) out += "/t" + std::to_string(common_type()) + "/t" + std::to_string(common_type()) + "/\n";
    out += templates[below(10)];
    out += '\n';
    flush_when_full();
  }
  out += "&ENDVERBS\n&QUALITIES\n";
  for (int t = 0; t < dense_type_count; ++t) {
    if (t % 10 == 9) continue;  // most groups, not all
    out += "/t" + std::to_string(t) + "/\n";
    for (long q = 0; q < 5 * scale; ++q) {
      phrase(&out, q);
      type_list(&out, common_type(), 2, dense_type_count);
      out += '\n';
    }
    flush_when_full();
  }
  out += "&ENDQUALITIES\n";
}

void sparse(long scale) {
  int types = static_cast<int>(std::lround(100 * std::sqrt(static_cast<double>(scale))));
  exclamations();
  out += "&NOUNS\n";
  for (long i = 0; i < 1000 * scale; ++i) {
    out += "the ";
    phrase(&out, i);
    // The first nouns carry every type once, so every type is carried.
    type_list(&out, i < types ? static_cast<int>(i) : below(types), 1, types);
    out += '\n';
    flush_when_full();
  }
  // A noun carries 1.5 types on average, so a pair of nouns forms 2.25 pairs
  // of types; with a verb on one pair of types in 34, about one pair of nouns
  // in fifteen fits a verb. Each pair gets one to six verbs.
  out += "&ENDNOUNS\n&VERBS\n";
  long pairs = static_cast<long>(types) * types / 34;
  for (long g = 0; g < pairs; ++g) {
    out += "/t" + std::to_string(below(types)) + "/t" + std::to_string(below(types)) + "/\n";
    for (int v = below(6); v >= 0; --v) {
      out += templates[below(10)];
      out += '\n';
    }
    flush_when_full();
  }
  out += "&ENDVERBS\n&QUALITIES\n";
  for (int t = 0; t < types; t += 2) {
    out += "/t" + std::to_string(t) + "/\n";
    for (int q = 0; q < 5; ++q) {
      phrase(&out, q);
      type_list(&out, below(types), 1, types);
      out += '\n';
    }
    flush_when_full();
  }
  out += "&ENDQUALITIES\n";
}

}  // namespace

int main(int argc, char** argv) {
  long scale = argc > 1 ? std::atol(argv[1]) : 1;
  std::string shape = argc > 2 ? argv[2] : "dense";
  if (scale < 1 || (shape != "dense" && shape != "sparse")) {
    std::fprintf(stderr, "usage: versifax_make_vocabulary SCALE [dense|sparse]\n");
    return 2;
  }
  out += "; generated vocabulary, " + std::string(shape == "sparse" ? "sparse shape, " : "") + "scale " +
         std::to_string(scale) + "\n";
  if (shape == "dense")
    dense(scale);
  else
    sparse(scale);
  flush();
  return 0;
}
