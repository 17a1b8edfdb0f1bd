/* A host of the installed library: three poems of the vocabulary argv[1], as
   versifax FILE -N3 -I -S7 -L4 -W40 prints them, then, given argv[2], the
   message of a file that does not load and "went on". */
#include <stdio.h>
#include <versifax.h>

int main(int argc, char** argv) {
  versifax_poet* poet;
  char* message;
  if (argc < 2 || argc > 3 || versifax_load_file(argv[1], &poet, &message) != VERSIFAX_OK) return 2;
  uint32_t seed = 7;
  for (int i = 0; i < 3; ++i) {
    char* poem;
    printf("\n\n-S%u\n", (unsigned)seed);
    if (versifax_compose(poet, &seed, 4, 40, &poem, &message) != VERSIFAX_OK) return 3;
    fputs(poem, stdout);
    versifax_free_text(poem);
  }
  versifax_free_poet(poet);
  if (argc == 3) {
    if (versifax_load_file(argv[2], &poet, &message) != VERSIFAX_FAULT) return 4;
    fputs(message, stdout);
    versifax_free_text(message);
    puts("went on");
  }
  return 0;
}
