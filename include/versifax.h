/* Versifax: compose short random poems from a vocabulary, the poet file.
 *
 * A poem depends only on the vocabulary, the seed, the number of lines and
 * the width: the same four give the same bytes here as in the console
 * program (`versifax FILE -S<seed> -L<lines> -W<width>`).
 *
 * Every call returns VERSIFAX_OK (0) on success and another status on
 * failure. On failure `*message` is the text that the console program
 * prints for the same fault, byte for byte (a check gives its findings as
 * records instead, and the report -C prints); a lack of memory always
 * comes with at least "Ran out of memory\n". Release it with
 * versifax_free_text. `message` may be NULL for a caller that wants only the
 * status. The library prints nothing and never ends the process: a fault, an
 * exhausted heap included, ends only the call that met it, which first
 * releases everything it had made.
 *
 * Threads: each vocabulary keeps its own memory, so different vocabularies
 * may be loaded, used and released on different threads at once. Composing
 * only reads the vocabulary, so one vocabulary may be composed from on
 * several threads at once (each with versifax_compose, or with a composer of
 * its own), but must not be released while any of them is still composing.
 * Hearing a vocabulary (versifax_hear, versifax_hear_phonemes) writes its
 * sound into it: hear it before any composer composes from it with a scheme
 * or a count, and not while one composes. Different vocabularies may be
 * heard on different threads at once: espeak-ng keeps one state for the
 * whole process, which the library guards, so those calls take turns there.
 * The other calls share nothing.
 */
#ifndef VERSIFAX_H
#define VERSIFAX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, as versifax_version() gives it. */
#define VERSIFAX_VERSION_MAJOR 2
#define VERSIFAX_VERSION_MINOR 0
#define VERSIFAX_VERSION_PATCH 0

#if defined(VERSIFAX_BUILDING) && defined(__GNUC__)
#define VERSIFAX_API __attribute__((visibility("default")))
#else
#define VERSIFAX_API
#endif

/* Statuses. */
#define VERSIFAX_OK 0           /* success */
#define VERSIFAX_FAULT 1        /* the poet file cannot be loaded, or its check ended at a fault */
#define VERSIFAX_NO_MEMORY 2    /* a block of memory could not be had */
#define VERSIFAX_BAD_ARGUMENT 3 /* a pointer the call needs is NULL; nothing is written to *message */
#define VERSIFAX_EMPTY_POEM 4   /* lines were asked, but not one fits in a poem's 64000 bytes: the poem is empty */
#define VERSIFAX_NO_SOUND 5     /* no sound: the build has no espeak-ng, its voice cannot be had, or not yet heard */

/* A loaded vocabulary; opaque. */
typedef struct versifax_poet versifax_poet;

/* Loads the poet file at `path` into *poet. The file is read to its end,
   so a pipe, a device or a process substitution loads as a regular file of
   the same bytes. On failure *poet is NULL and *message holds the loader's
   messages, such as "Unable to open poet file\n" "Couldnt load poet\n". */
VERSIFAX_API int versifax_load_file(const char* path, versifax_poet** poet, char** message);

/* Why a poet file did not load, as versifax_load_file_reason gives it. */
#define VERSIFAX_LOADED 0      /* it loaded, or the call failed for memory or an argument */
#define VERSIFAX_CANNOT_OPEN 1 /* it could not be opened: the system's error number says why */
#define VERSIFAX_CANNOT_READ                                              \
  2 /* it was opened but not read to its end (a folder, a failed read, or \
       2147483647 bytes or more, EFBIG): the system's error number says why */
#define VERSIFAX_NOT_A_POET_FILE                                            \
  3 /* it was read, but its text is no vocabulary: versifax_check_file says \
       why and how to mend it */

/* Loads as versifax_load_file does, and says why a file did not load: on
   VERSIFAX_FAULT *reason is one of the reasons above, and *error the
   system's error number (errno) for VERSIFAX_CANNOT_OPEN and
   VERSIFAX_CANNOT_READ; on every other status *reason is VERSIFAX_LOADED.
   *error is 0 but where it says why. `reason` and `error` may be NULL. */
VERSIFAX_API int versifax_load_file_reason(const char* path, versifax_poet** poet, char** message, int* reason,
                                           int* error);

/* Loads a poet file held in `size` bytes at `bytes` (never NULL, even for no
   bytes), as a file of those bytes would load. */
VERSIFAX_API int versifax_load_bytes(const char* bytes, size_t size, versifax_poet** poet, char** message);

