// The shared library against the console program: the same poems for the
// same vocabulary, seed, lines and width, the same message for every file
// that does not load, the same report for -C; and what a host may do with
// it: use vocabularies from several threads, load and release one many times.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "fixture_case.h"
#include "versifax.h"

namespace fs = std::filesystem;

namespace {

// What the console prints for `-N<count> -I -S<seed> -L<lines> -W<width>`,
// and -F when fluent, -R<scheme> and -M<least>-<most> where given, composed
// through the library (a vocabulary with a scheme heard first).
std::string composed(const versifax_poet* poet, uint32_t seed, int32_t lines, int32_t width, int count,
                     bool fluent = false, const char* scheme = "", int32_t least = 0, int32_t most = 0) {
  // Follows the console's order: options first, then one composer kept for the whole batch. The
  // poet stays the caller's and is not released here.
  versifax_options* options;
  std::string out;
  versifax_composer* composer;
  char* message;
  EXPECT_EQ(versifax_new_options(&options, &message), VERSIFAX_OK);
  versifax_options_set_lines(options, lines);
  versifax_options_set_width(options, width);
  versifax_options_set_fluent(options, fluent);
  EXPECT_EQ(versifax_options_set_scheme(options, scheme), VERSIFAX_OK);
  // A least and a most of 0 ask for no syllable count and must be accepted, as must the empty
  // scheme, since most callers pass these defaults.
  EXPECT_EQ(versifax_options_set_syllables(options, least, most), VERSIFAX_OK);
  EXPECT_EQ(versifax_new_composer(poet, &composer, &message), VERSIFAX_OK);
  for (int i = 0; i < count; ++i) {
    const char* poem;
    size_t length;
    // The seed line is written before composing, because the call below moves the seed on: each
    // poem is headed by the seed it starts from, and the next begins where it left off.
    out += "\n\n-S" + std::to_string(seed) + "\n";
    int status = versifax_compose_with_options(composer, &seed, options, &poem, &length, &message);
    // A poem of no line, though lines were asked, is said to be one.
    EXPECT_EQ(status, length == 0 && lines > 0 ? VERSIFAX_EMPTY_POEM : VERSIFAX_OK);
    // An empty poem comes with a message that the caller must release. The poem's own text is not
    // released here, unlike that of versifax_compose.
    if (status == VERSIFAX_EMPTY_POEM) versifax_free_text(message);
    out.append(poem, length);
  }
  versifax_free_composer(composer);
  versifax_free_options(options);
  return out;
}

// Whether a batch printed with -I holds a poem that came out empty: its
// seed line with no line after it.
bool holds_empty_poem(const std::string& out) {
  // Each hit is the line feed before a seed line, and `end` is the one that closes it. In
  // "\n\n-S1\n\n\n-S2\n" the text after "-S1\n" is already the blank lines that introduce the next
  // poem, so the first poem is empty. A seed line that ends the output, with or without its line
  // feed, counts as well.
  for (size_t at = out.find("\n-S"); at != std::string::npos; at = out.find("\n-S", at + 1)) {
    size_t end = out.find('\n', at + 1);
    if (end == std::string::npos || end + 1 == out.size() || out.compare(end + 1, 2, "\n\n") == 0) return true;
  }
  return false;
}

// Runs the binary with the poet file as first argument and nothing on standard input, and checks
// the exit status on the way. Empty poems are recognised by their seed lines, so without -I the
// status is expected to be 0.
std::string console(const std::string& path, std::vector<std::string> options, bool lines_asked = true) {
  options.insert(options.begin(), path);
  Finished ran = run_to_end(options, "");
  // Every poem is printed: the batch ends with 0, or with 1 when a poem of
  // some lines came out empty.
  EXPECT_EQ(ran.status, lines_asked && holds_empty_poem(ran.output.out) ? 1 : 0) << path;
  return ran.output.out;
}

struct Settings {
  uint32_t seed;
  int32_t lines;
  int32_t width;
  bool fluent;
};

// Besides ordinary values the rows hold a width of 0 and a negative one, a negative line count,
// and a seed above the largest signed 32-bit number.
const Settings settings_table[] = {{1, 6, 60, false},  {7, 3, 30, false},           {99, 12, 0, false},
                                   {5, 40, -3, false}, {4000000000u, 1, 20, false}, {3, -2, 60, false},
                                   {1, 6, 60, true},   {11, 30, 25, true}};

// A negative count is written as its value modulo 2^32, which the console
// reads back as that count.
std::string console_number(int32_t value) { return std::to_string(static_cast<uint32_t>(value)); }

std::string console_poems(const std::string& path, const Settings& s, int count) {
  // A minus sign would end the console's number at 0, so a width of -3 goes out as 4294967293,
  // which wraps back to -3. The seed is unsigned already and needs no such step.
  std::vector<std::string> options = {"-N" + std::to_string(count), "-I", "-S" + std::to_string(s.seed),
                                      "-L" + console_number(s.lines), "-W" + console_number(s.width)};
  if (s.fluent) options.push_back("-F");
  // When no lines are asked for, an empty poem is the right answer and the console still ends with
  // 0.
  return console(path, options, s.lines > 0);
}

// Every poet file of the fixtures: the shared ones, the broken and slipped
// ones of the check's table, and each case's own, the last written to a
// folder of this test.
std::vector<std::string> fixture_poets() {
  // The caller must remove the folder made here once it is done with the paths. The folder's name
  // holds the process id, so test processes running side by side do not share it.
  std::vector<std::string> paths;
  for (const char* folder : {VERSIFAX_POETS, VERSIFAX_RECORDS})
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) paths.push_back(entry.path().string());
  fs::path folder = fs::temp_directory_path() / ("versifax-library-" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (const std::string& name : case_names()) {
    FixtureCase c = parse_case(read_file(fs::path(VERSIFAX_CASES) / (name + ".case")));
    if (!c.has_poet) continue;
    // Files are named after their case, not after the poet-name inside it, since many cases may
    // share the default poet.txt and would overwrite each other.
    paths.push_back((folder / (name + ".txt")).string());
    // The temporary stream closes at the end of this statement, so the bytes are on file before a
    // child or the library opens it.
    std::ofstream(paths.back(), std::ios::binary) << c.poet;
  }
  // Directory iteration has no set order; sorting makes failures appear in the same order on each
  // run.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The report of a check written again from its records alone: the counts,
// the forms note, each record as "Line N: text", the finding proper first,
// and the two counts.
std::string report_of_records(const versifax_findings* findings) {
  // Rebuilding the text from the record accessors and comparing it with the printed report shows
  // that the records leave out nothing the report says.
  std::string report;
  // A negative count of types means the check stopped before it had counts to give; the report
  // then begins with its records.
  if (versifax_findings_part(findings, VERSIFAX_TYPES) >= 0) {
    const char* names[] = {"Types", "Nouns", "Verbs", "Exclamations", "Qualities"};
    for (int32_t part = VERSIFAX_TYPES; part <= VERSIFAX_QUALITIES; ++part)
      report += std::string(names[part]) + ": " + std::to_string(versifax_findings_part(findings, part)) + "\n";
    if (const char* note = versifax_findings_forms_note(findings)) report += "Forms: " + std::string(note) + "\n";
  }
  // Only 1 takes the singular: 0 gives "0 findings" and 2 gives "2 findings".
  auto count = [](int32_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "\n" : "s\n"); };
  int32_t found = versifax_findings_count(findings, VERSIFAX_FINDING);
  for (int32_t i = 0; i < versifax_record_count(findings); ++i) {
    // The total of findings stands between the findings and the notes. With 2 findings and 1 note
    // it is written when i is 2, just before the note; with no finding and one note, "0 findings"
    // comes first of all.
    if (i == found) report += count(found, "finding");
    int32_t line = versifax_record_line(findings, i);
    // Records are ordered by severity, so the index alone tells a finding from a note. The placing
    // of the totals rests on this.
    EXPECT_EQ(versifax_record_severity(findings, i), i < found ? VERSIFAX_FINDING : VERSIFAX_NOTE);
    std::string text = versifax_record_text(findings, i);
    std::string fix = versifax_record_fix(findings, i);
    // The text of a record starts with its message and ends with its fix, so a host may show
    // either part by itself.
    EXPECT_EQ(text.rfind(versifax_record_message(findings, i), 0), 0u) << text;
    EXPECT_EQ(text.compare(text.size() - fix.size(), fix.size(), fix), 0) << text;
    report += (line > 0 ? "Line " + std::to_string(line) + ": " : "") + text + "\n";
  }
  int32_t notes = versifax_findings_count(findings, VERSIFAX_NOTE);
  // Without notes the loop ends before i reaches `found`, so the total of findings is still to be
  // written. It is written here even when there are no records at all.
  if (notes == 0) report += count(found, "finding");
  if (notes > 0) report += count(notes, "note");
  return report;
}

TEST(LibraryTest, ComposesWhatTheConsolePrintsOnTheShippedVocabularies) {
  for (const char* name : {"poet.txt", "sea.txt", "city-night.txt", "mountain-winter.txt"}) {
    std::string path = VERSIFAX_EXAMPLES "/" + std::string(name);
    versifax_poet* poet;
    char* message;
    ASSERT_EQ(versifax_load_file(path.c_str(), &poet, &message), VERSIFAX_OK) << name;
    for (const Settings& s : settings_table) {
      // Rows of more than 12 lines get a tenth of the poems, which keeps the longest batches from
      // taking most of the time.
      int count = s.lines > 12 ? 200 : 2000;
      // The whole batch is compared as one string, so a single seed that moves on differently puts
      // every later seed line out of step too.
      EXPECT_EQ(composed(poet, s.seed, s.lines, s.width, count, s.fluent), console_poems(path, s, count)) << name;
    }
    versifax_free_poet(poet);
  }
}

// The console's first output decides which way a file goes: refused files must give equal
// messages, loaded ones equal poems. Both kinds then go through the check, which has a report for
// either.
TEST(LibraryTest, AnswersEveryFixturePoetFileAsTheConsoleDoes) {
  std::vector<std::string> paths = fixture_poets();
  int loaded = 0, refused = 0;
  for (const std::string& path : paths) {
    std::string bytes = read_file(path);
    // A file that does not load gives the console's messages, from the file
    // and from its bytes alike.
    Finished batch = run_to_end({path, "-N1", "-S1"}, "");
    const std::string& first = batch.output.out;
    versifax_poet* poet;
    char* message;
    int status = versifax_load_file(path.c_str(), &poet, &message);
    // Without -I a poem is introduced by two line feeds alone, so output that begins otherwise is
    // the message of a failed load.
    if (first.rfind("\n\n", 0) != 0) {
      ++refused;
      EXPECT_EQ(batch.status, 1) << path;
      ASSERT_EQ(status, VERSIFAX_FAULT) << path;
      EXPECT_EQ(message, first) << path;
      versifax_free_text(message);
      // The same text is expected from the bytes, which works because a load message does not name
      // the path.
      ASSERT_EQ(versifax_load_bytes(bytes.data(), bytes.size(), &poet, &message), VERSIFAX_FAULT) << path;
      EXPECT_EQ(message, first) << path;
      versifax_free_text(message);
    } else {
      ++loaded;
      // A batch of one empty poem prints nothing but its two introducing line feeds.
      EXPECT_EQ(batch.status, first == "\n\n" ? 1 : 0) << path;  // 1 for a poem that came out empty
      ASSERT_EQ(status, VERSIFAX_OK) << path;
      for (const Settings& s : settings_table)
        EXPECT_EQ(composed(poet, s.seed, s.lines, s.width, 20, s.fluent), console_poems(path, s, 20)) << path;
      versifax_free_poet(poet);
    }
    // The report of -C, for the file and, naming no file, for its bytes.
    Finished checked = run_to_end({path, "-C"}, "");
    std::string expected = checked.output.out;
    versifax_findings* findings;
    status = versifax_check_file(path.c_str(), &findings, nullptr);
    // The check is read through, counts first, or ends at a fault that
    // leaves the rest unreadable.
    EXPECT_EQ(status, expected.rfind("Types: ", 0) == 0 ? VERSIFAX_OK : VERSIFAX_FAULT) << path;
    // The findings are read even after a fault: a check that fails still hands back a report, and
    // it must be released like any other.
    EXPECT_EQ(versifax_findings_report(findings), expected) << path;
    EXPECT_EQ(report_of_records(findings), expected) << path;
    // -C ends with status 0 when it has no finding, whatever its notes.
    EXPECT_EQ(checked.status, versifax_findings_count(findings, VERSIFAX_FINDING) == 0 ? 0 : 1) << path;
    versifax_free_findings(findings);
    // A report that quotes the path cannot come from bytes alone, which have no name, so the
    // second check is left out for it.
    if (expected.find(path) == std::string::npos) {
      versifax_check(bytes.data(), bytes.size(), &findings, nullptr);
      EXPECT_EQ(versifax_findings_report(findings), expected) << path;
      EXPECT_EQ(report_of_records(findings), expected) << path;
      versifax_free_findings(findings);
    }
  }
  // These lower bounds keep the test from passing on a folder that is empty or holds only one kind
  // of file.
  EXPECT_GT(loaded, 20);
  EXPECT_GT(refused, 20);
  // The name is built as fixture_poets builds it; the two must change together or the folder stays
  // behind.
  fs::remove_all(fs::temp_directory_path() / ("versifax-library-" + std::to_string(getpid())));
}

// The table of broken and slipped poet files: the kind, line and severity of
// each record, by file, in the order of the report.
std::map<std::string, std::vector<std::string>> records_table() {
  // Each line of the table holds file, line number, kind and severity, parted by white space.
  // Several lines for one file add to its list in the order they stand, and that order is compared
  // too.
  std::map<std::string, std::vector<std::string>> table;
  std::istringstream lines(read_file(fs::path(VERSIFAX_RECORDS).parent_path() / "records.table"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, number, kind, severity;
    fields >> file >> number >> kind >> severity;
    // The fields are put in the order kind, line, severity, just as the test joins them from the
    // library's records. A change to one of the two strings needs the same change in the other.
    table[file].push_back(kind + " " + number + " " + severity);
  }
  return table;
}

TEST(LibraryTest, TheRecordsOfEachShippedVocabularyGiveTheConsolesReport) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(VERSIFAX_EXAMPLES)) {
    std::string path = entry.path().string();
    if (entry.path().extension() != ".txt") continue;
    versifax_findings* findings;
    // A shipped vocabulary must be read through to the end; findings and notes are allowed and
    // only have to match the console's.
    ASSERT_EQ(versifax_check_file(path.c_str(), &findings, nullptr), VERSIFAX_OK) << path;
    EXPECT_EQ(report_of_records(findings), run_to_end({path, "-C"}, "").output.out) << path;
    versifax_free_findings(findings);
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

TEST(LibraryTest, EachBrokenOrSlippedFileGivesTheRecordsOfItsTable) {
  auto table = records_table();
  ASSERT_GT(table.size(), 20u);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(VERSIFAX_RECORDS)) {
    std::string name = entry.path().filename().string();
    std::string bytes = read_file(entry.path());
    versifax_findings* findings;
    // The status is left aside because the folder holds both files that fault and files that
    // merely have slips; the records alone are compared.
    versifax_check(bytes.data(), bytes.size(), &findings, nullptr);
    std::vector<std::string> records;
    for (int32_t i = 0; i < versifax_record_count(findings); ++i)
      records.push_back(std::string(versifax_record_kind(findings, i)) + " " +
                        std::to_string(versifax_record_line(findings, i)) + " " +
                        (versifax_record_severity(findings, i) == VERSIFAX_NOTE ? "note" : "finding"));
    // A file the table does not name is compared with an empty list, so it fails as soon as it
    // yields a record.
    EXPECT_EQ(records, table[name]) << name;
    versifax_free_findings(findings);
    ++files;
  }
  // A table entry whose file is gone leaves `files` below the size of the table.
  EXPECT_EQ(files, table.size()) << "a file for each of the table and a table entry for each file";
}

TEST(LibraryTest, AFileThatCannotBeOpenedIsAFaultAndTheProcessGoesOn) {
  versifax_poet* poet;
  char* message;
  EXPECT_EQ(versifax_load_file("/nonexistent/poet.txt", &poet, &message), VERSIFAX_FAULT);
  // A failed load sets the poet to null, so the pointer left uninitialised above holds a known
  // value afterwards.
  EXPECT_EQ(poet, nullptr);
  EXPECT_STREQ(message, "Unable to open poet file\nCouldnt load poet\n");
  versifax_free_text(message);
  versifax_findings* findings;
  EXPECT_EQ(versifax_check_file("/nonexistent/poet.txt", &findings, &message), VERSIFAX_FAULT);
  // The check gives the path and the system's reason, while the load above keeps to its fixed
  // message. The failure to open counts as the one finding.
  EXPECT_STREQ(versifax_findings_report(findings),
               "Cannot open /nonexistent/poet.txt: No such file or directory. Check the file's name and that it may be "
               "read.\n1 finding\n");
  EXPECT_STREQ(versifax_record_kind(findings, 0), "cannot_open");
  EXPECT_EQ(versifax_record_line(findings, 0), 0);
  versifax_free_findings(findings);
}

// A folder of this test, made empty and removed with it.
struct ScratchFolder {
  // The path is set before the constructor's body runs, so the folder can be created there. The
  // destructor also runs when an ASSERT leaves the test early.
  fs::path path = fs::temp_directory_path() / ("versifax-reasons-" + std::to_string(getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() { fs::remove_all(path); }
};

TEST(LibraryTest, AFileThatDoesNotLoadSaysWhyWithTheSystemsReason) {
  ScratchFolder folder;
  std::string broken = (folder.path / "broken.txt").string();
  // One complete section and no others: the file opens and reads well, so the refusal must come
  // from its content, with no system error to report.
  std::ofstream(broken) << "&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n";
  std::string large = (folder.path / "large.txt").string();
  std::ofstream(large).close();
  fs::resize_file(large, 2147483647);  // sparse: refused by its size alone
  // A missing file and a missing folder both fail on opening. A folder given as the file fails
  // only on reading, hence a different reason with EISDIR.
  struct Case {
    std::string path;
    int status;
    int reason;
    int error;
  } cases[] = {
      {VERSIFAX_POETS "/worked.txt", VERSIFAX_OK, VERSIFAX_LOADED, 0},
      {(folder.path / "missing.txt").string(), VERSIFAX_FAULT, VERSIFAX_CANNOT_OPEN, ENOENT},
      {(folder.path / "missing" / "poet.txt").string(), VERSIFAX_FAULT, VERSIFAX_CANNOT_OPEN, ENOENT},
      {folder.path.string(), VERSIFAX_FAULT, VERSIFAX_CANNOT_READ, EISDIR},
      {large, VERSIFAX_FAULT, VERSIFAX_CANNOT_READ, EFBIG},
      {broken, VERSIFAX_FAULT, VERSIFAX_NOT_A_POET_FILE, 0},
  };
  for (const Case& c : cases) {
    versifax_poet* poet;
    char* message;
    // Neither a reason nor an error in the table is -1, so a value the call failed to write would
    // show.
    int reason = -1, error = -1;
    EXPECT_EQ(versifax_load_file_reason(c.path.c_str(), &poet, &message, &reason, &error), c.status) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    // The messages are those of versifax_load_file, which the console prints.
    if (c.status == VERSIFAX_OK) {
      versifax_free_poet(poet);
      // A loaded file has no message to compare or release.
      continue;
    }
    char* plain;
    EXPECT_EQ(versifax_load_file(c.path.c_str(), &poet, &plain), c.status) << c.path;
    EXPECT_STREQ(message, plain) << c.path;
    versifax_free_text(plain);
    versifax_free_text(message);
    // The reason alone may be asked for.
    EXPECT_EQ(versifax_load_file_reason(c.path.c_str(), &poet, nullptr, &reason, nullptr), c.status) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  int reason = -1, error = -1;
  versifax_poet* poet;
  // Even a refused argument writes both outputs: the reason reads as loaded and the error as 0, so
  // the status has to be looked at first.
  EXPECT_EQ(versifax_load_file_reason(nullptr, &poet, nullptr, &reason, &error), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(reason, VERSIFAX_LOADED);
  EXPECT_EQ(error, 0);
}

TEST(LibraryTest, OptionsHoldTheConsolesDefaultsAndEachIsSetAlone) {
  versifax_options* options;
  char* message = nullptr;
  ASSERT_EQ(versifax_new_options(&options, &message), VERSIFAX_OK);
  EXPECT_EQ(message, nullptr);
  EXPECT_EQ(versifax_options_lines(options), 6);
  EXPECT_EQ(versifax_options_width(options), 60);
  EXPECT_EQ(versifax_options_fluent(options), 0);
  // Negative counts are stored as given, not raised to 0; the width below takes even the smallest
  // 32-bit number.
  EXPECT_EQ(versifax_options_set_lines(options, -4), VERSIFAX_OK);
  EXPECT_EQ(versifax_options_lines(options), -4);
  EXPECT_EQ(versifax_options_width(options), 60);
  EXPECT_EQ(versifax_options_set_width(options, INT32_MIN), VERSIFAX_OK);
  EXPECT_EQ(versifax_options_width(options), INT32_MIN);
  // Any value but 0 turns fluency on and reads back as 1. The line count set earlier must still be
  // there afterwards.
  EXPECT_EQ(versifax_options_set_fluent(options, 7), VERSIFAX_OK);
  EXPECT_EQ(versifax_options_fluent(options), 1);
  EXPECT_EQ(versifax_options_lines(options), -4);
  EXPECT_EQ(versifax_options_set_fluent(options, 0), VERSIFAX_OK);
  EXPECT_EQ(versifax_options_fluent(options), 0);
  versifax_free_options(options);
  // Without a record nothing is set, and it reads as nothing.
  EXPECT_EQ(versifax_new_options(nullptr, &message), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_options_set_lines(nullptr, 3), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_options_set_width(nullptr, 3), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_options_set_fluent(nullptr, 1), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_options_lines(nullptr), 0);
  EXPECT_EQ(versifax_options_width(nullptr), 0);
  EXPECT_EQ(versifax_options_fluent(nullptr), 0);
  // Releasing null does nothing, so a host may release without a test of its own.
  versifax_free_options(nullptr);
}

TEST(LibraryTest, TheDefaultOptionsComposeTheConsolesDefaultPoems) {
  const std::string path = VERSIFAX_EXAMPLES "/mountain-winter.txt";
  versifax_poet* poet;
  char* message;
  ASSERT_EQ(versifax_load_file(path.c_str(), &poet, &message), VERSIFAX_OK);
  versifax_options* options;
  ASSERT_EQ(versifax_new_options(&options, &message), VERSIFAX_OK);
  std::string poems;
  uint32_t seed = 17;
  for (int i = 0; i < 5; ++i) {
    char* poem;
    // This call gives each poem as text of the caller's own, to be released every round, and moves
    // the seed on for the next one.
    ASSERT_EQ(versifax_compose_options(poet, &seed, options, &poem, &message), VERSIFAX_OK);
    poems += "\n\n" + std::string(poem);
    versifax_free_text(poem);
  }
  // The console gets no -L, -W or -F, so equal poems show that new options hold the same defaults
  // as the program.
  EXPECT_EQ(poems, console(path, {"-N5", "-S17"}));
  versifax_free_options(options);
  versifax_free_poet(poet);
}

TEST(LibraryTest, ComposeCallsRefuseNullOptionsAndWriteNothing) {
  versifax_poet* poet;
  char* message;
  ASSERT_EQ(versifax_load_file(VERSIFAX_POETS "/worked.txt", &poet, &message), VERSIFAX_OK);
  uint32_t seed = 5;
  // The seed's address serves as a mark that is neither null nor a real text. Had the refused call
  // stored null or a message, the comparison below would show it. The pointer is only compared,
  // never read through or released.
  char* poem = reinterpret_cast<char*>(&seed);
  message = poem;
  EXPECT_EQ(versifax_compose_options(poet, &seed, nullptr, &poem, &message), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(seed, 5u);
  EXPECT_EQ(message, reinterpret_cast<char*>(&seed));
  versifax_composer* composer;
  ASSERT_EQ(versifax_new_composer(poet, &composer, &message), VERSIFAX_OK);
  const char* text = nullptr;
  // 99 is the same kind of mark for the length: a refusal that cleared it to 0 would be seen.
  size_t length = 99;
  EXPECT_EQ(versifax_compose_with_options(composer, &seed, nullptr, &text, &length, &message), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(seed, 5u);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 99u);
  // The composer composes on after the refusal.
  EXPECT_EQ(versifax_compose_with(composer, &seed, 3, 60, &text, &length, &message), VERSIFAX_OK);
  // A seed that has moved shows that this call really composed, which makes the unchanged seeds
  // after the refusals mean something.
  EXPECT_NE(seed, 5u);
  versifax_free_composer(composer);
  versifax_free_poet(poet);
}

TEST(LibraryTest, CallsWithoutTheirPointersAreRefused) {
  versifax_poet* poet;
  char* message;
  uint32_t seed = 1;
  EXPECT_EQ(versifax_load_file(nullptr, &poet, &message), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_load_file("x", nullptr, &message), VERSIFAX_BAD_ARGUMENT);
  // The length of 3 matters here: it claims bytes that a null pointer cannot give.
  EXPECT_EQ(versifax_load_bytes(nullptr, 3, &poet, &message), VERSIFAX_BAD_ARGUMENT);
  // `message` can serve as both outputs because the missing poet is refused before either is of
  // use.
  EXPECT_EQ(versifax_compose(nullptr, &seed, 6, 60, &message, &message), VERSIFAX_BAD_ARGUMENT);
  versifax_findings* findings;
  EXPECT_EQ(versifax_check(nullptr, 3, &findings, &message), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_check_file(nullptr, &findings, &message), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_new_composer(nullptr, nullptr, &message), VERSIFAX_BAD_ARGUMENT);
  versifax_free_poet(nullptr);
  versifax_free_composer(nullptr);
  versifax_free_text(nullptr);
}

TEST(LibraryTest, VersionIsTheConsoles) {
  EXPECT_EQ(run_with_input({"--version"}, "", 0), "versifax " + std::string(versifax_version()) + "\n");
}

// The poems of `count` seeds from `first` on, each from versifax_compose.
std::vector<std::string> poems_of(const versifax_poet* poet, uint32_t first, int count) {
  std::vector<std::string> poems;
  for (int i = 0; i < count; ++i) {
    // Each poem starts from a seed of its own, not from where the last one ended, so the poem at
    // index i depends on `first` + i alone.
    uint32_t seed = first + static_cast<uint32_t>(i);
    char* poem;
    char* message;
    // A failure drops the poems made so far. The empty list differs from any expected one, and no
    // assertion has to be made on a thread other than the test's.
    if (versifax_compose(poet, &seed, 6, 60, &poem, &message) != VERSIFAX_OK) return {};
    poems.emplace_back(poem);
    versifax_free_text(poem);
  }
  return poems;
}

TEST(LibraryThreadTest, VocabulariesLoadAndComposeOnThreadsOfTheirOwn) {
  const char* names[] = {"poet.txt", "sea.txt", "city-night.txt"};
  // `alone` is filled first on one thread as the measure for the rest. Both lists have their three
  // places from the start, so the threads never cause them to grow.
  std::vector<std::vector<std::string>> alone(3), together(3);
  for (int i = 0; i < 3; ++i) {
    versifax_poet* poet;
    char* message;
    ASSERT_EQ(versifax_load_file((VERSIFAX_EXAMPLES "/" + std::string(names[i])).c_str(), &poet, &message),
              VERSIFAX_OK);
    alone[i] = poems_of(poet, 1, 300);
    versifax_free_poet(poet);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&, i] {
      // Three rounds make loading and releasing on one thread overlap with composing on the
      // others.
      for (int round = 0; round < 3; ++round) {
        versifax_poet* poet;
        char* message;
        if (versifax_load_file((VERSIFAX_EXAMPLES "/" + std::string(names[i])).c_str(), &poet, &message) != VERSIFAX_OK)
          return;
        // Each thread writes only the element of its own index, so no lock is needed. `i` is
        // captured by value, since the loop variable changes and ends while threads still run.
        together[i] = poems_of(poet, 1, 300);
        versifax_free_poet(poet);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(together, alone);
}

TEST(LibraryThreadTest, OneVocabularyComposesOnManyThreadsAtOnce) {
  versifax_poet* poet;
  char* message;
  ASSERT_EQ(versifax_load_file(VERSIFAX_EXAMPLES "/poet.txt", &poet, &message), VERSIFAX_OK);
  // The poems made before the threads start are the measure: composing must leave the shared
  // vocabulary as it was, or some thread's list would differ.
  std::vector<std::string> expected = poems_of(poet, 1, 2000);
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { got[t] = poems_of(poet, 1, 2000); });
  for (std::thread& thread : threads) thread.join();
  for (const auto& poems : got) EXPECT_EQ(poems, expected);
  // The vocabulary may be released only after every thread has been joined, since all four read
  // it.
  versifax_free_poet(poet);
}

// The bytes the process holds from the C heap and from the system, less what
// the heap keeps for reuse.
size_t bytes_in_use() {
  // With glibc, uordblks counts the bytes in allocated blocks and hblkhd those of blocks mapped
  // straight from the system; large blocks would be missed without the second.
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The first two numbers of statm are the total and the resident size, both in pages. The result is
// 0 when the file cannot be opened or read.
long resident_pages() {
  long size = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm != nullptr) {
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident;
}

// Under the sanitizers, which keep freed memory aside, LeakSanitizer checks
// the same loop at the end of the process instead.
TEST(LibraryMemoryTest, LoadingAndReleasingAThousandTimesHoldsNoMoreThanOnce) {
  // An ASSERT inside this lambda leaves only the lambda, so a failed round is recorded and the
  // loop goes on.
  auto load_compose_release = [] {
    versifax_poet* poet;
    char* message;
    ASSERT_EQ(versifax_load_file(VERSIFAX_EXAMPLES "/poet.txt", &poet, &message), VERSIFAX_OK);
    ASSERT_EQ(poems_of(poet, 1, 3).size(), 3u);
    versifax_free_poet(poet);
  };
  // A few rounds first, so that the C library's caches of freed blocks hold
  // what a round leaves them: the rounds after must hold no more.
  for (int i = 0; i < 8; ++i) load_compose_release();
  long resident = resident_pages();  // first: reading /proc keeps a block of the C library's
  size_t in_use = bytes_in_use();
  // Over a thousand rounds even a leak of one small block per round adds up to a clear difference.
  for (int i = 0; i < 1000; ++i) load_compose_release();
#ifndef VERSIFAX_SANITIZE
  // Bytes in use must match exactly, as every block of a round is released. Resident pages may
  // vary with how the heap places its blocks, so they get some slack.
  EXPECT_EQ(bytes_in_use(), in_use);
  EXPECT_LE(resident_pages(), resident + 64);  // a quarter of a megabyte of slack for the test itself
#else
  (void)in_use;
  (void)resident;
#endif
}

}  // namespace

namespace {

bool library_hears() {
  versifax_poet* poet;
  std::string path = VERSIFAX_EXAMPLES "/circus.txt";
  if (versifax_load_file(path.c_str(), &poet, nullptr) != VERSIFAX_OK) return false;
  // Any failure, in loading as in hearing, counts as no sound, and the tests that depend on it are
  // then skipped.
  bool hears = versifax_hear(poet, nullptr) == VERSIFAX_OK;
  versifax_free_poet(poet);
  return hears;
}

}  // namespace

TEST(RhymeLibraryTest, ComposesWhatTheConsolePrintsWithASchemeAndACount) {
  if (!library_hears()) GTEST_SKIP() << "this build has no espeak-ng (libespeak-ng-dev)";
  struct Case {
    const char* file;
    const char* scheme;
    int32_t least, most;
  };
  for (const Case& c : {Case{"circus.txt", "aabb", 0, 0}, Case{"circus.txt", "abab", 8, 12},
                        Case{"circus.txt", "", 8, 10}, Case{"sea.txt", "aabb", 0, 0}, Case{"poet.txt", "ab-b", 0, 0}}) {
    std::string path = VERSIFAX_EXAMPLES "/" + std::string(c.file);
    versifax_poet* poet;
    ASSERT_EQ(versifax_load_file(path.c_str(), &poet, nullptr), VERSIFAX_OK);
    // Hearing must come before composing with a scheme or a syllable count; without it the library
    // answers VERSIFAX_NO_SOUND.
    ASSERT_EQ(versifax_hear(poet, nullptr), VERSIFAX_OK);
    std::vector<std::string> args = {"-N300", "-I", "-S77"};
    // An empty scheme or a most of 0 leaves its option out, so the rows cover a scheme alone, a
    // count alone and both. -L and -W are left to the console's defaults, which match the 6 and 60
    // passed below.
    if (c.scheme[0] != '\0') args.push_back(std::string("-R") + c.scheme);
    if (c.most > 0) args.push_back("-M" + std::to_string(c.least) + "-" + std::to_string(c.most));
    EXPECT_EQ(composed(poet, 77, 6, 60, 300, false, c.scheme, c.least, c.most), console(path, args))
        << c.file << " " << c.scheme;
    versifax_free_poet(poet);
  }
}

TEST(RhymeLibraryTest, AVocabularyNotHeardSaysSoAndOptionsRefuseWhatNoSchemeHolds) {
  versifax_poet* poet;
  std::string path = VERSIFAX_EXAMPLES "/circus.txt";
  ASSERT_EQ(versifax_load_file(path.c_str(), &poet, nullptr), VERSIFAX_OK);
  // The voice is known from loading alone, before anything is heard.
  EXPECT_STREQ(versifax_poet_voice(poet), "en");
  versifax_options* options;
  ASSERT_EQ(versifax_new_options(&options, nullptr), VERSIFAX_OK);
  // A capital, a space, a digit and a letter outside ASCII are each refused, though a valid letter
  // stands beside the first three.
  for (const char* bad : {"aB", "a b", "a1", "\xC3\xA9"})
    EXPECT_EQ(versifax_options_set_scheme(options, bad), VERSIFAX_BAD_ARGUMENT) << bad;
  EXPECT_EQ(versifax_options_set_scheme(options, std::string(65, 'a').c_str()), VERSIFAX_BAD_ARGUMENT);
  // None of the refused schemes left a trace: the options still hold the empty scheme they began
  // with.
  EXPECT_STREQ(versifax_options_scheme(options), "");
  // A least above the most describes no line at all and is refused; the same kind of range in the
  // right order is taken next.
  EXPECT_EQ(versifax_options_set_syllables(options, 10, 8), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_options_set_syllables(options, 8, 10), VERSIFAX_OK);
  EXPECT_EQ(versifax_options_least_syllables(options), 8);
  EXPECT_EQ(versifax_options_most_syllables(options), 10);
  EXPECT_EQ(versifax_options_set_scheme(options, "ab-b"), VERSIFAX_OK);
  EXPECT_STREQ(versifax_options_scheme(options), "ab-b");
  uint32_t seed = 5;
  char* poem;
  char* message;
  // The options themselves are valid, so the refusal comes only when composing needs the sounds.
  // It leaves a message to release and the seed where it was, so the host can hear the vocabulary
  // and try the same seed again.
  EXPECT_EQ(versifax_compose_options(poet, &seed, options, &poem, &message), VERSIFAX_NO_SOUND);
  EXPECT_STREQ(message, "versifax: the vocabulary has not been heard: call versifax_hear first\n");
  versifax_free_text(message);
  EXPECT_EQ(seed, 5u);
  versifax_free_options(options);
  versifax_free_poet(poet);
}
