// The random generator: a Lehmer generator (multiplier 48271, modulus
// 2^31 - 1) held as a value by whoever owns it and passed to whoever draws.
#pragma once

#include <cstdint>

// The generator's state word; a given state always gives the same draws.
struct Random {
  uint32_t state = 1;
};

/// Sets the state to all 32 bits of `word`.
inline void random_seed(Random* random, uint32_t word) { random->state = word; }

/// Returns `product` mod 2^31 - 1, for a product of two numbers below 2^31:
/// 2^31 is 1 modulo 2^31 - 1, so the remainder is the low 31 bits plus the
/// rest, less the modulus once if that reaches it.
inline uint64_t random_reduce(uint64_t product) {
  uint64_t t = (product & 0x7FFFFFFFu) + (product >> 31);
  return t >= 0x7FFFFFFFu ? t - 0x7FFFFFFFu : t;
}

/// Returns the state's word as the generator takes it: bit 31 cleared, and 1
/// for 0.
inline uint64_t random_word(const Random* random) {
  uint64_t x = random->state & 0x7FFFFFFFu;
  return x == 0 ? 1 : x;
}

/// Returns the next draw, 0 to 2^31 - 2: 48271 x state mod 2^31 - 1.
inline int32_t random_next(Random* random) {
  uint64_t t = random_reduce(48271 * random_word(random));
  random->state = static_cast<uint32_t>(t);
  return static_cast<int32_t>(t);
}

/// Returns the next two draws, as two calls of random_next would, the second
/// computed from the state beside the first: 48271^2 mod 2^31 - 1 is
/// 182605794, so that a loop of pairs of draws waits on one product a pair
/// (the draws of new nouns on few-fitting-pairs-1 of bench/inputs take 32%
/// more time with two calls).
inline void random_next_two(Random* random, int32_t* first, int32_t* second) {
  uint64_t x = random_word(random);
  uint64_t one = random_reduce(48271 * x);
  // The state 2^31 - 1 gives 0, after which the next draw goes on from 1.
  uint64_t two = one == 0 ? 48271 : random_reduce(182605794 * x);
  random->state = static_cast<uint32_t>(two);
  *first = static_cast<int32_t>(one);
  *second = static_cast<int32_t>(two);
}

/// Returns one draw modulo n. REQUIRES: n >= 1.
inline int32_t random_below(Random* random, int32_t n) { return random_next(random) % n; }
