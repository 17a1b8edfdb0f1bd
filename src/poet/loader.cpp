// The poet file loader: reads the file whole, cleans it in place into a line
// table, discovers the types, then builds exclamations, nouns, verbs and
// qualities. Every fault it finds ends the program with "Couldnt load poet\n".

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "poet/poet.h"
#include "support/support.h"

namespace {

// The file must be sized, with its terminator, by a 32-bit count.
constexpr int64_t refused_file_size = INT32_MAX;

// A node of the list of discovered type names, newest first.
struct DiscoveryNode {
  DiscoveryNode* next;
  char* text;
};

// The section markers, start and end of each section in the order they are read.
enum Marker { exclamations_marker, nouns_marker = 2, verbs_marker = 4, qualities_marker = 6, marker_count = 8 };
const char* const marker_names[marker_count] = {"&EXCLAMATIONS", "&ENDEXCLAMATIONS", "&NOUNS",     "&ENDNOUNS",
                                                "&VERBS",        "&ENDVERBS",        "&QUALITIES", "&ENDQUALITIES"};

// The cleaned text cut into lines that point into it.
struct LineTable {
  char** lines;
  int32_t line_count;
  int32_t* line_numbers;          // each line's number in the file as written, from 1
  int32_t markers[marker_count];  // index of the first line equal to each marker, or line_count
};

// What discovery learns of one type before the types are numbered.
struct TypeSighting {
  int32_t naming_lines;
  int32_t first_line;
  int32_t last_line;  // table index of the last line that named it
};

// A section's marker lines; the section is the lines strictly between them.
struct Section {
  int32_t start;
  int32_t end;
};

[[noreturn]] void fail_load(const char* message) {
  write_text(message);
  quit_program("Couldnt load poet\n");
}

PoetData* new_poet_data() {
  auto poet = static_cast<PoetData*>(tracked_alloc(sizeof(PoetData), "Couldnt allocate space for poet data\n"));
  *poet = PoetData{};
  return poet;
}

char* new_text_buffer(int64_t size) {
  if (size < 0 || size >= refused_file_size) fail_load("Trouble reading poet file\n");
  return static_cast<char*>(tracked_alloc(size + 1, "Trouble allocating data to read poet file\n"));
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Counts the bytes equal to `c`. The inner loop sums into one byte over at
// most 255 bytes, which the compiler turns into vector compares and adds.
int64_t count_byte(const char* text, size_t length, char c) {
  int64_t count = 0;
  for (size_t at = 0; at < length;) {
    size_t block = std::min<size_t>(length - at, 255);
    unsigned char sum = 0;
    for (size_t i = 0; i < block; ++i) sum = static_cast<unsigned char>(sum + (text[at + i] == c));
    count += sum;
    at += block;
  }
  return count;
}

// Drops every carriage return up to the first NUL; returns the new length.
size_t remove_carriage_returns(char* text) {
  size_t length = std::strlen(text);
  char* out = static_cast<char*>(std::memchr(text, '\r', length));
  if (out == nullptr) return length;
  for (const char* in = out; in < text + length; ++in)
    if (*in != '\r') *out++ = *in;
  *out = '\0';
  return static_cast<size_t>(out - text);
}

// Drops comment lines and lines of blanks, each with its line feed, and
// records the original number of every line that stays. Returns the new
// length; `*line_count` becomes the number of lines left, the empty one after
// a last line feed included.
size_t remove_comments_and_blank_lines(char* text, size_t length, int32_t* line_numbers, int64_t* line_count) {
  const char* in = text;
  const char* end = text + length;
  char* out = text;
  int32_t number = 0;
  int64_t feeds = 0;
  // Lines that stay are moved down a run at a time, when a dropped line or
  // the end of the text ends the run.
  const char* run = in;
  auto move_run = [&] {
    if (out != run) std::memmove(out, run, static_cast<size_t>(in - run));
    out += in - run;
  };
  while (in < end) {
    ++number;
    auto feed = static_cast<const char*>(std::memchr(in, '\n', static_cast<size_t>(end - in)));
    const char* content_end = feed != nullptr ? feed : end;
    const char* line_end = feed != nullptr ? feed + 1 : end;
    bool keep = *in != ';' && std::find_if_not(in, content_end, is_blank) != content_end;
    if (keep) {
      *line_numbers++ = number;
      feeds += feed != nullptr;
    } else {
      move_run();
      run = line_end;
    }
    in = line_end;
  }
  move_run();
  // The empty line after a last line feed numbers as the line after it.
  if (out == text || out[-1] == '\n') *line_numbers = number + 1;
  *out = '\0';
  *line_count = feeds + 1;
  return static_cast<size_t>(out - text);
}

// Cuts the text of `line_count` lines at its line feeds and trims each line's
// trailing blanks.
LineTable cut_lines(char* text, size_t length, int64_t line_count, int32_t* line_numbers) {
  char* end = text + length;
  auto lines = static_cast<char**>(
      tracked_alloc(line_count * static_cast<int64_t>(sizeof(char*)), "Trouble allocating memory for poet file\n"));
  LineTable table{lines, static_cast<int32_t>(line_count), line_numbers, {}};
  std::fill_n(table.markers, marker_count, table.line_count);
  char* line = text;
  for (int32_t i = 0; i < table.line_count; ++i) {
    auto feed = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    char* line_end = feed != nullptr ? feed : end;
    *line_end = '\0';
    for (char* trimmed = line_end; trimmed > line && is_blank(trimmed[-1]);) *--trimmed = '\0';
    lines[i] = line;
    // Every marker begins with "&": only such lines can be one.
    if (*line == '&')
      for (int m = 0; m < marker_count; ++m)
        if (table.markers[m] == table.line_count && std::strcmp(line, marker_names[m]) == 0) table.markers[m] = i;
    line = line_end + 1;
  }
  return table;
}

// Collects the distinct type tokens of every line into poet->types, in reverse
// order of first appearance; returns the lookup from name to type index.
TypeLookup discover_types(const LineTable& table, PoetData* poet) {
  TypeLookup lookup;
  std::vector<TypeSighting> sightings;  // by order of first appearance
  DiscoveryNode* front = nullptr;
  int32_t count = 0;
  for (int32_t i = 0; i < table.line_count; ++i) {
    const char* first = std::strchr(table.lines[i], '/');
    if (first == nullptr) continue;
    for (const char* second; (second = std::strchr(first + 1, '/')) != nullptr; first = second) {
      size_t length = static_cast<size_t>(second - first) + 1;
      // Keys point into the text buffer, which lives as long as the program.
      auto [found, is_new] = add_type_name(lookup, std::string_view(first, length), count);
      if (!is_new) {
        TypeSighting& seen = sightings[*found];
        if (seen.last_line != i) ++seen.naming_lines;
        seen.last_line = i;
        continue;
      }
      sightings.push_back(TypeSighting{1, table.line_numbers[i], i});
      ++count;
      auto node = static_cast<DiscoveryNode*>(tracked_alloc(sizeof(DiscoveryNode), nullptr));
      node->next = front;
      front = node;
      node->text = static_cast<char*>(tracked_alloc(static_cast<int64_t>(length) + 1, nullptr));
      std::memcpy(node->text, first, length);
      node->text[length] = '\0';
    }
  }
  auto types = static_cast<TypeEntry*>(tracked_alloc(count * static_cast<int64_t>(sizeof(TypeEntry)), nullptr));
  int32_t index = 0;
  for (DiscoveryNode* node = front; node != nullptr; node = node->next, ++index) {
    const TypeSighting& seen = sightings[count - 1 - index];
    types[index] = TypeEntry{0, nullptr, node->text, seen.naming_lines, seen.first_line, 0};
  }
  for (TypeLookup::Slot& slot : lookup.slots)
    if (slot.name != nullptr) slot.index = count - 1 - slot.index;
  poet->type_count = count;
  poet->types = types;
  return lookup;
}

// Returns the index of the marker line; a missing one fails the load.
int32_t find_marker(const LineTable& table, int marker) {
  int32_t index = table.markers[marker];
  if (index == table.line_count) {
    write_text("Couldnt find ");
    write_text(marker_names[marker]);
    fail_load("\n");
  }
  return index;
}

// The section whose start marker is `start_marker`; its end marker follows it.
Section find_section(const LineTable& table, Marker start_marker) {
  int32_t start = find_marker(table, start_marker);
  return Section{start, find_marker(table, start_marker + 1)};
}

void read_exclamations(const LineTable& table, PoetData* poet) {
  Section section = find_section(table, exclamations_marker);
  int32_t count = section.end - section.start - 1;
  if (count <= 0) fail_load("Dodgy exclamation data\n");
  poet->exclamations = static_cast<char**>(
      tracked_alloc(count * static_cast<int64_t>(sizeof(char*)), "Trouble allocating memory for exclamation data\n"));
  poet->exclamation_count = count;
  for (int32_t i = 0; i < count; ++i) {
    const char* line = table.lines[section.start + 1 + i];
    size_t size = std::strlen(line) + 1;
    poet->exclamations[i] =
        static_cast<char*>(tracked_alloc(static_cast<int64_t>(size), "Couldnt allocate memory for exclamation data\n"));
    std::memcpy(poet->exclamations[i], line, size);
  }
}

void read_nouns(const LineTable& table, const TypeLookup& lookup, PoetData* poet) {
  Section section = find_section(table, nouns_marker);
  int32_t count = section.end - section.start - 1;
  if (count <= 0) fail_load("No nouns found\n");
  poet->nouns =
      static_cast<NounEntry*>(tracked_alloc(count * static_cast<int64_t>(sizeof(NounEntry)), "Ran out of memory\n"));
  poet->noun_count = count;
  for (int32_t i = 0; i < count; ++i) {
    parse_noun_line(table.lines[section.start + 1 + i], &poet->nouns[i], lookup);
    poet->nouns[i].line_number = table.line_numbers[section.start + 1 + i];
  }
}

bool has_slash(const char* line) { return std::strchr(line, '/') != nullptr; }

// The subject is the type the line begins with; the object is the type of
// highest index that stands anywhere from the line's second character on.
void read_verb_types(const char* line, const TypeLookup& lookup, int32_t* subject, int32_t* object) {
  *subject = -1;
  *object = -1;
  std::string_view view(line);
  size_t first = view.find('/');
  for (size_t second; (second = view.find('/', first + 1)) != std::string_view::npos; first = second) {
    int32_t type = find_type(lookup, view.substr(first, second - first + 1));
    if (first == 0)
      *subject = type;
    else
      *object = std::max(*object, type);
  }
}

// A template lacking "*sub" gets "*sub " in front, one lacking "*obj" gets " *obj" after.
void complete_template(VerbEntry* verb) {
  const char* old_template = verb->template_text;
  std::string_view text(old_template);
  bool lacks_subject = text.find("*sub") == std::string_view::npos;
  bool lacks_object = text.find("*obj") == std::string_view::npos;
  if (!lacks_subject && !lacks_object) return;
  size_t length = text.size();
  int64_t size = static_cast<int64_t>(length) + 5 * lacks_subject + 5 * lacks_object + 1;
  auto done = static_cast<char*>(tracked_alloc(size, "Low memory\n"));
  char* out = done;
  if (lacks_subject) out = std::copy_n("*sub ", 5, out);
  out = std::copy_n(old_template, length, out);
  if (lacks_object) out = std::copy_n(" *obj", 5, out);
  *out = '\0';
  tracked_free(verb->template_text);
  verb->template_text = done;
  verb->added_subject = lacks_subject;
  verb->added_object = lacks_object;
}

size_t pair_slot(int64_t key, int64_t mask) {
  uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>((h ^ (h >> 29)) & static_cast<uint64_t>(mask));
}

// Returns the slot that holds `key`, or the empty slot where it belongs.
VerbPair* pair_slot_for(const VerbIndex& index, int64_t key) {
  if (index.direct) return &index.slots[key];
  size_t slot = pair_slot(key, index.slot_mask);
  while (index.slots[slot].key != key && index.slots[slot].key != -1)
    slot = (slot + 1) & static_cast<size_t>(index.slot_mask);
  return &index.slots[slot];
}

// Groups the verbs by their pair of types, keeping array order in each group.
void index_verbs(PoetData* poet) {
  int64_t keys = static_cast<int64_t>(poet->type_count) * poet->type_count;
  int64_t pairs = std::min<int64_t>(poet->verb_count, keys);
  int64_t slots = 4;
  while (slots < 2 * pairs) slots *= 2;
  // A slot for every key needs no hashing and no probing; it is worth up to
  // 64 Ki slots (1 MiB) beyond what the hashed table would take.
  constexpr int64_t direct_slots = int64_t{1} << 16;
  VerbIndex& index = poet->verb_index;
  index.direct = keys <= std::max(slots, direct_slots);
  if (index.direct)
    while (slots < keys) slots *= 2;
  index.slot_mask = slots - 1;
  index.slots = static_cast<VerbPair*>(tracked_alloc(slots * static_cast<int64_t>(sizeof(VerbPair)), nullptr));
  index.verbs = static_cast<int32_t*>(tracked_alloc(poet->verb_count * static_cast<int64_t>(sizeof(int32_t)), nullptr));
  std::fill(index.slots, index.slots + slots, VerbPair{-1, 0, 0});
  auto key_of = [poet](const VerbEntry& verb) {
    return static_cast<int64_t>(verb.subject_type) * poet->type_count + verb.object_type;
  };
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    VerbPair* pair = pair_slot_for(index, key_of(poet->verbs[i]));
    pair->key = key_of(poet->verbs[i]);
    ++pair->count;
  }
  int32_t first = 0;
  for (int64_t slot = 0; slot < slots; ++slot) {
    index.slots[slot].first = first;
    first += index.slots[slot].count;
    index.slots[slot].count = 0;
  }
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    VerbPair* pair = pair_slot_for(index, key_of(poet->verbs[i]));
    index.verbs[pair->first + pair->count++] = i;
  }
}

