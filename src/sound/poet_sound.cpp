/*
 * Works out how a vocabulary sounds: the rhyme, last word and syllables of what its lines are made
 * from, and which entries share a rhyme. hear_vocabulary gathers the distinct texts, takes their
 * phonemes from the cache or has them heard, and hands them to hear_poet, which fills the
 * PoetSound. The two steps are tied together by walk_slots: sound_texts notes a text number for
 * each slot in the order of the walk, and hear_poet reads the numbers back in that order, so the
 * vocabulary must stay unchanged in between. The census is taken from a finished sound.
 */
#include "sound/poet_sound.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "poet/placeholders.h"
#include "poet/pronouns.h"
#include "sound/phoneme_cache.h"
#include "sound/string_table.h"
#include "support/session.h"

namespace {

// One text of the vocabulary whose sound a slot of PoetSound takes: a
// whole text, or a template's words with its placeholders left out.
struct Piece {
  // A view into the vocabulary's own text, not a copy.
  std::string_view text;
  bool without_placeholders;
};

// Where in the template `text` its last placeholder ends, and which it is;
// 0 and -1 for a template without one. A placeholder holds no "*" past its
// first byte, so the last one begins at the last "*" that begins one.
size_t after_last_placeholder(std::string_view text, int32_t* which) {
  // Position 0 is handled apart, since at - 1 would wrap round and start the search again from the
  // end. A "*" that begins no placeholder is passed over and stays in the tail.
  for (size_t at = text.rfind('*'); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : text.rfind('*', at - 1))
    for (int32_t placeholder = 0; placeholder < 5; ++placeholder) {
      auto length = static_cast<size_t>(placeholder_length(placeholder));
      if (text.substr(at, length) == placeholder_names[placeholder]) {
        *which = placeholder;
        return at + length;
      }
    }
  *which = -1;
  // With an end of 0 the whole template becomes its own tail.
  return 0;
}

// How many times the template `text` holds `placeholder`.
int32_t uses_of(std::string_view text, int32_t placeholder) {
  int32_t uses = 0;
  // One byte past a match is far enough to resume, as no name holds a second "*" and so two
  // matches cannot overlap.
  for (size_t at = text.find(placeholder_names[placeholder]); at != std::string_view::npos;
       at = text.find(placeholder_names[placeholder], at + 1))
    ++uses;
  return uses;
}

// The template a verb's fluent line is written from, for an object placing
// and a person.
const char* fluent_template(const PoetData& poet, int32_t verb, int32_t placing, int32_t person) {
  // Without forms the verb's one template stands for every placing and person, so the same text
  // fills all of that verb's slots.
  if (poet.verb_forms == nullptr) return poet.verbs[verb].template_text;
  return poet.verb_forms[verb].templates[placing][person];
}

// Gives the form for the role where the vocabulary has forms, otherwise the entry's one text for
// any role. The possessive is not asked for here, because it may be null.
const char* phrase_text(const PhraseEntry& entry, const PhraseForms* forms, int32_t role) {
  return forms != nullptr ? forms->texts[role] : entry.text;
}

// Calls visit(piece, text_sound, syllables) for every slot of the sound, in
// one order that both steps share: text_sound, when not null, takes the
// piece's rhyme, last word and syllables; syllables, when not null, only its
// syllables. With a null `sound` both are null: the first step only lists
// the pieces.
template <typename Visit>
void walk_slots(const PoetData& poet, PoetSound* sound, Visit visit) {
  for (int32_t verb = 0; verb < poet.verb_count; ++verb)
    for (int32_t placing = 0; placing < object_placings; ++placing)
      for (int32_t person = 0; person < person_count; ++person) {
        // The slots lie by verb, then placing, then person. If there were 2 placings and 4
        // persons, verb 1 with placing 1 and person 2 would be slot (1 * 2 + 1) * 4 + 2 = 14.
        std::string_view text = fluent_template(poet, verb, placing, person);
        VerbSound* verb_sound =
            sound == nullptr ? nullptr : &sound->verbs[(verb * object_placings + placing) * person_count + person];
        int32_t which;
        size_t tail = after_last_placeholder(text, &which);
        // These two come from the template's text alone, without phonemes, and are set only in the
        // second step, when there is a sound to fill.
        if (verb_sound != nullptr) {
          verb_sound->ends_in = which;
          for (int32_t placeholder = 0; placeholder < 5; ++placeholder)
            verb_sound->uses[placeholder] = uses_of(text, placeholder);
        }
        // The tail is empty when the template ends in a placeholder. It is visited all the same,
        // so that each template takes two slots.
        visit(Piece{text.substr(tail), false}, verb_sound == nullptr ? nullptr : &verb_sound->tail, nullptr);
        visit(Piece{text, true}, nullptr, verb_sound == nullptr ? nullptr : &verb_sound->syllables);
      }
  for (int32_t noun = 0; noun < poet.noun_count; ++noun) {
    const PhraseForms* forms = poet.noun_forms == nullptr ? nullptr : &poet.noun_forms[noun];
    PhraseSound* phrase = sound == nullptr ? nullptr : &sound->nouns[noun];
    for (int32_t role = role_subject; role <= role_object; ++role)
      visit(Piece{phrase_text(poet.nouns[noun], forms, role), false},
            phrase == nullptr ? nullptr : &phrase->roles[role], nullptr);
    // Whether a possessive is visited depends on the vocabulary alone, never on `sound`; otherwise
    // the two steps would number the later slots differently.
    const char* possessive = forms == nullptr ? nullptr : forms->texts[role_possessive];
    if (possessive != nullptr)
      visit(Piece{possessive, false}, nullptr, phrase == nullptr ? nullptr : &phrase->possessive_syllables);
  }
  for (int32_t type = 0; type < poet.type_count; ++type) {
    const TypeEntry& entry = poet.types[type];
    for (int32_t quality = 0; quality < entry.quality_count; ++quality) {
      const PhraseForms* forms = entry.quality_forms == nullptr ? nullptr : &entry.quality_forms[quality];
      PhraseSound* phrase = sound == nullptr ? nullptr : &sound->qualities[type][quality];
      for (int32_t role = role_subject; role <= role_object; ++role)
        visit(Piece{phrase_text(entry.qualities[quality], forms, role), false},
              phrase == nullptr ? nullptr : &phrase->roles[role], nullptr);
    }
  }
  for (int32_t row = pronoun_subject; row <= pronoun_reflexive; ++row)
    for (int32_t gender = gender_he; gender <= gender_we; ++gender)
      visit(Piece{pronoun(static_cast<PronounRow>(row), static_cast<Gender>(gender)), false},
            sound == nullptr ? nullptr : &sound->pronouns[row][gender], nullptr);
  for (int32_t exclamation = 0; exclamation < poet.exclamation_count; ++exclamation)
    visit(Piece{poet.exclamations[exclamation], false}, nullptr,
          sound == nullptr ? nullptr : &sound->exclamations[exclamation]);
}

// The words of a piece as they are heard: a template's without its
// placeholders.
size_t heard_length(const Piece& piece, char* out) {
  // Returns the length and copies the bytes only when `out` is given, so a caller measures first
  // and then fills a buffer of that size. No NUL is written.
  if (!piece.without_placeholders) {
    if (out != nullptr) std::memcpy(out, piece.text.data(), piece.text.size());
    return piece.text.size();
  }
  // Only the placeholder's own bytes are dropped. The spaces on both sides of it stay, so two may
  // come to stand together.
  size_t length = 0;
  for (size_t at = 0; at < piece.text.size();) {
    int32_t which = -1;
    for (int32_t placeholder = 0; placeholder < 5 && which < 0; ++placeholder)
      if (piece.text.substr(at, static_cast<size_t>(placeholder_length(placeholder))) == placeholder_names[placeholder])
        which = placeholder;
    if (which >= 0) {
      at += static_cast<size_t>(placeholder_length(which));
      continue;
    }
    if (out != nullptr) out[length] = piece.text[at];
    ++length;
    ++at;
  }
  return length;
}

int64_t slot_count(const PoetData& poet) {
  // Counted by a dry run of the walk, which cannot drift from the real one; a product of the
  // counts would miss that possessives are optional.
  int64_t count = 0;
  walk_slots(poet, nullptr, [&](const Piece&, TextSound*, int32_t*) { ++count; });
  return count;
}

}  // namespace

