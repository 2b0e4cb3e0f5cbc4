// mRandom: the program's one shared uniform random generator.
#pragma once
// The program's one shared uniform random generator, values in [0, 1). It starts from the
// same seed at every program start, so the sequence repeats between starts unless someone
// reseeds it.
#include <cstdint>

namespace mRandom {

// The next number of the shared sequence, 0 <= x < 1.
float Rnd();
// Restarts the sequence: from the program-start seed, or from the given seed.
void resetRnd();
void resetRnd(uint32_t seed);

}  // namespace mRandom
