/* A host of the options record, which it knows only through the library's
   calls: the poems of the vocabulary argv[1] as versifax FILE -N3 -I -S7 -L4
   -W40 prints them, then as the same with -F. Built once, it runs unchanged
   against a library whose record has grown. */
#include <stdio.h>
#include <versifax.h>

int main(int argc, char** argv) {
  versifax_poet* poet;
  versifax_options* options;
  versifax_composer* composer;
  char* message;
  if (argc != 2 || versifax_load_file(argv[1], &poet, &message) != VERSIFAX_OK) return 2;
  if (versifax_new_options(&options, &message) != VERSIFAX_OK) return 3;
  if (versifax_new_composer(poet, &composer, &message) != VERSIFAX_OK) return 4;
  versifax_options_set_lines(options, 4);
  versifax_options_set_width(options, 40);
  for (int fluent = 0; fluent <= 1; ++fluent) {
    uint32_t seed = 7;
    versifax_options_set_fluent(options, fluent);
    for (int i = 0; i < 3; ++i) {
      const char* poem;
      size_t length;
      printf("\n\n-S%u\n", (unsigned)seed);
      if (versifax_compose_with_options(composer, &seed, options, &poem, &length, &message) != VERSIFAX_OK) return 5;
      fwrite(poem, 1, length, stdout);
    }
  }
  versifax_free_composer(composer);
  versifax_free_options(options);
  versifax_free_poet(poet);
  return 0;
}