/* Composes one poem from the generator state *seed (as -S gives it), of
   `lines` lines wrapped to `width` columns (as -L and -W; 0 or fewer lines
   give an empty poem, a width of 0 or less no wrapping). *seed becomes the
   state for the next poem, the number that -I prints before it. *poem is the
   poem's text as the console prints it after its two line feeds: its lines,
   each ending in ",\n" but the last, which ends in ".\n". When lines were
   asked but the first does not fit in a poem (an entry of the vocabulary is
   too long: -C names it), the call gives VERSIFAX_EMPTY_POEM, with the empty
   poem that the console prints and a message that says so, and *seed moves
   on as for any poem. */
VERSIFAX_API int versifax_compose(const versifax_poet* poet, uint32_t* seed, int32_t lines, int32_t width, char** poem,
                                  char** message);

/* How to compose: the options -L, -W and -F give; opaque. The library makes
   the record, with its defaults, and its fields are set and read through
   calls, so that a later version can add an option without changing any
   layout a caller was built with: a caller built before an option came never
   sets it, and composes with its default. (A public record that carried its
   own size would serve a C caller as well, but every host that reaches the
   library through a foreign-function layer, such as Python's ctypes or a
   WebAssembly heap, would have to repeat its layout; calls it finds by name.)
   A record may be used by several calls at once while none changes it. */
typedef struct versifax_options versifax_options;

/* Makes a record of the console's defaults: 6 lines, 60 columns, and each
   poem exactly as the vocabulary is written. */
VERSIFAX_API int versifax_new_options(versifax_options** options, char** message);

/* Releases a record of options; NULL is ignored. */
VERSIFAX_API void versifax_free_options(versifax_options* options);

/* Set one option, as its letter does; VERSIFAX_BAD_ARGUMENT for NULL
   options. */
/* Lines per poem, as -L; 0 or fewer give an empty poem. */
VERSIFAX_API int versifax_options_set_lines(versifax_options* options, int32_t lines);
/* The wrap width in display columns, as -W; 0 or less wraps no line. */
VERSIFAX_API int versifax_options_set_width(versifax_options* options, int32_t width);
/* Nonzero: compose fluently, as -F: the form of each verb for its subject's
   person and of each noun for its role, no noun in both roles, no two
   pronouns of one gender in a line, "I" with its capital, and no line that
   reads as or says again what an earlier line of its poem said. */
VERSIFAX_API int versifax_options_set_fluent(versifax_options* options, int32_t fluent);
/* A rhyme scheme, as -R: letters a to z name the lines that rhyme with each
   other, '-' a free line; it repeats over the poem's lines, each repetition
   with new rhymes. At most 64 characters, copied; NULL or "" for none.
   VERSIFAX_BAD_ARGUMENT for any other character or a longer scheme, which
   leaves the option as it was. A scheme composes fluently, whatever the
   fluent option says, from a vocabulary heard first (versifax_hear). */
VERSIFAX_API int versifax_options_set_scheme(versifax_options* options, const char* scheme);
/* The syllables a line may have, as -M, from `least` to `most`, the
   exclamation counted; 0 and 0 for any count. VERSIFAX_BAD_ARGUMENT where
   least > most or either is negative. A count composes fluently, as a
   scheme does. */
VERSIFAX_API int versifax_options_set_syllables(versifax_options* options, int32_t least, int32_t most);

/* Read one option, as set or by default (fluent as 1 or 0); 0 for NULL
   options. */
VERSIFAX_API int32_t versifax_options_lines(const versifax_options* options);
VERSIFAX_API int32_t versifax_options_width(const versifax_options* options);
VERSIFAX_API int32_t versifax_options_fluent(const versifax_options* options);
/* The scheme, "" for none (never NULL: "" for NULL options). */
VERSIFAX_API const char* versifax_options_scheme(const versifax_options* options);
VERSIFAX_API int32_t versifax_options_least_syllables(const versifax_options* options);
VERSIFAX_API int32_t versifax_options_most_syllables(const versifax_options* options);

/* Composes one poem as versifax_compose does, as `options` (never NULL)
   ask. */
VERSIFAX_API int versifax_compose_options(const versifax_poet* poet, uint32_t* seed, const versifax_options* options,
                                          char** poem, char** message);

/* A composer holds the buffers that composing writes into, so that a host
   that composes many poems from one vocabulary makes them once; opaque. Use
   each composer on one thread at a time; several composers may compose from
   one vocabulary at once. */
