#pragma once

// Small helpers shared by the audio tests: outside tools that make real files, file
// reading, and a builder for RIFF wave bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessel::test {

// True when `tool` can be run from the search path.
inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command quietly; true when it succeeded.
inline bool RunQuiet(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One chunk: id, little-endian size (`size` overrides the real one when >= 0), bytes, and
// no pad byte.
inline std::vector<uint8_t> Chunk(const std::string& id, const std::vector<uint8_t>& bytes,
                                  int64_t size = -1) {
  std::vector<uint8_t> out(id.begin(), id.end());
  Put32(out, static_cast<uint32_t>(size >= 0 ? size : static_cast<int64_t>(bytes.size())));
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// A 16-byte wave format body.
inline std::vector<uint8_t> FormatBody(int tag, int channels, int rate, int bits,
                                       int64_t byteRate = -1) {
  std::vector<uint8_t> out;
  const int align = channels * bits / 8;
  Put16(out, static_cast<uint32_t>(tag));
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(byteRate >= 0 ? byteRate : int64_t{rate} * align));
  Put16(out, static_cast<uint32_t>(align));
  Put16(out, static_cast<uint32_t>(bits));
  return out;
}

// "RIFF", size, "WAVE" and the given chunks in order.
inline std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body);
}

// A PCM wave file of the given layout around `data`.
inline std::vector<uint8_t> PcmWave(int channels, int rate, int bits,
                                    const std::vector<uint8_t>& data) {
  return Riff({Chunk("fmt ", FormatBody(1, channels, rate, bits)), Chunk("data", data)});
}

// The body of the first chunk `id` of a RIFF file (padded walk, as tools write them); empty
// when there is none.
inline std::vector<uint8_t> FindChunk(const std::vector<uint8_t>& riff, const std::string& id) {
  size_t at = 12;
  while (at + 8 <= riff.size()) {
    const uint32_t size = riff[at + 4] | (riff[at + 5] << 8) | (riff[at + 6] << 16) |
                          (static_cast<uint32_t>(riff[at + 7]) << 24);
    const size_t end = std::min(riff.size(), at + 8 + static_cast<size_t>(size));
    if (std::string(riff.begin() + at, riff.begin() + at + 4) == id)
      return std::vector<uint8_t>(riff.begin() + at + 8, riff.begin() + end);
    at = at + 8 + size + (size & 1);
  }
  return {};
}

}  // namespace tessel::test