SoundTexts sound_texts(Session* session, const PoetData& poet) {
  int64_t slots = slot_count(poet);
  // Both arrays have room for every slot, the most there can be if no two pieces are alike.
  SoundTexts texts{0, allocate_array<const char*>(session, &session->arena, slots, nullptr),
                   allocate_array<int32_t>(session, &session->arena, slots, nullptr), 0};
  StringTable table = new_string_table(session, slots);
  walk_slots(poet, nullptr, [&](const Piece& piece, TextSound*, int32_t*) {
    // The text is built before the lookup because the table must compare what is heard: two
    // templates that differ only in their placeholders share one text.
    size_t length = heard_length(piece, nullptr);
    auto text = static_cast<char*>(allocate(session, &session->arena, static_cast<int64_t>(length) + 1, nullptr));
    heard_length(piece, text);
    text[length] = '\0';
    // An empty slot means a new text, which takes the next number. Pieces heard as "a", "b", "a"
    // give two texts and the slot numbers 0, 1, 0.
    StringTable::Slot* slot = find_slot(&table, std::string_view(text, length));
    if (slot->text == nullptr) {
      *slot = StringTable::Slot{text, length, texts.count};
      texts.texts[texts.count++] = text;
    }
    texts.of_slot[texts.slot_count++] = slot->index;
  });
  return texts;
}

