// libFuzzer target: one input is split into options, typed bytes and a poet
// file, and the library's calls run on it as the console program makes them:
// the check, or the load and one poem per typed byte (with a scheme or a
// count, from a sound made up of the file's own texts). Two oracles hold the
// answers to others that must agree: a file the check finds nothing in must
// load, and every line the one-pass writer may write is written by the five
// replacements too, byte for byte.
//
// Input layout: the options, separated by spaces, up to the first line feed
// (a batch count above four is cut to four, lines per poem above 32 to 32);
// the bytes typed at the prompt (at most four) up to the next NUL; the poet
// file is the rest. Without a line feed the whole input is the poet file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "compose/compose.h"
#include "driver/driver.h"
#include "poet/loader.h"
#include "support/random.h"
#include "support/session.h"
#include "support/test_platform.h"
#include "versifax.h"

namespace {

constexpr size_t most_typed_bytes = 4;
constexpr size_t most_options = 6;
constexpr int32_t most_batch_poems = 4;
constexpr int32_t most_lines_per_poem = 32;

// Batch poems and lines per poem cost time without reaching new code: keep
// their counts small, so that every input runs in well under a second.
void bound_count(std::string* option) {
  if (option->size() < 2) return;
  char letter = (*option)[1];
  int32_t most = letter == 'N' || letter == 'n'   ? most_batch_poems
                 : letter == 'L' || letter == 'l' ? most_lines_per_poem
                                                  : 0;
  if (most == 0) return;
  int32_t count = parse_decimal(option->c_str() + 2);
  *option = option->substr(0, 2) + std::to_string(std::min(count, most));
}

// A failed call must say why.
void expect_message(int status, const char* message) {
  if (status == VERSIFAX_OK) return;
  if (message == nullptr || message[0] == '\0') __builtin_trap();
}

// The console's poems: the first, then one per typed byte up to a "q", or
// the batch count; each composed twice, with a composer and alone, alike.
void compose(const versifax_poet* poet, const Settings& settings, uint32_t seed, std::string_view typed) {
  versifax_composer* composer;
  char* message;
  int status = versifax_new_composer(poet, &composer, &message);
  expect_message(status, message);
  versifax_free_text(message);
  if (status != VERSIFAX_OK) return;
  size_t poems = settings.batch_mode ? static_cast<size_t>(std::max(settings.poem_count, 0))
                                     : 1 + std::min(typed.find_first_of("qQ"), typed.size());
  for (size_t i = 0; i < poems; ++i) {
    uint32_t alone = seed;
    const char* poem;
    size_t length;
    status = versifax_compose_with_options(composer, &seed, settings.poem.get(), &poem, &length, &message);
    expect_message(status, message);
    versifax_free_text(message);
    if (status != VERSIFAX_OK && status != VERSIFAX_EMPTY_POEM) break;
    // A poem of no line, though lines were asked, is said to be one.
    if (std::strlen(poem) != length ||
        (status == VERSIFAX_EMPTY_POEM) != (length == 0 && versifax_options_lines(settings.poem.get()) > 0))
      __builtin_trap();
    char* copy;
    status = versifax_compose_options(poet, &alone, settings.poem.get(), &copy, &message);
    if ((status == VERSIFAX_OK || status == VERSIFAX_EMPTY_POEM) &&
        (alone != seed || std::string_view(copy) != std::string_view(poem, length)))
      __builtin_trap();
    versifax_free_text(copy);
    versifax_free_text(message);
  }
  versifax_free_composer(composer);
}

// Hears the vocabulary without espeak-ng, as a host that hears it itself:
// each text as a stressed vowel and the text's last bytes, whatever they
// are, so that texts that end alike rhyme and any byte reaches the reading
// of phonemes.
void hear_made_up(versifax_poet* poet) {
  int32_t count = versifax_sound_text_count(poet, nullptr);
  if (count < 0) return;
  std::vector<std::string> heard;
  for (int32_t k = 0; k < count; ++k) {
    std::string_view text = versifax_sound_text(poet, k);
    heard.push_back(
        "\xCB\x88"
        "a" +
        std::string(text.substr(text.size() > 3 ? text.size() - 3 : 0)));
  }
  std::vector<const char*> phonemes;
  for (const std::string& text : heard) phonemes.push_back(text.c_str());
  char* message;
  int status = versifax_hear_phonemes(poet, phonemes.data(), &message);
  expect_message(status, message);
  versifax_free_text(message);
}

// A line of `text` by each writer, with `fillers`, in `room` bytes; both must
// give the same bytes, or both refuse the line.
void expect_writers_agree(const char* exclamation, const char* text, const TemplatePiece* pieces,
                          const Fillers& fillers, size_t room, int32_t width) {
  std::vector<char> replaced(room), copied(room);
  size_t a = write_line_by_replacements(replaced.data(), room, exclamation, text, fillers, width);
  size_t b = write_line_in_one_pass(copied.data(), room, exclamation, text, pieces, fillers, width);
  if (a != b || std::memcmp(replaced.data(), copied.data(), a) != 0) __builtin_trap();
}

// The fillers of a line whose subject is noun `s` and object noun `o` as
// written, and their pronouns.
Fillers fillers_of(const PoetData& poet, int32_t s, int32_t o) {
  const PhraseEntry& subject = poet.nouns[s];
  const PhraseEntry& object = poet.nouns[o];
  const char* texts[5] = {subject.text, pronoun(pronoun_possessive, subject.gender),
                          pronoun(pronoun_reflexive, subject.gender), object.text,
                          pronoun(pronoun_possessive, object.gender)};
  Fillers fillers{};
  for (int32_t k = 0; k < 5; ++k) {
    fillers.texts[k] = texts[k];
    fillers.lengths[k] = std::strlen(texts[k]);
  }
  return fillers;
}

// Every template of the vocabulary that the loader lets write in one pass,
// each verb's own and each of its forms, written by both writers with nouns
// of the vocabulary as its phrases, at the width given and in rooms from the
// whole poem buffer down to a few bytes.
void compare_writers(std::string_view poet_file, int32_t width) {
  Session session;
  try {
    Load load = load_poet_bytes(&session, poet_file.data(), static_cast<int64_t>(poet_file.size()));
    if (load.faults.count == 0) {
      const PoetData& poet = *load.poet;
      for (int32_t i = 0; i < std::min(poet.verb_count, 64); ++i) {
        const VerbEntry& verb = poet.verbs[i];
        Fillers fillers = fillers_of(poet, i % poet.noun_count, (i * 7 + 1) % poet.noun_count);
        const char* exclamation = i % 3 == 0 ? poet.exclamations[i % poet.exclamation_count] : nullptr;
        // Form -1 is the verb's own template; then each placing of its object
        // and person in turn.
        int32_t forms = poet.verb_forms != nullptr ? object_placings * person_count : 0;
        for (int32_t form = -1; form < forms; ++form) {
          int32_t placing = form / person_count;
          int32_t person = form % person_count;
          const VerbForms* of = form < 0 ? nullptr : &poet.verb_forms[i];
          const char* text = form < 0 ? verb.template_text : of->templates[placing][person];
          int32_t first_piece = form < 0 ? verb.first_piece : of->first_pieces[placing][person];
          bool one_pass = form < 0 ? verb.one_pass : of->one_pass[placing][person];
          if (!one_pass) continue;
          for (size_t room = poem_buffer_size; room >= 4; room = room * 3 / 4)
            expect_writers_agree(exclamation, text, poet.template_pieces + first_piece, fillers, room, width);
        }
      }
    }
  } catch (const SessionEnd&) {
  }
  release_session(&session);
  release_text(&session);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view options, typed, poet = input;
  if (size_t feed = input.find('\n'); feed != std::string_view::npos) {
    options = input.substr(0, feed);
    poet = input.substr(feed + 1);
    if (size_t nul = poet.find('\0'); nul != std::string_view::npos) {
      typed = poet.substr(0, std::min(nul, most_typed_bytes));
      poet = poet.substr(nul + 1);
    }
  }
  Settings settings = new_settings();
  Random random;
  random_seed(&random, 12345);
  for (size_t start = 0, count = 0; start < options.size() && count < most_options; ++count) {
    size_t end = std::min(options.find(' ', start), options.size());
    std::string option(options.substr(start, end - start));
    bound_count(&option);
    apply_option(option.c_str(), &settings, &random);
    start = end + 1;
  }

  reset_test_platform();
  if (settings.check_vocabulary) {
    versifax_findings* findings;
    char* message;
    int status = versifax_check(poet.data(), poet.size(), &findings, &message);
    if (status == VERSIFAX_NO_MEMORY) expect_message(status, message);
    if (findings != nullptr && versifax_findings_report(findings) == nullptr) __builtin_trap();
    // A file the check finds nothing in loads.
    if (status == VERSIFAX_OK && versifax_findings_count(findings, VERSIFAX_FINDING) == 0) {
      versifax_poet* loaded;
      if (versifax_load_bytes(poet.data(), poet.size(), &loaded, nullptr) != VERSIFAX_OK) __builtin_trap();
      versifax_free_poet(loaded);
    }
    versifax_free_findings(findings);
    versifax_free_text(message);
  } else {
    versifax_poet* loaded;
    char* message;
    int status = versifax_load_bytes(poet.data(), poet.size(), &loaded, &message);
    expect_message(status, message);
    versifax_free_text(message);
    if (status == VERSIFAX_OK) {
      if (versifax_options_scheme(settings.poem.get())[0] != '\0' ||
          versifax_options_most_syllables(settings.poem.get()) > 0)
        hear_made_up(loaded);
      compose(loaded, settings, random.state, typed);
      versifax_free_poet(loaded);
      compare_writers(poet, versifax_options_width(settings.poem.get()));
    }
  }
  settings.poem.reset();
  // Every way out must have released each block exactly once.
  if (heap_blocks_outstanding() != 0 || heap_misuse_count() != 0) __builtin_trap();
  return 0;
}