typedef struct versifax_composer versifax_composer;

/* Makes a composer for `poet`, which must outlive it. */
VERSIFAX_API int versifax_new_composer(const versifax_poet* poet, versifax_composer** composer, char** message);

/* Composes one poem as versifax_compose does, into the composer's own
   buffer: *poem stays valid until the next call with this composer or its
   release, and *length is its length. It needs no memory, and so fails only
   for a NULL argument. */
VERSIFAX_API int versifax_compose_with(versifax_composer* composer, uint32_t* seed, int32_t lines, int32_t width,
                                       const char** poem, size_t* length, char** message);

/* The same, as `options` (never NULL) ask. The first poem a composer
   composes fluently takes the room to keep what its lines say, and fails when
   it cannot be had; a later one tries again. */
VERSIFAX_API int versifax_compose_with_options(versifax_composer* composer, uint32_t* seed,
                                               const versifax_options* options, const char** poem, size_t* length,
                                               char** message);

/* Releases a composer; NULL is ignored. */
VERSIFAX_API void versifax_free_composer(versifax_composer* composer);

/* The check of -C. A check gives its findings as records, each with its
   line, kind, severity, message and fix, and the report -C prints, written
   from them. */

/* Severities. A finding is a fault, or a part that can never appear as
   written; a note is a slip that loses no poem. -C ends with status 0 when
   a check has no finding, whatever its notes. */
#define VERSIFAX_FINDING 0
#define VERSIFAX_NOTE 1

/* The parts of a vocabulary that the report counts. */
#define VERSIFAX_TYPES 0
#define VERSIFAX_NOUNS 1
#define VERSIFAX_VERBS 2
#define VERSIFAX_EXCLAMATIONS 3
#define VERSIFAX_QUALITIES 4
#define VERSIFAX_WITH_FORMS 5 /* nouns, verbs and qualities that hold form groups */

/* The findings of one check; opaque. */
typedef struct versifax_findings versifax_findings;

/* Checks the poet file held in `size` bytes at `bytes` (never NULL) as -C
   does, into *findings: VERSIFAX_OK when every section can be read, or
   VERSIFAX_FAULT when a fault leaves the rest unreadable (the findings up to
   it, and no counts). On VERSIFAX_NO_MEMORY *findings is NULL and *message
   holds the messages of the exhausted heap; otherwise *message is NULL.
   `message` may be NULL. Release the findings with versifax_free_findings. */
VERSIFAX_API int versifax_check(const char* bytes, size_t size, versifax_findings** findings, char** message);

/* The same for the poet file at `path`; a file that cannot be opened or read
   is a finding. */
VERSIFAX_API int versifax_check_file(const char* path, versifax_findings** findings, char** message);

/* Checks the poet file at `path` as versifax_check_file does and, for a file
   that loads, adds notes of its rhymes, as -C -R prints them: the ending
   sounds its lines can have and how many two or more words share (kind
   "rhyme_endings"), and each entry whose ending rhymes with no other
   ("lone_ending"). VERSIFAX_NO_SOUND, and no findings, where the build has
   no espeak-ng. */
VERSIFAX_API int versifax_check_file_rhymes(const char* path, versifax_findings** findings, char** message);

/* The report that -C prints for the check: the counts, when every section
   can be read, and the note on form groups; each finding as "Line N: text"
   (the text alone for the file as a whole), then "1 finding" or "N
   findings"; then, when there are notes, each note and "1 note" or "N
   notes". It lives as long as the findings. */
VERSIFAX_API const char* versifax_findings_report(const versifax_findings* findings);

/* The number of records of `severity` (VERSIFAX_FINDING or VERSIFAX_NOTE);
   -1 for another severity. */
VERSIFAX_API int32_t versifax_findings_count(const versifax_findings* findings, int32_t severity);

/* The number of records, findings and notes: the records are numbered from
   0 in the order of the report, the findings first. */
VERSIFAX_API int32_t versifax_record_count(const versifax_findings* findings);

/* Record `index` of the check: its line in the file as written, from 1, or
   0 for the file as a whole; its severity; its kind, a stable name such as
   "no_gender" that the guide to the poet file lists; its text, as the
   report gives it after "Line N: "; the message, which says what is wrong;
   and the fix, which says how to mend it ("" for a record that has none).
   The texts live as long as the findings; an index out of range gives -1 or
   NULL. */
