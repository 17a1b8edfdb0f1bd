// Entry point of the versifax console program.

#include "driver/driver.h"

int main(int argc, char** argv) { run_versifax(argc, argv); }
