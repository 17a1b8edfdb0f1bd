// The library's calls: each runs the loader, the composer or the check in a
// session of its own and turns the end of that session into a status and a
// message, so that nothing a call meets ends the process.

#include "versifax.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "check/check.h"
#include "compose/compose.h"
#include "poet/forms.h"
#include "poet/loader.h"
#include "poet/poet.h"
#include "sound/poet_sound.h"
#include "sound/sound.h"
#include "support/messages.h"
#include "support/platform.h"
#include "support/random.h"
#include "support/session.h"

// A vocabulary and the session whose arena holds it.
struct versifax_poet {
  Session session;
  const PoetData* data = nullptr;
  SoundTexts* texts = nullptr;       // listed on the first call that needs them
  const PoetSound* sound = nullptr;  // once heard
};

// The longest rhyme scheme an option holds.
constexpr size_t longest_scheme = 64;

// How to compose, with the console's defaults: the one place they stand.
struct versifax_options {
#ifdef VERSIFAX_GROWN_OPTIONS
  // An option of a later version, ahead of the others so that every field
  // moves: a test builds the library so, to show that a caller built before
  // it composes as it did.
  int64_t grown = 0;
#endif
  int32_t lines = 6;
  int32_t width = 60;
  bool fluent = false;
  char scheme[longest_scheme + 1] = "";
  int32_t least_syllables = 0;
  int32_t most_syllables = 0;
};

// What a fluent poem keeps of its lines, in a session apart from the
// composer's, so that a call that cannot have it ends that session alone and
// leaves the composer's buffers be.
struct FluentRoom {
  Session session;
  LineSaid* said = nullptr;  // most_lines records
};

// The buffers a poem is composed into, in a session of their own: composing
// writes nothing the vocabulary holds.
struct versifax_composer {
  Session session;
  const PoetData* data = nullptr;
  const versifax_poet* poet = nullptr;  // whose sound a scheme or a count is composed from
  PhraseBuffers phrases = {};
  char* buffer = nullptr;        // poem_buffer_size bytes
  FluentRoom* fluent = nullptr;  // made for the first fluent poem
};

// The findings of a check, in the arena of its session, and its report,
// handed out.
struct versifax_findings {
  Session session;
  CheckResult result;
  char* report = nullptr;
};