namespace {

// What the census knows of one rhyme: the first word heard in it, and
// whether another word is.
struct RhymeWords {
  // Points into the PoetSound, which must stay in place while the census is taken.
  const TextSound* first;  // null before any
  bool shared;
};

// Calls visit(kind, index, type, sound) for every ending of the file's
// entries: each verb tail that rhymes, and each noun's and quality's text as
// an object.
template <typename Visit>
void each_ending(const PoetData& poet, const PoetSound& sound, Visit visit) {
  for (int32_t verb = 0; verb < poet.verb_count; ++verb)
    for (int32_t slot = 0; slot < object_placings * person_count; ++slot) {
      // A rhyme of -1 is held back here and below, since the visitors use the rhyme as an array
      // index.
      const TextSound& tail = sound.verbs[verb * object_placings * person_count + slot].tail;
      if (tail.rhyme >= 0) visit(LoneEnding::verb, verb, -1, tail);
    }
  // A noun or quality ends a line only where some verb takes one of its
  // types as the object.
  auto an_object = [&](const PhraseEntry& entry) {
    for (int32_t verb = 0; verb < poet.verb_count; ++verb)
      for (int32_t k = 0; k < entry.type_count; ++k)
        if (poet.verbs[verb].object_type == entry.type_indices[k]) return true;
    return false;
  };
  // The rhyme is tested first, which spares the walk over all the verbs for a noun that has none.
  for (int32_t noun = 0; noun < poet.noun_count; ++noun)
    if (sound.nouns[noun].roles[role_object].rhyme >= 0 && an_object(poet.nouns[noun]))
      visit(LoneEnding::noun, noun, -1, sound.nouns[noun].roles[role_object]);
  for (int32_t type = 0; type < poet.type_count; ++type)
    for (int32_t quality = 0; quality < poet.types[type].quality_count; ++quality)
      if (sound.qualities[type][quality].roles[role_object].rhyme >= 0 &&
          an_object(poet.types[type].qualities[quality]))
        visit(LoneEnding::quality, quality, type, sound.qualities[type][quality].roles[role_object]);
}

// Marks the rhymes that two different words of the file's endings end in.
void mark_shared_rhymes(Session* session, const PoetData& poet, PoetSound* sound) {
  sound->shared = allocate_array<bool>(session, &session->arena, sound->rhyme_count, nullptr);
  auto first = allocate_array<TextSound>(session, &session->scratch, sound->rhyme_count, nullptr);
  for (int32_t rhyme = 0; rhyme < sound->rhyme_count; ++rhyme) {
    sound->shared[rhyme] = false;
    // A null last word marks a rhyme as not yet met; the other fields stay unset until the first
    // ending is copied in.
    first[rhyme].last_word = nullptr;
  }
  // The first ending of a rhyme is kept and each later one is held against it, so a rhyme with a
  // single ending stays unshared.
  each_ending(poet, *sound, [&](LoneEnding::Kind, int32_t, int32_t, const TextSound& ending) {
    TextSound& seen = first[ending.rhyme];
    if (seen.last_word == nullptr)
      seen = ending;
    else if (!same_ending(seen, ending))
      sound->shared[ending.rhyme] = true;
  });
}

// Lists the entries that end in each rhyme, and the templates that end in
// their object, for the composer.
void index_endings(Session* session, const PoetData& poet, PoetSound* sound) {
  // Runs twice, once to count and once to place, so it must visit the same endings both times. It
  // relies on ends_in being settled: a verb counts only where its own words end the line.
  auto each = [&](auto visit) {
    for (int32_t verb = 0; verb < poet.verb_count; ++verb)
      for (int32_t person = 0; person < person_count; ++person) {
        const VerbSound& heard = verb_sound(*sound, verb, false, static_cast<Person>(person));
        if (heard.ends_in < 0 && heard.tail.rhyme >= 0)
          visit(heard.tail.rhyme, RhymeEnding{RhymeEnding::verb_tail, verb, person});
      }
    for (int32_t noun = 0; noun < poet.noun_count; ++noun)
      if (sound->nouns[noun].roles[role_object].rhyme >= 0)
        visit(sound->nouns[noun].roles[role_object].rhyme, RhymeEnding{RhymeEnding::noun, noun, -1});
    for (int32_t type = 0; type < poet.type_count; ++type)
      for (int32_t quality = 0; quality < poet.types[type].quality_count; ++quality)
        if (sound->qualities[type][quality].roles[role_object].rhyme >= 0)
          visit(sound->qualities[type][quality].roles[role_object].rhyme,
                RhymeEnding{RhymeEnding::quality, quality, type});
  };
  // The endings of rhyme r lie from ending_starts[r] up to ending_starts[r + 1], hence the one
  // extra entry. Counts are stored one place up so that the running sum turns them into starts:
  // counts 2, 0, 1 become 0, 2, 2, 3.
  sound->ending_starts = allocate_array<int32_t>(session, &session->arena, int64_t{sound->rhyme_count} + 1, nullptr);
  std::memset(sound->ending_starts, 0, (static_cast<size_t>(sound->rhyme_count) + 1) * sizeof(int32_t));
  int32_t total = 0;
  each([&](int32_t rhyme, const RhymeEnding&) {
    ++sound->ending_starts[rhyme + 1];
    ++total;
  });
  for (int32_t rhyme = 0; rhyme < sound->rhyme_count; ++rhyme)
    sound->ending_starts[rhyme + 1] += sound->ending_starts[rhyme];
  sound->endings = allocate_array<RhymeEnding>(session, &session->arena, total, nullptr);
  // The fill positions are a copy, because ending_starts itself must keep the starts for later
  // readers.
  auto next = allocate_array<int32_t>(session, &session->scratch, sound->rhyme_count, nullptr);
  std::memcpy(next, sound->ending_starts, static_cast<size_t>(sound->rhyme_count) * sizeof(int32_t));
  each([&](int32_t rhyme, const RhymeEnding& ending) { sound->endings[next[rhyme]++] = ending; });

  // Verb and person are packed in one number: dividing by person_count gives the verb, the
  // remainder the person. The room is for every pair, and object_ending_count says how much of it
  // is used.
  sound->object_endings =
      allocate_array<int32_t>(session, &session->arena, int64_t{poet.verb_count} * person_count, nullptr);
  sound->object_ending_count = 0;
  for (int32_t verb = 0; verb < poet.verb_count; ++verb)
    for (int32_t person = 0; person < person_count; ++person)
      if (verb_sound(*sound, verb, false, static_cast<Person>(person)).ends_in == placeholder_obj)
        sound->object_endings[sound->object_ending_count++] = verb * person_count + person;
}

}  // namespace

