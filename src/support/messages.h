// The program's fixed messages, by the module that prints them. Users and
// scripts know them: they are kept byte for byte, quirks included ("Couldnt",
// "genda", "existant", "recieve", the backspace after "verb").
#pragma once

namespace messages {

// Tracked memory. The size is printed between the two parts of the first.
inline constexpr char couldnt_allocate[] = "Couldnt allocate ";
inline constexpr char bytes[] = " bytes\n";
inline constexpr char ran_out_of_memory[] = "Ran out of memory\n";
inline constexpr char tried_to_free_non_existant_memory_block[] = "Tried to free non existant memory block\n";

// The loader; the common failure exit ends with couldnt_load_poet.
inline constexpr char couldnt_load_poet[] = "Couldnt load poet\n";
inline constexpr char couldnt_allocate_space_for_poet_data[] = "Couldnt allocate space for poet data\n";
inline constexpr char unable_to_open_poet_file[] = "Unable to open poet file\n";
inline constexpr char trouble_reading_poet_file[] = "Trouble reading poet file\n";
inline constexpr char trouble_allocating_data_to_read_poet_file[] = "Trouble allocating data to read poet file\n";
inline constexpr char trouble_allocating_memory_for_poet_file[] = "Trouble allocating memory for poet file\n";
inline constexpr char couldnt_find[] = "Couldnt find ";  // then the marker and a line feed
inline constexpr char dodgy_exclamation_data[] = "Dodgy exclamation data\n";
inline constexpr char trouble_allocating_memory_for_exclamation_data[] =
    "Trouble allocating memory for exclamation data\n";
inline constexpr char couldnt_allocate_memory_for_exclamation_data[] = "Couldnt allocate memory for exclamation data\n";
inline constexpr char no_nouns_found[] = "No nouns found\n";
inline constexpr char there_arent_any_verbs[] = "There arent any verbs\n";
inline constexpr char ran_out_of_space_allocating_memory_for_verbs[] = "Ran out of space allocating memory for verbs\n";
inline constexpr char corrupt_verb_data_1[] = "corrupt verb data 1\n";
inline constexpr char subject_is[] = "Subject = ";  // then the type's name and a line feed
inline constexpr char object_is[] = "Object = ";    // likewise
inline constexpr char corrupt_verb_data_2[] = "Corrupt verb data 2\n";
inline constexpr char low_memory[] = "Low memory\n";
inline constexpr char corrupt_quality_data[] = "Corrupt quality data\n";
inline constexpr char failed_to_find_type[] = "Failed to find type\n";
inline constexpr char no_verb_fits_any_pair_of_nouns[] = "No verb fits any pair of nouns\n";

// Noun and quality lines; every fault ends with it_went_wrong.
inline constexpr char it_went_wrong[] = "It went wrong\n";
inline constexpr char trouble_on_line[] = "Trouble on line:\n";  // then the line and a line feed
inline constexpr char couldnt_find_genda_of_noun[] = "Couldnt find genda of noun\n";
inline constexpr char no_types_found_for_verb[] = "No types found for verb\b";

// The composer.
inline constexpr char strangely_this_noun_had_no_types[] = "Strangely this noun had no types\n";

// The driver. The help text keeps the original lines as they stand; the
// lines for -N, -I, -F, -C and -h, the installed vocabulary and "-" are added.
inline constexpr char couldnt_allocate_space_for_subject_string[] = "Couldnt allocate space for subject string\n";
inline constexpr char couldnt_allocate_space_for_object_string[] = "Couldnt allocate space for object string\n";
inline constexpr char ran_out_of_memory_allocating_buffer_to_recieve_poems[] =
    "Ran out of memory allocating buffer to recieve poems\n";
inline constexpr char prompt[] = "\nENTER TO CONTINUE - Q = QUIT\n";
inline constexpr char bad_scheme[] =
    "versifax: -R takes a rhyme scheme of the letters a to z and - for a free line, at most 64: -Raabb\n";
inline constexpr char bad_syllables[] =
    "versifax: -M takes the syllables of a line, a count or a range from the fewer: -M8 or -M8-10\n";

inline constexpr char help_text[] =
    "Versifax\n"
    "Version 1.00   Aug 27 2006\n"
    "\n"
    "Syntax: versifax <filename> options\n"
    "\n"
    "Options can any of the following:\n"
    "    -Wnn  Set Characters per line to nn (default 60)\n"
    "    -Snn  Set random number seed to nn. Normaly its set\n"
    "          according to the current time\n"
    "    -Lnn  Set lines per poem to nn (default 6)\n"
    "    -Nnn  Print nn poems without prompts, then end\n"
    "    -I    Print before each poem the seed that gives it\n"
    "    -F    Compose fluently: forms by person, no repeats\n"
    "    -C    Check the poet file and end\n"
    "    -h    Show this help screen\n"
    "    ?     Show this help screen\n"
    "\n"
    "filename is the name of the file containing the poetry data.\n"
    "If it isnt specified then the program will attempt to load\n"
    "a file called poet.txt\n"
    "or, if there is none, the one installed with versifax\n"
    "\n"
    "A filename of - reads the poet file from standard input;\n"
    "the poems then need -Nnn, as no key can be read there\n"
    "\n"
    "Rhyme and metre, heard through espeak-ng:\n"
    "    -Rabab  Rhyme the lines by a scheme of letters a to z,\n"
    "            - a free line: -Raabb, -Rabab, -Rabcb\n"
    "    -Mnn-mm Give each line nn to mm syllables (-M8-10, -M8)\n"
    "\n";

}  // namespace messages