VERSIFAX_API int32_t versifax_record_line(const versifax_findings* findings, int32_t index);
VERSIFAX_API int32_t versifax_record_severity(const versifax_findings* findings, int32_t index);
VERSIFAX_API const char* versifax_record_kind(const versifax_findings* findings, int32_t index);
VERSIFAX_API const char* versifax_record_text(const versifax_findings* findings, int32_t index);
VERSIFAX_API const char* versifax_record_message(const versifax_findings* findings, int32_t index);
VERSIFAX_API const char* versifax_record_fix(const versifax_findings* findings, int32_t index);

/* The count of `part` (VERSIFAX_TYPES ... VERSIFAX_WITH_FORMS) that heads the
   report, or -1 when the sections could not all be read or for another
   part. */
VERSIFAX_API int32_t versifax_findings_part(const versifax_findings* findings, int32_t part);

/* The note on form groups that follows the counts, after its "Forms: ", as
   "3 entries hold form groups, which only -F chooses; ...", or NULL when no
   entry holds one or the sections could not all be read. It is no record. */
VERSIFAX_API const char* versifax_findings_forms_note(const versifax_findings* findings);

/* Releases the findings of a check; NULL is ignored. */
VERSIFAX_API void versifax_free_findings(versifax_findings* findings);

/* Whether the vocabulary holds form groups ("{waits|wait}", "{I|me}",
   "{*obj}"): nonzero when it does, 0 when not or for NULL. Only fluent
   poems choose their forms; in others the braces stand as written. */
VERSIFAX_API int versifax_holds_forms(const versifax_poet* poet);

/* Rhyme and metre. A poem with a scheme or a count is composed from the
   sound of the vocabulary: the rhyme, last word and syllables of every text
   a line is made of, heard once. Composing with either from a vocabulary
   not yet heard gives VERSIFAX_NO_SOUND and the message "versifax: the
   vocabulary has not been heard: call versifax_hear first". */

/* The espeak-ng voice the vocabulary is heard in: its &VOICE line's name,
   or "en"; NULL for NULL. */
VERSIFAX_API const char* versifax_poet_voice(const versifax_poet* poet);

/* How many texts the vocabulary's sound is heard from, each once, listed on
   the first call; -1 for NULL or when memory cannot be had. */
VERSIFAX_API int32_t versifax_sound_text_count(versifax_poet* poet, char** message);

/* Text `index` of them, UTF-8, NUL-terminated, valid while the vocabulary
   is; NULL out of range or before versifax_sound_text_count. */
VERSIFAX_API const char* versifax_sound_text(const versifax_poet* poet, int32_t index);

/* Hears the vocabulary from the phonemes of each of its texts, in their
   order, as espeak-ng writes them in IPA (stress marks "ˈ" and "ˌ"; "|"
   between phonemes optional): for a host whose espeak-ng lives outside the
   library. VERSIFAX_BAD_ARGUMENT before versifax_sound_text_count or for a
   NULL pointer. */
VERSIFAX_API int versifax_hear_phonemes(versifax_poet* poet, const char* const* phonemes, char** message);

/* Hears the vocabulary with the library's own espeak-ng, in its voice.
   VERSIFAX_NO_SOUND where the build has no espeak-ng or the voice cannot
   be had; the message says which. Hearing it again does nothing. */
VERSIFAX_API int versifax_hear(versifax_poet* poet, char** message);

/* Hears the vocabulary as versifax_hear does, keeping what espeak-ng hears
   in the file `cache_file` between runs: the phonemes it holds for this
   espeak-ng (the same library and data files) and voice are taken from it,
   and espeak-ng is opened only for texts it lacks, which are added to it.
   The file is written beside itself and renamed into place, so runs at once
   see the old file or the new; where it cannot be read it is passed by, and
   where it cannot be written it stays as it was. The folder must exist.
   NULL `cache_file` is versifax_hear. */
VERSIFAX_API int versifax_hear_cached(versifax_poet* poet, const char* cache_file, char** message);

/* Releases a vocabulary and all its memory; NULL is ignored. */
VERSIFAX_API void versifax_free_poet(versifax_poet* poet);

/* Releases a text from this library; NULL is ignored. */
VERSIFAX_API void versifax_free_text(char* text);

/* The library's version, such as "2.0.0". */
VERSIFAX_API const char* versifax_version(void);

#ifdef __cplusplus
}
#endif

#endif /* VERSIFAX_H */