namespace {

// A new record of type T from the platform's heap, or null.
template <typename T>
T* new_record() {
  void* block = platform_alloc(sizeof(T));
  return block != nullptr ? new (block) T{} : nullptr;
}

template <typename T>
void free_record(T* record) {
  record->~T();
  platform_free(record, sizeof(T));
}

// The message of a call that runs out of memory before its own can be had,
// made once, ahead, as the program's text: versifax_free_text leaves it be.
char* no_memory_message() { return const_cast<char*>(messages::ran_out_of_memory); }

// Hands the session's text to the caller through *message, when it asks for
// one, and gives it back. Returns `status`, or VERSIFAX_NO_MEMORY, with the
// message of a lack of memory, when the text was cut short or cannot be
// copied.
int take_text(Session* session, int status, char** message) {
  char* text = session->text_lost
                   ? nullptr
                   : hand_out(session->text != nullptr ? session->text : "", static_cast<size_t>(session->text_length));
  release_text(session);
  if (text == nullptr) {
    text = no_memory_message();
    status = VERSIFAX_NO_MEMORY;
  }
  if (message != nullptr)
    *message = text;
  else
    versifax_free_text(text);
  return status;
}

// Says that the call could not begin for lack of memory.
int no_memory(char** message) {
  if (message != nullptr) *message = no_memory_message();
  return VERSIFAX_NO_MEMORY;
}

// Says that lines were asked but none fits in a poem.
int empty_poem(char** message) {
  if (message != nullptr) {
    static const char empty[] =
        "No line of the poem fits in its 64000 bytes: versifax FILE -C names the entry too long for one\n";
    *message = hand_out(empty, sizeof empty - 1);
    if (*message == nullptr) *message = no_memory_message();
  }
  return VERSIFAX_EMPTY_POEM;
}

// Hands out `text` as the message of a call with `status`.
int say(int status, const char* text, char** message) {
  if (message != nullptr) {
    *message = hand_out(text, std::strlen(text));
    if (*message == nullptr) return no_memory(message);
  }
  return status;
}

constexpr char no_sound_message[] = "versifax: this build has no espeak-ng, so it cannot hear rhyme or syllables\n";

int not_heard(char** message) {
  return say(VERSIFAX_NO_SOUND, "versifax: the vocabulary has not been heard: call versifax_hear first\n", message);
}

// Runs `body` in `session`. Returns VERSIFAX_OK when it returns, or, when it
// ends the call, the status of that end, with the session's text in *message.
template <typename Body>
int run_in_session(Session* session, char** message, Body body) {
  try {
    body();
    return VERSIFAX_OK;
  } catch (const SessionEnd&) {
    return take_text(session, session->out_of_memory ? VERSIFAX_NO_MEMORY : VERSIFAX_FAULT, message);
  }
}

// Why a load failed, from its first fault: a fault of the file as a whole
// is its only one.
struct LoadFailure {
  int reason = VERSIFAX_LOADED;
  int error = 0;
};

LoadFailure load_failure(const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::cannot_open:
      return {VERSIFAX_CANNOT_OPEN, fault.error};
    case FaultKind::cannot_read:
      return {VERSIFAX_CANNOT_READ, fault.error};
    case FaultKind::too_large:
      return {VERSIFAX_CANNOT_READ, EFBIG};
    default:
      return {VERSIFAX_NOT_A_POET_FILE, 0};
  }
}

