// The library's calls: each runs the loader, the composer or the check in a
// session of its own and turns the end of that session into a status and a
// message, so that nothing a call meets ends the process.

#include "versifax.h"

#include <cstring>

#include "compose/compose.h"
#include "poet/findings.h"
#include "poet/poet.h"
#include "support/messages.h"
#include "support/platform.h"
#include "support/random.h"
#include "support/tracked.h"

// A vocabulary and the session that holds all its blocks.
struct versifax_poet {
  Session session;
  const PoetData* data;
};

// The buffers a poem is composed into, in a session of their own whose
// blocks come from the C heap: composing writes nothing the vocabulary holds.
struct versifax_composer {
  Session session;
  const PoetData* data;
  PhraseBuffers phrases;
  char* buffer;  // poem_buffer_size bytes; null once a call has failed
};

namespace {

// The status for a session that ended: its heap ran out, or a fault ended it.
int status_of_end(const Session& session) {
  return session.text_lost || session.out_of_memory ? VERSIFAX_NO_MEMORY : VERSIFAX_FAULT;
}

// Hands the session's text to the caller, or null when it was cut short or
// cannot be copied; then gives it back.
char* take_text(Session* session) {
  char* text = session->text_lost
                   ? nullptr
                   : hand_out(session->text != nullptr ? session->text : "", static_cast<size_t>(session->text_length));
  release_text(session);
  return text;
}

// The message of a call that could not even begin its session.
char* no_memory_message() { return hand_out(messages::ran_out_of_memory, std::strlen(messages::ran_out_of_memory)); }

// Loads a vocabulary with `load_into` (which calls load_poet or
// load_poet_bytes with the session) into a new versifax_poet.
template <typename Load>
int load(versifax_poet** poet, char** message, Load load_into) {
  if (poet == nullptr || message == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *poet = nullptr;
  *message = nullptr;
  auto loaded = static_cast<versifax_poet*>(heap_alloc(nullptr, sizeof(versifax_poet)));
  if (loaded == nullptr) {
    *message = no_memory_message();
    return VERSIFAX_NO_MEMORY;
  }
  if (!begin_session(&loaded->session, true)) {
    heap_free(nullptr, loaded, sizeof(versifax_poet));
    *message = no_memory_message();
    return VERSIFAX_NO_MEMORY;
  }
  try {
    loaded->data = load_into(&loaded->session);
  } catch (const SessionEnd&) {
    int status = status_of_end(loaded->session);
    *message = take_text(&loaded->session);
    heap_free(nullptr, loaded, sizeof(versifax_poet));
    return status;
  }
  *poet = loaded;
  return VERSIFAX_OK;
}

// Runs the check with `load_for_check` (which loads for the check with the
// session and the findings) and hands out its report.
template <typename Load>
int check(char** report, Load load_for_check) {
  if (report == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *report = nullptr;
  Session session;
  if (!begin_session(&session, true)) {
    *report = no_memory_message();
    return VERSIFAX_NO_MEMORY;
  }
  int status = VERSIFAX_OK;
  try {
    Findings findings;
    const PoetData* poet = load_for_check(&session, &findings);
    write_vocabulary_check(&session, poet, &findings);
    release_session(&session);
  } catch (const SessionEnd&) {
    status = status_of_end(session);  // a file that does not load, or no memory
  }
  *report = take_text(&session);
  // A report that was cut short, or that could not be handed out, is lost.
  return *report != nullptr ? status : VERSIFAX_NO_MEMORY;
}

}  // namespace

int versifax_load_file(const char* path, versifax_poet** poet, char** message) {
  if (path == nullptr) return VERSIFAX_BAD_ARGUMENT;
  return load(poet, message, [path](Session* session) { return load_poet(session, path); });
}

int versifax_load_bytes(const char* bytes, size_t size, versifax_poet** poet, char** message) {
  if (bytes == nullptr && size > 0) return VERSIFAX_BAD_ARGUMENT;
  return load(poet, message, [bytes, size](Session* session) {
    return load_poet_bytes(session, bytes != nullptr ? bytes : "", static_cast<int64_t>(size));
  });
}

int versifax_new_composer(const versifax_poet* poet, versifax_composer** composer, char** message) {
  if (poet == nullptr || composer == nullptr || message == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *composer = nullptr;
  *message = nullptr;
  auto made = static_cast<versifax_composer*>(heap_alloc(nullptr, sizeof(versifax_composer)));
  if (made == nullptr) {
    *message = no_memory_message();
    return VERSIFAX_NO_MEMORY;
  }
  begin_session(&made->session, false);
  made->data = poet->data;
  try {
    made->phrases = new_phrase_buffers(&made->session, poet->data);
    made->buffer = static_cast<char*>(tracked_alloc(&made->session, poem_buffer_size,
                                                    messages::ran_out_of_memory_allocating_buffer_to_recieve_poems));
  } catch (const SessionEnd&) {
    int status = status_of_end(made->session);
    *message = take_text(&made->session);
    heap_free(nullptr, made, sizeof(versifax_composer));
    return status;
  }
  *composer = made;
  return VERSIFAX_OK;
}

int versifax_compose_with(versifax_composer* composer, uint32_t* seed, int32_t lines, int32_t width, const char** poem,
                          size_t* length, char** message) {
  if (composer == nullptr || composer->buffer == nullptr || seed == nullptr || poem == nullptr || length == nullptr ||
      message == nullptr)
    return VERSIFAX_BAD_ARGUMENT;
  *poem = nullptr;
  *length = 0;
  *message = nullptr;
  Random random;
  random_seed(&random, *seed);
  try {
    *length =
        compose_poem(&composer->session, composer->buffer, composer->data, composer->phrases, &random, lines, width);
  } catch (const SessionEnd&) {
    composer->buffer = nullptr;  // the session's blocks are given back
    int status = status_of_end(composer->session);
    *message = take_text(&composer->session);
    return status;
  }
  *seed = random.state;
  *poem = composer->buffer;
  return VERSIFAX_OK;
}

void versifax_free_composer(versifax_composer* composer) {
  if (composer == nullptr) return;
  release_session(&composer->session);
  heap_free(nullptr, composer, sizeof(versifax_composer));
}

int versifax_compose(const versifax_poet* poet, uint32_t* seed, int32_t lines, int32_t width, char** poem,
                     char** message) {
  if (poet == nullptr || seed == nullptr || poem == nullptr || message == nullptr) return VERSIFAX_BAD_ARGUMENT;
  *poem = nullptr;
  versifax_composer* composer;
  int status = versifax_new_composer(poet, &composer, message);
  if (status != VERSIFAX_OK) return status;
  const char* text;
  size_t length;
  uint32_t next = *seed;
  status = versifax_compose_with(composer, &next, lines, width, &text, &length, message);
  if (status == VERSIFAX_OK) {
    *poem = hand_out(text, length);
    if (*poem == nullptr) {
      *message = no_memory_message();
      status = VERSIFAX_NO_MEMORY;
    } else {
      *seed = next;
    }
  }
  versifax_free_composer(composer);
  return status;
}

int versifax_check(const char* bytes, size_t size, char** report) {
  if (bytes == nullptr && size > 0) return VERSIFAX_BAD_ARGUMENT;
  return check(report, [bytes, size](Session* session, Findings* findings) {
    return load_poet_bytes(session, bytes != nullptr ? bytes : "", static_cast<int64_t>(size), findings);
  });
}

int versifax_check_file(const char* path, char** report) {
  if (path == nullptr) return VERSIFAX_BAD_ARGUMENT;
  return check(report, [path](Session* session, Findings* findings) { return load_poet(session, path, findings); });
}

void versifax_free_poet(versifax_poet* poet) {
  if (poet == nullptr) return;
  release_session(&poet->session);
  heap_free(nullptr, poet, sizeof(versifax_poet));
}

void versifax_free_text(char* text) { free_handed_out(text); }

const char* versifax_version(void) { return VERSIFAX_VERSION; }