// Needs phonemes[k] to belong to text k of `texts`, and `texts` to come from this same vocabulary.
// A null entry is taken as a text with no sound.
PoetSound* hear_poet(Session* session, const PoetData& poet, const SoundTexts& texts, const char* const* phonemes) {
  auto sound = allocate_array<PoetSound>(session, &session->arena, 1, nullptr);
  *sound = PoetSound{};
  sound->verbs = allocate_array<VerbSound>(session, &session->arena,
                                           int64_t{poet.verb_count} * object_placings * person_count, nullptr);
  sound->nouns = allocate_array<PhraseSound>(session, &session->arena, poet.noun_count, nullptr);
  // Zeroed because the walk sets possessive_syllables only for nouns that have a possessive; the
  // others keep 0.
  std::memset(static_cast<void*>(sound->nouns), 0, static_cast<size_t>(poet.noun_count) * sizeof *sound->nouns);
  sound->qualities = allocate_array<PhraseSound*>(session, &session->arena, poet.type_count, nullptr);
  // A type without qualities gets null, which the walk never follows, as its loop over the
  // qualities does not run.
  for (int32_t type = 0; type < poet.type_count; ++type) {
    int32_t count = poet.types[type].quality_count;
    sound->qualities[type] =
        count == 0 ? nullptr : allocate_array<PhraseSound>(session, &session->arena, count, nullptr);
  }
  sound->exclamations = allocate_array<int32_t>(session, &session->arena, poet.exclamation_count, nullptr);

  // Each text's rhyme, as an index into the distinct rhymes, and syllables.
  auto rhyme_of_text = allocate_array<int32_t>(session, &session->scratch, texts.count, nullptr);
  auto syllables_of_text = allocate_array<int32_t>(session, &session->scratch, texts.count, nullptr);
  auto onset_of_text = allocate_array<uint64_t>(session, &session->scratch, texts.count, nullptr);
  // Sized for the case that each text has a rhyme of its own. It lies in the arena because the
  // sound keeps it, while the lists by text are needed only in this call.
  auto rhymes = allocate_array<Rhyme>(session, &session->arena, texts.count, nullptr);
  StringTable table = new_string_table(session, texts.count);
  for (int32_t k = 0; k < texts.count; ++k) {
    std::string_view heard = phonemes[k] == nullptr ? std::string_view() : std::string_view(phonemes[k]);
    syllables_of_text[k] = syllables_of(heard);
    onset_of_text[k] = rhyme_onset(heard);
    Rhyme rhyme = rhyme_of(heard);
    // No rhyme is marked by -1, and such a text takes no place among the distinct rhymes.
    if (rhyme.length == 0) {
      rhyme_of_text[k] = -1;
      continue;
    }
    // The rhyme is written to the next free place before the lookup, so that the table's key comes
    // from the lasting copy and not from the loop's local. The count moves on only for a new
    // rhyme: for A, B, A the third is written at 2, found as 0, and its place is free for the
    // next.
    rhymes[sound->rhyme_count] = rhyme;
    const Rhyme& kept = rhymes[sound->rhyme_count];
    StringTable::Slot* slot = find_slot(&table, std::string_view(kept.text, static_cast<size_t>(kept.length)));
    if (slot->text == nullptr)
      *slot = StringTable::Slot{kept.text, static_cast<size_t>(kept.length), sound->rhyme_count++};
    rhyme_of_text[k] = slot->index;
  }
  sound->rhymes = rhymes;

  int32_t at = 0;
  // `at` counts the visits, so visit number n here must be the piece that was visit number n in
  // sound_texts. One visit more or less would give every later slot a wrong text.
  walk_slots(poet, sound, [&](const Piece& piece, TextSound* text_sound, int32_t* syllables) {
    int32_t text = texts.of_slot[at++];
    if (syllables != nullptr) *syllables = syllables_of_text[text];
    if (text_sound == nullptr) return;
    // The word is kept as pointer and length, so the vocabulary's text must outlive the sound. For
    // a verb it comes from the tail, which holds no placeholder.
    std::string_view word = last_word(piece.text);
    *text_sound = TextSound{rhyme_of_text[text], syllables_of_text[text], word.data(),
                            static_cast<int32_t>(word.size()), onset_of_text[text]};
  });
  // A tail that rhymes ends the line itself.
  for (int64_t k = 0; k < int64_t{poet.verb_count} * object_placings * person_count; ++k)
    if (sound->verbs[k].tail.rhyme >= 0) sound->verbs[k].ends_in = -1;
  // Both calls need the final rhymes, and index_endings also the ends_in values corrected just
  // above.
  mark_shared_rhymes(session, poet, sound);
  index_endings(session, poet, sound);
  return sound;
}