void read_verbs(const LineTable& table, const TypeLookup& lookup, PoetData* poet) {
  Section section = find_section(table, verbs_marker);
  int32_t count = 0;
  for (int32_t i = section.start + 1; i < section.end; ++i) count += !has_slash(table.lines[i]);
  if (count == 0) fail_load("There arent any verbs\n");
  poet->verbs = static_cast<VerbEntry*>(
      tracked_alloc(count * static_cast<int64_t>(sizeof(VerbEntry)), "Ran out of space allocating memory for verbs\n"));
  poet->verb_count = count;

  // count is exactly the section's verb lines, so the walk stops at its last one.
  int32_t stored = 0;
  for (int32_t i = section.start + 1; stored < count;) {
    const char* type_line = table.lines[i];
    if (!has_slash(type_line)) fail_load("corrupt verb data 1\n");
    int32_t subject, object;
    read_verb_types(type_line, lookup, &subject, &object);
    if (subject < 0 || object < 0) {
      for (auto [label, type] : {std::pair{"Subject = ", subject}, std::pair{"Object = ", object}}) {
        if (type < 0) continue;
        write_text(label);
        write_text(poet->types[type].name);
        write_text("\n");
      }
      fail_load("Corrupt verb data 2\n");
    }
    for (++i; stored < count && !has_slash(table.lines[i]); ++i)
      poet->verbs[stored++] =
          VerbEntry{duplicate_string(table.lines[i]), subject, object, table.line_numbers[i], false, false};
  }
  for (int32_t i = 0; i < count; ++i) complete_template(&poet->verbs[i]);
  index_verbs(poet);
}

