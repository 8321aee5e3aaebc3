/*
 * Folds a board's visible pixels into one 64-bit number, so that two frames can be compared by
 * value.
 */
#include "tools/playtest/frame_hash.h"

namespace tessel::playtest {
namespace {

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

}  // namespace

uint64_t BoardHash(const TVideoLayer& board) {
  uint64_t hash = kFnvBasis;
  for (int32_t y = 0; y < board.Height; ++y) {
    // Stride counts pixels, not bytes; any padding past Width stays out.
    const uint16_t* row = board.Pixels + static_cast<size_t>(y) * board.Stride;
    for (int32_t x = 0; x < board.Width; ++x) {
      hash = (hash ^ (row[x] & 0xff)) * kFnvPrime;
      hash = (hash ^ (row[x] >> 8)) * kFnvPrime;
    }
  }
  return hash;
}

}  // namespace tessel::playtest