// Returns null when the sound cannot be had, and also when a single text fails: the return comes
// before the cache is written, so no partly heard vocabulary is stored.
PoetSound* hear_vocabulary(Session* session, const PoetData& poet, const char* voice, const char* cache_path) {
  // Without a cache espeak-ng is needed at once; with one, only for a text
  // the cache has not kept.
  if (!sound_built() || (cache_path == nullptr && !sound_available())) return nullptr;
  SoundTexts texts = sound_texts(session, poet);
  auto phonemes = allocate_array<const char*>(session, &session->scratch, texts.count, nullptr);
  auto heard = allocate_array<bool>(session, &session->scratch, texts.count, nullptr);
  // Null means not yet known. It must be set before the cache is read, as the reader fills only
  // the texts it finds and leaves the rest untouched.
  std::fill_n(phonemes, texts.count, nullptr);
  PhonemeCache cache{nullptr, 0};
  if (cache_path != nullptr) cache = read_phoneme_cache(session, cache_path, voice, texts, phonemes);
  bool heard_any = false;
  for (int32_t k = 0; k < texts.count; ++k) {
    // Marks the texts the cache did not give. The writer adds just these to the records it already
    // holds, so a kept text is not written twice.
    heard[k] = phonemes[k] == nullptr;
    if (!heard[k]) continue;
    // Phonemes take a few bytes for each byte of text.
    size_t room = 8 * std::strlen(texts.texts[k]) + 64;
    // A text of 10 bytes gets 8 * 10 + 64 = 144 bytes, and an empty one still gets 64.
    auto out = static_cast<char*>(allocate(session, &session->scratch, static_cast<int64_t>(room), nullptr));
    // sound_available is asked only once a text is missing, so a cache that holds them all is
    // enough without it.
    if (!sound_available() || hear(voice, texts.texts[k], out, room) < 0) return nullptr;
    phonemes[k] = out;
    heard_any = true;
  }
  // When every text came from the cache there is nothing to add, and the file is left alone.
  if (cache_path != nullptr && heard_any)
    write_phoneme_cache(session, cache_path, cache, voice, texts, phonemes, heard);
  return hear_poet(session, poet, texts, phonemes);
}