// Loads a vocabulary with `load_into`, which calls load_poet_file or
// load_poet_bytes with the session, into a new versifax_poet. A file that
// does not load gives the messages of its first fault, and why in *failure.
template <typename LoadInto>
int load(versifax_poet** poet, char** message, LoadFailure* failure, LoadInto load_into) {
  if (poet == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *poet = nullptr;
  if (message != nullptr) *message = nullptr;
  auto loaded = new_record<versifax_poet>();
  if (loaded == nullptr) return no_memory(message);
  Session* session = &loaded->session;
  int status = run_in_session(session, message, [&] {
    Load load = load_into(session);
    if (load.faults.count > 0) {
      *failure = load_failure(load.faults.items[0]);
      write_fault_messages(session, load.faults.items[0], load.lines, *load.poet);
      end_call(session, nullptr);
    }
    arena_release(&session->scratch);
    loaded->data = load.poet;
  });
  if (status != VERSIFAX_OK) {
    free_record(loaded);
    return status;
  }
  *poet = loaded;
  return VERSIFAX_OK;
}

// Runs the check with `check_in`, which calls check_poet_file or
// check_poet_bytes with the session, into new findings: the records, the
// texts of each, and the report written from them.
template <typename CheckIn>
int check(versifax_findings** findings, char** message, CheckIn check_in) {
  if (findings == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *findings = nullptr;
  if (message != nullptr) *message = nullptr;
  auto made = new_record<versifax_findings>();
  if (made == nullptr) return no_memory(message);
  Session* session = &made->session;
  int status = run_in_session(session, message, [&] {
    made->result = check_in(session);
    write_report(session, made->result);
  });
  if (status == VERSIFAX_OK) {
    // A report that was cut short, or that cannot be handed out, is lost.
    status = take_text(session, made->result.complete ? VERSIFAX_OK : VERSIFAX_FAULT, &made->report);
    if (status == VERSIFAX_NO_MEMORY) {
      if (message != nullptr) *message = made->report;
      made->report = nullptr;
    }
  }
  if (status != VERSIFAX_OK && status != VERSIFAX_FAULT) {
    versifax_free_findings(made);
    return status;
  }
  *findings = made;
  return status;
}

// Record `index` of `findings`, or null when there is none.
const Record* record_at(const versifax_findings* findings, int32_t index) {
  if (findings == nullptr || index < 0 || index >= findings->result.record_count) return nullptr;
  return &findings->result.records[index];
}

}  // namespace

int versifax_load_file_reason(const char* path, versifax_poet** poet, char** message, int* reason, int* error) {
  LoadFailure failure;
  int status = path == nullptr
                   ? VERSIFAX_BAD_ARGUMENT
                   : load(poet, message, &failure, [path](Session* session) { return load_poet_file(session, path); });
  if (status != VERSIFAX_FAULT) failure = LoadFailure{};
  if (reason != nullptr) *reason = failure.reason;
  if (error != nullptr) *error = failure.error;
  return status;
}

int versifax_load_file(const char* path, versifax_poet** poet, char** message) {
  return versifax_load_file_reason(path, poet, message, nullptr, nullptr);
}

int versifax_load_bytes(const char* bytes, size_t size, versifax_poet** poet, char** message) {
  if (bytes == nullptr) return VERSIFAX_BAD_ARGUMENT;
  LoadFailure failure;
  return load(poet, message, &failure,
              [bytes, size](Session* session) { return load_poet_bytes(session, bytes, static_cast<int64_t>(size)); });
}

int versifax_new_options(versifax_options** options, char** message) {
  if (options == nullptr) return VERSIFAX_BAD_ARGUMENT;
  if (message != nullptr) *message = nullptr;
  *options = new_record<versifax_options>();
  return *options != nullptr ? VERSIFAX_OK : no_memory(message);
}

void versifax_free_options(versifax_options* options) {
  if (options != nullptr) free_record(options);
}

int versifax_options_set_lines(versifax_options* options, int32_t lines) {
  if (options == nullptr) return VERSIFAX_BAD_ARGUMENT;
  options->lines = lines;
  return VERSIFAX_OK;
}

int versifax_options_set_width(versifax_options* options, int32_t width) {
  if (options == nullptr) return VERSIFAX_BAD_ARGUMENT;
  options->width = width;
  return VERSIFAX_OK;
}

int versifax_options_set_fluent(versifax_options* options, int32_t fluent) {
  if (options == nullptr) return VERSIFAX_BAD_ARGUMENT;
  options->fluent = fluent != 0;
  return VERSIFAX_OK;
}

int versifax_options_set_scheme(versifax_options* options, const char* scheme) {
  if (options == nullptr) return VERSIFAX_BAD_ARGUMENT;
  if (scheme == nullptr) scheme = "";
  size_t length = std::strlen(scheme);
  if (length > longest_scheme) return VERSIFAX_BAD_ARGUMENT;
  for (size_t k = 0; k < length; ++k)
    if (!((scheme[k] >= 'a' && scheme[k] <= 'z') || scheme[k] == '-')) return VERSIFAX_BAD_ARGUMENT;
  std::memcpy(options->scheme, scheme, length + 1);
  return VERSIFAX_OK;
}

int versifax_options_set_syllables(versifax_options* options, int32_t least, int32_t most) {
  if (options == nullptr || least < 0 || most < 0 || least > most) return VERSIFAX_BAD_ARGUMENT;
  options->least_syllables = least;
  options->most_syllables = most;
  return VERSIFAX_OK;
}

const char* versifax_options_scheme(const versifax_options* options) {
  return options != nullptr ? options->scheme : "";
}

int32_t versifax_options_least_syllables(const versifax_options* options) {
  return options != nullptr ? options->least_syllables : 0;
}

int32_t versifax_options_most_syllables(const versifax_options* options) {
  return options != nullptr ? options->most_syllables : 0;
}

int32_t versifax_options_lines(const versifax_options* options) { return options != nullptr ? options->lines : 0; }

int32_t versifax_options_width(const versifax_options* options) { return options != nullptr ? options->width : 0; }

int32_t versifax_options_fluent(const versifax_options* options) {
  return options != nullptr && options->fluent ? 1 : 0;
}

#ifdef VERSIFAX_GROWN_OPTIONS
// The grown option's call, by which the test knows the library it runs.
extern "C" VERSIFAX_API int64_t versifax_options_grown(const versifax_options* options) { return options->grown; }
#endif

int versifax_new_composer(const versifax_poet* poet, versifax_composer** composer, char** message) {
  if (poet == nullptr || composer == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *composer = nullptr;
  if (message != nullptr) *message = nullptr;
  auto made = new_record<versifax_composer>();
  if (made == nullptr) return no_memory(message);
  made->data = poet->data;
  made->poet = poet;
  Session* session = &made->session;
  int status = run_in_session(session, message, [&] {
    made->phrases = new_phrase_buffers(session, poet->data);
    made->buffer = static_cast<char*>(allocate(session, &session->arena, poem_buffer_size,
                                               messages::ran_out_of_memory_allocating_buffer_to_recieve_poems));
  });
  if (status != VERSIFAX_OK) {
    free_record(made);
    return status;
  }
  *composer = made;
  return VERSIFAX_OK;
}

int versifax_compose_with_options(versifax_composer* composer, uint32_t* seed, const versifax_options* options,
                                  const char** poem, size_t* length, char** message) {
  if (composer == nullptr || seed == nullptr || options == nullptr || poem == nullptr || length == nullptr)
    return VERSIFAX_BAD_ARGUMENT;
  if (message != nullptr) *message = nullptr;
  bool metred = options->scheme[0] != '\0' || options->most_syllables > 0;
  const PoetSound* sound = composer->poet->sound;
  if (metred && sound == nullptr) return not_heard(message);
  bool fluent = options->fluent || metred;
  if (fluent && composer->fluent == nullptr) {
    auto room = new_record<FluentRoom>();
    if (room == nullptr) return no_memory(message);
    int status = run_in_session(&room->session, message, [&] { room->said = new_lines_said(&room->session); });
    if (status != VERSIFAX_OK) {
      free_record(room);
      return status;
    }
    composer->fluent = room;
  }
  Random random;
  random_seed(&random, *seed);
  Metre metre{};
  if (metred)
    metre = Metre{sound, options->scheme, static_cast<int32_t>(std::strlen(options->scheme)), options->least_syllables,
                  options->most_syllables};
  *length = compose_poem(composer->buffer, composer->data, composer->phrases, &random, options->lines, options->width,
                         fluent, fluent ? composer->fluent->said : nullptr, metred ? &metre : nullptr);
  *seed = random.state;
  *poem = composer->buffer;
  return *length == 0 && options->lines > 0 ? empty_poem(message) : VERSIFAX_OK;
}

int versifax_compose_with(versifax_composer* composer, uint32_t* seed, int32_t lines, int32_t width, const char** poem,
                          size_t* length, char** message) {
  versifax_options options;
  options.lines = lines;
  options.width = width;
  return versifax_compose_with_options(composer, seed, &options, poem, length, message);
}

void versifax_free_composer(versifax_composer* composer) {
  if (composer == nullptr) return;
  release_session(&composer->session);
  if (composer->fluent != nullptr) {
    release_session(&composer->fluent->session);
    free_record(composer->fluent);
  }
  free_record(composer);
}

int versifax_compose_options(const versifax_poet* poet, uint32_t* seed, const versifax_options* options, char** poem,
                             char** message) {
  if (poet == nullptr || seed == nullptr || options == nullptr || poem == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *poem = nullptr;
  versifax_composer* composer;
  int status = versifax_new_composer(poet, &composer, message);
  if (status != VERSIFAX_OK) return status;
  const char* text;
  size_t length;
  uint32_t next = *seed;
  status = versifax_compose_with_options(composer, &next, options, &text, &length, message);
  if (status == VERSIFAX_OK || status == VERSIFAX_EMPTY_POEM) {
    *poem = hand_out(text, length);
    if (*poem != nullptr) {
      *seed = next;
    } else {
      if (message != nullptr) versifax_free_text(*message);
      status = no_memory(message);
    }
  }
  versifax_free_composer(composer);
  return status;
}

int versifax_compose(const versifax_poet* poet, uint32_t* seed, int32_t lines, int32_t width, char** poem,
                     char** message) {
  versifax_options options;
  options.lines = lines;
  options.width = width;
  return versifax_compose_options(poet, seed, &options, poem, message);
}

int versifax_check(const char* bytes, size_t size, versifax_findings** findings, char** message) {
  if (bytes == nullptr) return VERSIFAX_BAD_ARGUMENT;
  return check(findings, message, [bytes, size](Session* session) {
    return check_poet_bytes(session, bytes, static_cast<int64_t>(size));
  });
}

int versifax_check_file(const char* path, versifax_findings** findings, char** message) {
  if (path == nullptr) return VERSIFAX_BAD_ARGUMENT;
  return check(findings, message, [path](Session* session) { return check_poet_file(session, path); });
}

int versifax_check_file_rhymes(const char* path, versifax_findings** findings, char** message) {
  if (path == nullptr || findings == nullptr) return VERSIFAX_BAD_ARGUMENT;
  if (!sound_available()) {
    *findings = nullptr;
    return say(VERSIFAX_NO_SOUND, no_sound_message, message);
  }
  return check(findings, message, [path](Session* session) { return check_poet_file_rhymes(session, path); });
}

const char* versifax_findings_report(const versifax_findings* findings) {
  return findings != nullptr ? findings->report : nullptr;
}

int32_t versifax_findings_count(const versifax_findings* findings, int32_t severity) {
  if (findings == nullptr) return -1;
  if (severity == VERSIFAX_FINDING) return findings->result.finding_count;
  if (severity == VERSIFAX_NOTE) return findings->result.note_count;
  return -1;
}

int32_t versifax_record_count(const versifax_findings* findings) {
  return findings != nullptr ? findings->result.record_count : -1;
}

int32_t versifax_record_line(const versifax_findings* findings, int32_t index) {
  const Record* record = record_at(findings, index);
  return record != nullptr ? record->line : -1;
}

int32_t versifax_record_severity(const versifax_findings* findings, int32_t index) {
  const Record* record = record_at(findings, index);
  if (record == nullptr) return -1;
  return record->severity == Severity::note ? VERSIFAX_NOTE : VERSIFAX_FINDING;
}

const char* versifax_record_kind(const versifax_findings* findings, int32_t index) {
  const Record* record = record_at(findings, index);
  return record != nullptr ? finding_kind_name(record->kind) : nullptr;
}

const char* versifax_record_text(const versifax_findings* findings, int32_t index) {
  const Record* record = record_at(findings, index);
  return record != nullptr ? record->text : nullptr;
}

const char* versifax_record_message(const versifax_findings* findings, int32_t index) {
  const Record* record = record_at(findings, index);
  return record != nullptr ? record->message : nullptr;
}

const char* versifax_record_fix(const versifax_findings* findings, int32_t index) {
  const Record* record = record_at(findings, index);
  return record != nullptr ? record->fix : nullptr;
}

int32_t versifax_findings_part(const versifax_findings* findings, int32_t part) {
  if (findings == nullptr || !findings->result.complete) return -1;
  const PartCounts& counts = findings->result.counts;
  switch (part) {
    case VERSIFAX_TYPES:
      return counts.types;
    case VERSIFAX_NOUNS:
      return counts.nouns;
    case VERSIFAX_VERBS:
      return counts.verbs;
    case VERSIFAX_EXCLAMATIONS:
      return counts.exclamations;
    // A file of fewer than 2^31 bytes holds fewer lines, and so fewer entries.
    case VERSIFAX_QUALITIES:
      return static_cast<int32_t>(counts.qualities);
    case VERSIFAX_WITH_FORMS:
      return static_cast<int32_t>(counts.with_forms);
    default:
      return -1;
  }
}

const char* versifax_findings_forms_note(const versifax_findings* findings) {
  return findings != nullptr ? findings->result.forms_note : nullptr;
}

void versifax_free_findings(versifax_findings* findings) {
  if (findings == nullptr) return;
  versifax_free_text(findings->report);
  release_session(&findings->session);
  release_text(&findings->session);
  free_record(findings);
}

int versifax_holds_forms(const versifax_poet* poet) {
  return poet != nullptr && vocabulary_holds_forms(*poet->data) ? 1 : 0;
}

const char* versifax_poet_voice(const versifax_poet* poet) {
  if (poet == nullptr) return nullptr;
  return poet->data->voice != nullptr ? poet->data->voice : "en";
}

int32_t versifax_sound_text_count(versifax_poet* poet, char** message) {
  if (message != nullptr) *message = nullptr;
  if (poet == nullptr) return -1;
  if (poet->texts == nullptr) {
    Session* session = &poet->session;
    int status = run_in_session(session, message, [&] {
      auto texts = allocate_array<SoundTexts>(session, &session->arena, 1, nullptr);
      *texts = sound_texts(session, *poet->data);
      arena_release(&session->scratch);
      poet->texts = texts;
    });
    if (status != VERSIFAX_OK) return -1;
  }
  return poet->texts->count;
}

const char* versifax_sound_text(const versifax_poet* poet, int32_t index) {
  if (poet == nullptr || poet->texts == nullptr || index < 0 || index >= poet->texts->count) return nullptr;
  return poet->texts->texts[index];
}

int versifax_hear_phonemes(versifax_poet* poet, const char* const* phonemes, char** message) {
  if (message != nullptr) *message = nullptr;
  if (poet == nullptr || phonemes == nullptr || poet->texts == nullptr) return VERSIFAX_BAD_ARGUMENT;
  Session* session = &poet->session;
  return run_in_session(session, message, [&] {
    poet->sound = hear_poet(session, *poet->data, *poet->texts, phonemes);
    arena_release(&session->scratch);
  });
}

int versifax_hear(versifax_poet* poet, char** message) { return versifax_hear_cached(poet, nullptr, message); }

int versifax_hear_cached(versifax_poet* poet, const char* cache_file, char** message) {
  if (message != nullptr) *message = nullptr;
  if (poet == nullptr) return VERSIFAX_BAD_ARGUMENT;
  if (poet->sound != nullptr) return VERSIFAX_OK;
  Session* session = &poet->session;
  const PoetSound* sound = nullptr;
  int status = run_in_session(session, message, [&] {
    sound = hear_vocabulary(session, *poet->data, versifax_poet_voice(poet), cache_file);
    arena_release(&session->scratch);
  });
  if (status != VERSIFAX_OK) return status;
  if (sound == nullptr && !sound_available()) return say(VERSIFAX_NO_SOUND, no_sound_message, message);
  if (sound == nullptr) {
    std::string text = std::string("versifax: espeak-ng has no voice \"") + versifax_poet_voice(poet) + "\"\n";
    return say(VERSIFAX_NO_SOUND, text.c_str(), message);
  }
  poet->sound = sound;
  return VERSIFAX_OK;
}

void versifax_free_poet(versifax_poet* poet) {
  if (poet == nullptr) return;
  release_session(&poet->session);
  free_record(poet);
}

void versifax_free_text(char* text) {
  if (text != no_memory_message()) free_handed_out(text);
}

const char* versifax_version(void) { return VERSIFAX_VERSION; }
