#pragma once

// Whole-game runs for the integration tests: playtest as a child process on a game folder
// under a key script, and kivdump on the save files it leaves.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace tessel::test {

// What one playtest run is given. `Keys` is the key script's text ("FRAME KEY KEY ..."
// lines, "#" comments); empty runs without keys.
struct TPlaytestSetup {
  std::string Words{};
  int64_t Frames = 600;
  uint32_t Seed = 0;
  std::string Keys{};
  std::vector<int64_t> CaptureAt{};
};

// What it did: the exit status (-1 when it did not end normally), its standard error, the
// hash lines ("FRAME HASH", one per presented frame) and where the captures lie.
struct TPlaytestRun {
  int Status = -1;
  std::string Err;
  std::vector<std::string> Hashes;
  std::filesystem::path CaptureDir;

  // The capture of presented frame `frame` ("frame-NNNNNN.png" in CaptureDir).
  std::filesystem::path Capture(int64_t frame) const;
};

// A captured frame read back into RGB565 pixels, rows top down.
struct TCapturedFrame {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint16_t> Pixels;

  uint16_t At(int32_t x, int32_t y) const {
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
  }
};

// A key script from one line per press: "FRAME KEYS" taps the keys for kTapFrames frames,
// "FROM-TO KEYS" holds them from frame FROM to frame TO (a walk of n cells at the
// default speed holds a direction 8 n - 4 frames); "#" starts a comment. Raises
// std::invalid_argument on a line it cannot read or a press that starts before the one
// above it has been let go.
inline constexpr int64_t kTapFrames = 2;
std::string TapScript(const std::string& presses);

// Runs playtest on `game` (a game folder, which the run may change: saves land there).
// The key script, hash file and captures go into a fresh folder under `scratch` named
// `name`, so one scratch folder can hold several runs. The run sees no registry of the
// user's and no sound device.
TPlaytestRun RunPlaytest(const std::filesystem::path& game, const TPlaytestSetup& setup,
                         const TempFolder& scratch, const std::string& name = "run");

// kivdump's JSON text for `file`; raises std::runtime_error with kivdump's error output
// when it fails.
std::string Kivdump(const std::filesystem::path& file, const TempFolder& scratch);

// Where two kivdump texts differ: the paths of the differing values in document order
// ("GameSystem.TimesSaved", "GameMap.Events[1].X"); a member that only one side has, or an
// array of another length, is one difference at its own path.
std::vector<std::string> DumpDifferences(const std::string& a, const std::string& b);

// A capture PNG read back; raises when it cannot be read.
TCapturedFrame ReadCapture(const std::filesystem::path& png);

// The whole file as bytes, for comparing save files; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// A text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace tessel::test
