/*
 * Draws numbers from one global generator state, unless a live TScriptedRandom has registered
 * itself in `script` and still has answers for Random.
 */
#include "platform/random.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace tessel {
namespace {

// A 32-bit linear congruential generator: cheap, and the same sequence on every machine
// for a given seed.
uint32_t state = 0;

uint32_t Next() {
  state = state * 134775813u + 1u;
  return state;
}

TScriptedRandom* script = nullptr;

}  // namespace

void RandSeed(uint32_t seed) {
  state = seed;
}

void Randomize() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  RandSeed(
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

int32_t Random(int32_t n) {
  if (script) {
    script->ranges_.push_back(n);
    if (!script->values_.empty()) {
      const int32_t value = script->values_.front();
      script->values_.pop_front();
      return n <= 0 ? 0 : std::clamp(value, 0, n - 1);
    }
  }
  if (n <= 0) return 0;
  // Scales the 32-bit draw down through its high bits, the better ones of such a generator: a draw
  // of 0x80000000 with n = 10 gives 5.
  return static_cast<int32_t>((static_cast<uint64_t>(Next()) * static_cast<uint32_t>(n)) >> 32);
}

double RandomFloat() {
  // Dividing by 2^32 keeps the result below 1. Scripts are not consulted here.
  return Next() / 4294967296.0;
}

TScriptedRandom::TScriptedRandom(std::initializer_list<int32_t> values) : values_(values) {
  assert(script == nullptr && "scripted random sources do not nest");
  script = this;
}

TScriptedRandom::~TScriptedRandom() {
  script = nullptr;
}

}  // namespace tessel
