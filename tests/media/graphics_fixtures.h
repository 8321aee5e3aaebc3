#pragma once

// Small pictures made in code for the game graphics tests, written into a temporary game
// folder so that the graphics load them through the resource lookup.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "database/resource_lookup.h"
#include "media/board.h"
#include "media/image/png.h"
#include "media/sheet.h"
#include "platform/image/bmp_reader.h"
#include "platform/stream.h"
#include "tests/support/support.h"

namespace tessel::test {

// A colour that no index of ProbePalette maps to: what an untouched board pixel holds.
inline constexpr uint16_t kUntouched = 0x0821;

// Palette entry of index i under the probe palette: every index gets its own RGB565
// colour, so a board pixel tells which index was drawn there.
inline TPaletteEntry ProbeColor(int i) {
  return TPaletteEntry{static_cast<uint8_t>((i & 7) << 5),
                       static_cast<uint8_t>(((i >> 3) & 7) << 5),
                       static_cast<uint8_t>((i >> 6) << 6)};
}

inline uint16_t Rgb565(const TPaletteEntry& c) {
  return static_cast<uint16_t>(((c.Red >> 3) << 11) | ((c.Green >> 2) << 5) | (c.Blue >> 3));
}

// An 8-bit picture of w x h, every pixel `pixel(x, y)`, with the probe palette.
inline TBitmap MakePicture(int32_t w, int32_t h, const std::function<uint8_t(int, int)>& pixel) {
  TBitmap picture;
  picture.SetSize(w, h, TPixelFormat::Bits8);
  for (int i = 0; i < 256; ++i) picture.Palette[i] = ProbeColor(i);
  picture.PaletteCount = 256;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.ScanLine(y)[x] = pixel(x, y);
  return picture;
}

inline std::vector<uint8_t> PngBytes(const TBitmap& picture) {
  TMemoryStream stream;
  WritePngImage(picture, stream);
  return stream.Bytes();
}

// Sets the game folder to a fresh temporary folder for the test's lifetime.
class TestGame {
 public:
  TestGame() : saved_(GameFolder) { GameFolder = dir_.Folder(); }
  ~TestGame() { GameFolder = saved_; }
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  // Writes the picture as "<folder>/<name>.png" of the game folder.
  void Put(const std::string& folder, const std::string& name, const TBitmap& picture) const {
    dir_.Write(folder + "/" + name + ".png", PngBytes(picture));
  }
  void PutFile(const std::string& relative, const std::string& bytes) const {
    dir_.Write(relative, bytes);
  }
  const TempFolder& Dir() const { return dir_; }

 private:
  TempFolder dir_;
  std::string saved_;
};

// A board filled with kUntouched.
inline void FillUntouched(TVellumBoard& board, int32_t w, int32_t h) {
  board.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) board.ScanLine(y)[x] = kUntouched;
}

// The probe-palette index drawn at a board pixel; -1 for an untouched pixel or a colour
// that is no index's (a blend).
inline int BoardIndex(const TVellumBoard& board, int32_t x, int32_t y) {
  static const std::unordered_map<uint16_t, int> indices = [] {
    std::unordered_map<uint16_t, int> m;
    for (int i = 0; i < 256; ++i) m[Rgb565(ProbeColor(i))] = i;
    return m;
  }();
  const auto it = indices.find(board.ScanLine(y)[x]);
  return it == indices.end() ? -1 : it->second;
}

// True when the two boards have the same size and pixels.
inline bool SameBoards(const TVellumBoard& a, const TVellumBoard& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    for (int32_t x = 0; x < a.GetWidth(); ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
  return true;
}

}  // namespace tessel::test
