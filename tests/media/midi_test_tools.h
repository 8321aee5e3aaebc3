#pragma once

// Builders of standard MIDI file bytes for the sound tests.

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace tessel::test {

inline void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A variable-length quantity.
inline std::vector<uint8_t> Vlq(uint32_t v) {
  std::vector<uint8_t> out{static_cast<uint8_t>(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), static_cast<uint8_t>((v & 0x7F) | 0x80));
  return out;
}

// A track chunk around `body` (its length as given, or the real one).
inline std::vector<uint8_t> Track(const std::vector<uint8_t>& body, int64_t length = -1) {
  std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
  PutBe(out, static_cast<uint32_t>(length >= 0 ? length : static_cast<int64_t>(body.size())), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A whole file: header (format 1, the tracks' count unless given) and the tracks; each
// track body is given in hex ("00 90 3C 64 ...").
inline std::vector<uint8_t> Smf(uint32_t division, const std::vector<std::string>& tracks,
                                int count = -1) {
  std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  PutBe(out, static_cast<uint32_t>(count >= 0 ? count : static_cast<int>(tracks.size())), 2);
  PutBe(out, division, 2);
  for (const auto& t : tracks) {
    const auto track = Track(Hex(t));
    out.insert(out.end(), track.begin(), track.end());
  }
  return out;
}

}  // namespace tessel::test
