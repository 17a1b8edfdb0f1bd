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

/// Returns the next draw, 0 to 2^31 - 2: 48271 x state mod 2^31 - 1, with
/// bit 31 of the state cleared and a zero state taken as 1.
inline int32_t random_next(Random* random) {
  // Schrage's method keeps 48271 * x mod (2^31 - 1) within 32 bits.
  auto x = static_cast<int32_t>(random->state & 0x7FFFFFFFu);
  if (x == 0) x = 1;
  int32_t t = 48271 * (x % 44488) - 3399 * (x / 44488);
  if (t < 0) t += 0x7FFFFFFF;
  random->state = static_cast<uint32_t>(t);
  return t;
}

/// Returns one draw modulo n. REQUIRES: n >= 1.
inline int32_t random_below(Random* random, int32_t n) { return random_next(random) % n; }
