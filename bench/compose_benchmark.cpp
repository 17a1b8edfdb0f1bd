// Composing rate in poem lines per second, in-process, for each poet file
// named on the command line: the file is loaded once and each iteration
// composes one poem of the default six lines from a fixed seed.
//
//   versifax_compose_benchmark FILE... [--benchmark_repetitions=N ...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "versifax.h"

namespace {

constexpr int32_t lines_per_poem = 6;

void compose(benchmark::State& state, versifax_composer* composer) {
  uint32_t seed = 1;
  for (auto _ : state) {
    const char* poem;
    size_t length;
    char* message;
    if (versifax_compose_with(composer, &seed, lines_per_poem, 60, &poem, &length, &message) != VERSIFAX_OK) {
      state.SkipWithError(message);
      break;
    }
    benchmark::DoNotOptimize(poem[0]);
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lines_per_poem, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<versifax_poet*> poets;
  std::vector<versifax_composer*> composers;
  for (int i = 1; i < argc; ++i) {
    versifax_poet* poet;
    versifax_composer* composer;
    char* message;
    if (versifax_load_file(argv[i], &poet, &message) != VERSIFAX_OK ||
        versifax_new_composer(poet, &composer, &message) != VERSIFAX_OK) {
      std::fputs(message, stderr);
      return 1;
    }
    poets.push_back(poet);
    composers.push_back(composer);
    benchmark::RegisterBenchmark(("compose/" + std::string(argv[i])).c_str(), compose, composer);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (versifax_composer* composer : composers) versifax_free_composer(composer);
  for (versifax_poet* poet : poets) versifax_free_poet(poet);
}
