// Faults, and the fixed messages a run of the program prints for each.

#include "poet/faults.h"

#include <utility>

#include "poet/line_table.h"
#include "poet/poet.h"
#include "support/messages.h"
#include "support/session.h"

// Gathers faults in an array that starts at 16 and doubles in the session's scratch, answers what
// a fault leaves unknown, and turns one fault into its fixed messages. Everything turns on the
// fault's kind: it picks the answers, the message and which other fields are read. The two
// questions look at a single fault and keep no state, so a caller with several must ask about
// each.
void add_fault(Session* session, Faults* faults, const Fault& fault) {
  if (faults->count == faults->capacity) {
    int32_t capacity = faults->capacity == 0 ? 16 : 2 * faults->capacity;
    faults->items = grow_array(session, &session->scratch, faults->items, faults->count, capacity);
    faults->capacity = capacity;
  }
  faults->items[faults->count++] = fault;
}

// Kinds not listed give false, so a new kind that costs an entry its types must be added here by
// hand. A missing gender does not count.
bool loses_types(const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::no_types_in_line:
    case FaultKind::verbs_begin_with_verb:
    case FaultKind::verb_type_line:
    case FaultKind::qualities_begin_with_quality:
    case FaultKind::group_type_line:
      return true;
    default:
      return false;
  }
}

// An empty group is not listed, because it concerns one type's qualities and not a whole section.
bool hides_a_section(const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::cannot_open:
    case FaultKind::cannot_read:
    case FaultKind::too_large:
    case FaultKind::no_types:
    case FaultKind::missing_marker:
    case FaultKind::empty_section:
      return true;
    default:
      return false;
  }
}

void write_fault_messages(Session* session, const Fault& fault, const LineTable& table, const PoetData& poet) {
  // Most kinds keep this ending; a case that needs another replaces it before the single write at
  // the bottom.
  const char* ending = messages::couldnt_load_poet;
  switch (fault.kind) {
    case FaultKind::cannot_open:
      write_text(session, messages::unable_to_open_poet_file);
      break;
    case FaultKind::cannot_read:
    case FaultKind::too_large:
      write_text(session, messages::trouble_reading_poet_file);
      break;
    case FaultKind::no_types:
    case FaultKind::empty_group:
      // The loader always met these as a request for no bytes, which the
      // allocator refuses.
      write_text(session, messages::couldnt_allocate);
      write_text(session, "0");
      write_text(session, messages::bytes);
      ending = messages::ran_out_of_memory;
      break;
    case FaultKind::missing_marker:
      write_text(session, messages::couldnt_find);
      write_text(session, marker_names[fault.marker]);
      write_text(session, "\n");
      break;
    case FaultKind::empty_section: {
      // The texts are indexed by section, so their order must match what section_of returns, and
      // the marker must give 0, 1 or 2.
      const char* empty[] = {messages::dodgy_exclamation_data, messages::no_nouns_found,
                             messages::there_arent_any_verbs};
      write_text(session, empty[section_of(fault.marker)]);
      break;
    }
    case FaultKind::no_gender:
      write_text(session, messages::trouble_on_line);
      // The line must be a real index into the table here; the default of -1 would read before its
      // start.
      write_text(session, table.lines[fault.line]);
      write_text(session, "\n");
      write_text(session, messages::couldnt_find_genda_of_noun);
      ending = messages::it_went_wrong;
      break;
    case FaultKind::no_types_in_line:
      write_text(session, messages::no_types_found_for_verb);
      ending = messages::it_went_wrong;
      break;
    case FaultKind::verbs_begin_with_verb:
      write_text(session, messages::corrupt_verb_data_1);
      break;
    case FaultKind::verb_type_line:
      // A type of -1 was not found and its label is left out, while 0 is a valid index. With
      // subject 4 and object -1, only the subject is named.
      for (auto [label, type] : {std::pair{messages::subject_is, fault.subject}, {messages::object_is, fault.object}})
        if (type >= 0) {
          write_text(session, label);
          write_text(session, poet.types[type].name);
          write_text(session, "\n");
        }
      write_text(session, messages::corrupt_verb_data_2);
      break;
    case FaultKind::qualities_begin_with_quality:
      write_text(session, messages::corrupt_quality_data);
      break;
    case FaultKind::group_type_line:
      write_text(session, messages::failed_to_find_type);
      break;
    case FaultKind::no_verb_fits:
      write_text(session, messages::no_verb_fits_any_pair_of_nouns);
      break;
  }
  write_text(session, ending);
}
