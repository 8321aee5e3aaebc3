#pragma once

#include <cstdint>

namespace tessel {

// The engine's one random generator. Everything that draws random numbers goes through
// it, so a test can fix every draw by seeding it.

// Seeds the generator. Start-up seeds it from the clock; tests seed it with a constant.
void RandSeed(uint32_t seed);
// Seeds the generator from the clock.
void Randomize();
// A uniform integer in 0 .. n - 1; 0 when n <= 0.
int32_t Random(int32_t n);
// A uniform double in [0, 1).
double RandomFloat();

}  // namespace tessel
