// Composing rate in poem lines per second, in-process, for each poet file
// named on the command line: the file is loaded once and each iteration
// composes one poem of the default six lines from a fixed seed.
//
//   versifax_compose_benchmark FILE... [--benchmark_repetitions=N ...]

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compose/compose.h"
#include "poet/poet.h"
#include "support/random.h"
#include "support/tracked.h"

namespace {

constexpr int32_t lines_per_poem = 6;

char* poem_buffer;

void compose(benchmark::State& state, const PoetData* poet, PhraseBuffers phrases) {
  Random random;
  random_seed(&random, 1);
  for (auto _ : state) {
    compose_poem(poem_buffer, poet, phrases, &random, lines_per_poem, 60);
    benchmark::DoNotOptimize(poem_buffer[0]);
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lines_per_poem, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<const PoetData*> poets;
  for (int i = 1; i < argc; ++i) poets.push_back(load_poet(argv[i]));
  poem_buffer = static_cast<char*>(tracked_alloc(poem_buffer_size, nullptr));
  for (size_t i = 0; i < poets.size(); ++i)
    benchmark::RegisterBenchmark(("compose/" + std::string(argv[i + 1])).c_str(), compose, poets[i],
                                 new_phrase_buffers(poets[i]));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quit_program(nullptr);
}