void read_qualities(const LineTable& table, const TypeLookup& lookup, PoetData* poet) {
  Section section = find_section(table, qualities_marker);
  for (int32_t i = section.start + 1; i < section.end;) {
    const char* type_line = table.lines[i];
    if (std::strchr(type_line, '(') != nullptr) fail_load("Corrupt quality data\n");
    int32_t found = find_type(lookup, type_line);
    if (found < 0) fail_load("Failed to find type\n");
    TypeEntry* type = &poet->types[found];
    type->quality_count = 0;
    int32_t count = 0;
    while (i + 1 + count < section.end && std::strchr(table.lines[i + 1 + count], '(') != nullptr) ++count;
    // A group without quality lines asks for zero bytes, which the allocator refuses.
    type->qualities = static_cast<NounEntry*>(tracked_alloc(count * static_cast<int64_t>(sizeof(NounEntry)), nullptr));
    type->quality_count = count;
    type->group_line_number = table.line_numbers[i];
    for (int32_t j = 0; j < count; ++j) {
      parse_noun_line(table.lines[i + 1 + j], &type->qualities[j], lookup);
      type->qualities[j].line_number = table.line_numbers[i + 1 + j];
    }
    i += count + 1;
  }
}

// The composer draws new nouns until some verb fits them: make sure one can.
void check_some_verb_fits(const PoetData* poet) {
  std::vector<bool> carried(static_cast<size_t>(poet->type_count));
  for (int32_t i = 0; i < poet->noun_count; ++i)
    for (int32_t k = 0; k < poet->nouns[i].type_count; ++k) carried[poet->nouns[i].type_indices[k]] = true;
  for (int32_t i = 0; i < poet->verb_count; ++i)
    if (carried[poet->verbs[i].subject_type] && carried[poet->verbs[i].object_type]) return;
  fail_load("No verb fits any pair of nouns\n");
}

