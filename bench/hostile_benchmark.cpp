// Loads hostile poet files of growing size in-process and reports how the
// time grows with the size (benchmark's complexity fit should say O(N)).

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "support/poet_text.h"
#include "versifax.h"

namespace {

// Loads `text` through the library and releases everything again.
void load_and_release(const std::string& text) {
  versifax_poet* poet;
  char* message;
  // The two outputs are owned by turns: a load that succeeds leaves a vocabulary to free, a
  // refused one leaves only its message, so a rejected input is timed as fully as an accepted one.
  if (versifax_load_bytes(text.data(), text.size(), &poet, &message) == VERSIFAX_OK)
    versifax_free_poet(poet);
  else
    versifax_free_text(message);
}

// Builds the text once, ahead of the timed loop, so that only loading and releasing are measured.
template <typename Make>
void run(benchmark::State& state, Make make) {
  std::string text = make(state.range(0));
  for (auto _ : state) load_and_release(text);
  // The fit uses the real text size, since makers can pass the size asked: OneLongLine adds 3
  // bytes at a time, so 262144 becomes 262146.
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void OneLongLine(benchmark::State& state) {
  run(state, [](int64_t n) {
    std::string line;
    while (line.size() < static_cast<size_t>(n)) line += "ab/";
    return line;
  });
}

void RandomBytes(benchmark::State& state) {
  run(state, [](int64_t n) {
    std::mt19937 generator(7);
    std::string bytes(static_cast<size_t>(n), '\0');
    // The remainder is 0 to 254, so bytes run from 1 to 255 and no NUL occurs; the fixed seed
    // repeats the same text in every run.
    for (char& byte : bytes) byte = static_cast<char>(1 + generator() % 255);
    return bytes;
  });
}

void NounWithManySlashes(benchmark::State& state) {
  run(state, [](int64_t n) {
    return poet_text("cat(it)" + std::string(static_cast<size_t>(n), '/') + "\n", "///\n*sub sees *obj\n");
  });
}

void DistinctTypes(benchmark::State& state) {
  run(state, [](int64_t n) {
    std::string nouns;
    // Each noun brings a type of its own, so the number of types grows with the size, while the
    // shared "common" type matches both sides of the verb group.
    for (int64_t i = 0; nouns.size() < static_cast<size_t>(n); ++i)
      nouns += "n" + std::to_string(i) + "(it)/common/t" + std::to_string(i) + "/\n";
    return poet_text(nouns, "/common/common/\n*sub sees *obj\n");
  });
}

void VerbsWithoutPlaceholders(benchmark::State& state) {
  run(state, [](int64_t n) {
    // One group heading holds all the verbs, 7 bytes each: 65536 asked gives 9362 verbs.
    std::string verbs = "/a/a/\n";
    while (verbs.size() < static_cast<size_t>(n)) verbs += "waited\n";
    return poet_text("cat(it)/a/\n", verbs);
  });
}

}  // namespace

// Four sizes, each four times the last: 256 KiB, 1, 4 and 16 MiB.
BENCHMARK(OneLongLine)->RangeMultiplier(4)->Range(1 << 18, 1 << 24)->Complexity(benchmark::oN);
BENCHMARK(RandomBytes)->RangeMultiplier(4)->Range(1 << 18, 1 << 24)->Complexity(benchmark::oN);
BENCHMARK(NounWithManySlashes)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Complexity(benchmark::oN);
BENCHMARK(DistinctTypes)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Complexity(benchmark::oN);
BENCHMARK(VerbsWithoutPlaceholders)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