// Looks at onset and word but not at the rhyme, so it is for endings already known to share one.
// Equal onsets are enough whatever the spelling, and equal words whatever the onsets.
bool same_ending(const TextSound& a, const TextSound& b) {
  return a.onset == b.onset || same_word(std::string_view(a.last_word, static_cast<size_t>(a.last_word_length)),
                                         std::string_view(b.last_word, static_cast<size_t>(b.last_word_length)));
}

RhymeCensus take_rhyme_census(Session* session, const PoetData& poet, const PoetSound& sound) {
  auto words = allocate_array<RhymeWords>(session, &session->scratch, sound.rhyme_count, nullptr);
  // Zero bytes give each rhyme a null first word and an unset shared flag, the state the first
  // walk starts from.
  std::memset(static_cast<void*>(words), 0, static_cast<size_t>(sound.rhyme_count) * sizeof *words);
  RhymeCensus census{};
  int32_t ending_count = 0;
  // The first walk sorts out the rhymes; the second can list the lone ones only after it, since a
  // later ending may still make a rhyme shared. Here census.endings counts rhymes, not entries:
  // two differing endings in rhyme 0 and one in rhyme 1 give endings 2, shared 1 and one lone
  // entry.
  each_ending(poet, sound, [&](LoneEnding::Kind, int32_t, int32_t, const TextSound& ending) {
    RhymeWords& rhyme = words[ending.rhyme];
    ++ending_count;
    if (rhyme.first == nullptr) {
      // The address may be kept because each_ending passes references to the sound's own elements,
      // not to temporaries.
      rhyme.first = &ending;
      ++census.endings;
    } else if (!rhyme.shared && !same_ending(ending, *rhyme.first)) {
      // Setting the flag also keeps a third word from counting the same rhyme again.
      rhyme.shared = true;
      ++census.shared;
    }
  });
  // The number of endings visited is the most the list can hold, reached when no rhyme is shared
  // and no verb repeats.
  census.lone = allocate_array<LoneEnding>(session, &session->arena, ending_count, nullptr);
  // A verb's tail is one entry, however many of its forms end alike.
  int32_t last_verb = -1;
  // Remembering one verb is enough, as each_ending visits all the forms of a verb one after
  // another.
  each_ending(poet, sound, [&](LoneEnding::Kind kind, int32_t index, int32_t type, const TextSound& ending) {
    if (words[ending.rhyme].shared || (kind == LoneEnding::verb && index == last_verb)) return;
    if (kind == LoneEnding::verb) last_verb = index;
    census.lone[census.lone_count++] = LoneEnding{kind, index, type, ending};
  });
  return census;
}