// Everything after the read: the text is a tracked block of size + 1 bytes.
PoetData* build_poet(PoetData* poet, char* text) {
  size_t length = remove_carriage_returns(text);
  // Cleaning only drops lines: the file's line count bounds the table's.
  int64_t file_lines = 1 + count_byte(text, length, '\n');
  auto line_numbers = static_cast<int32_t*>(
      tracked_alloc(file_lines * static_cast<int64_t>(sizeof(int32_t)), "Trouble allocating memory for poet file\n"));
  int64_t line_count;
  length = remove_comments_and_blank_lines(text, length, line_numbers, &line_count);
  LineTable table = cut_lines(text, length, line_count, line_numbers);
  TypeLookup lookup = discover_types(table, poet);
  read_exclamations(table, poet);
  read_nouns(table, lookup, poet);
  read_verbs(table, lookup, poet);
  read_qualities(table, lookup, poet);
  check_some_verb_fits(poet);
  return poet;
}

}  // namespace

const VerbPair* find_verb_pair(const PoetData* poet, int32_t subject_type, int32_t object_type) {
  const VerbPair* pair =
      pair_slot_for(poet->verb_index, static_cast<int64_t>(subject_type) * poet->type_count + object_type);
  return pair->key == -1 ? nullptr : pair;
}

int32_t find_line(char* const* lines, int32_t line_count, const char* marker) {
  int32_t i = 0;
  while (i < line_count && std::strcmp(lines[i], marker) != 0) ++i;
  return i;
}

PoetData* load_poet(const char* file_name) {
  PoetData* poet = new_poet_data();
  // The stream is left open on a failed read: the program ends at once.
  std::FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) fail_load("Unable to open poet file\n");
  if (fseeko(file, 0, SEEK_END) != 0) fail_load("Trouble reading poet file\n");
  int64_t size = ftello(file);
  char* text = new_text_buffer(size);
  if (fseeko(file, 0, SEEK_SET) != 0) fail_load("Trouble reading poet file\n");
  size_t size_read = std::fread(text, 1, static_cast<size_t>(size), file);
  if (size_read != static_cast<size_t>(size)) fail_load("Trouble reading poet file\n");
  text[size] = '\0';
  std::fclose(file);
  return build_poet(poet, text);
}

PoetData* load_poet_bytes(const char* bytes, int64_t size) {
  PoetData* poet = new_poet_data();
  char* text = new_text_buffer(size);
  std::memcpy(text, bytes, static_cast<size_t>(size));
  text[size] = '\0';
  return build_poet(poet, text);
}
