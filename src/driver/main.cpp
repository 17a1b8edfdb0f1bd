// Entry point of the versifax console program.

#include <new>

#include "driver/driver.h"
#include "support/support.h"

int main(int argc, char** argv) {
  try {
    run_versifax(argc, argv);
  } catch (const std::bad_alloc&) {
    // The loader's lookup tables come from the standard allocator.
    quit_program("Ran out of memory\n");
  }
}
