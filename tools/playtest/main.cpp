// playtest GAME_FOLDER [--words "W1 W2 ..."] [--frames N] [--input FILE] [--seed N]
//          [--hashes FILE] [--capture DIR] [--capture-at F1,F2,...]
//
// Plays a game headless: the whole program on the headless backend and its audio, on the
// virtual clock, so two runs with the same arguments present the same frames. Presented
// frames count from 0; the key script holds its keys from the frame it names on (frame 0
// from start-up). Exit status 0 when the frames ran out or the game ended itself, 1 on an
// error, 2 on a usage error.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "media/display/frame_png.h"
#include "platform/exception.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_backend.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "scenes/main_form.h"
#include "tools/playtest/frame_hash.h"
#include "tools/playtest/key_script.h"

namespace tessel::playtest {
namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int64_t kDefaultFrames = 3600;
// A game that waits this many frames without presenting one is taken to hang.
constexpr int64_t kMaxWaitsWithoutPresent = 36000;

constexpr const char* kUsage =
    "usage: playtest GAME_FOLDER [--words \"W1 W2 ...\"] [--frames N] [--input FILE] "
    "[--seed N] [--hashes FILE] [--capture DIR] [--capture-at F1,F2,...]";

struct TOptions {
  std::string Game;
  std::vector<std::string> Words;
  int64_t Frames = kDefaultFrames;
  std::string Input;
  uint32_t Seed = 0;
  std::string Hashes;
  std::string CaptureDir;
  std::vector<int64_t> CaptureAt;
};

// The whole text must be the number, and T sets the range: 4294967296 is accepted as int64_t but
// fails as uint32_t. Negative values are refused for either type.
template <class T>
T ReadNumber(const std::string& option, const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
    throw Exception(option + ": \"" + text + "\" is not a number");
  return value;
}

// Reads the arguments in one pass and leaves the checks that span several options to the end, so
// their order is free. A repeated option replaces its earlier value, except that --words and
// --capture-at add to their lists.
TOptions ReadOptions(int argc, char** argv) {
  TOptions options;
  bool captureAtGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      if (!options.Game.empty()) throw Exception("more than one game folder");
      options.Game = arg;
      continue;
    }
    // Every option takes a value, and the next argument is used as it stands: after "--input
    // --seed" the file name is "--seed".
    if (i + 1 >= argc) throw Exception(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--words") {
      std::istringstream words(value);
      for (std::string word; words >> word;) options.Words.push_back(word);
    } else if (arg == "--frames") {
      options.Frames = ReadNumber<int64_t>(arg, value);
    } else if (arg == "--input") {
      options.Input = value;
    } else if (arg == "--seed") {
      options.Seed = ReadNumber<uint32_t>(arg, value);
    } else if (arg == "--hashes") {
      options.Hashes = value;
    } else if (arg == "--capture") {
      options.CaptureDir = value;
    } else if (arg == "--capture-at") {
      captureAtGiven = true;
      std::istringstream frames(value);
      for (std::string frame; std::getline(frames, frame, ',');)
        options.CaptureAt.push_back(ReadNumber<int64_t>(arg, frame));
    } else {
      throw Exception("unknown option " + arg);
    }
  }
  if (options.Game.empty()) throw Exception("no game folder");
  if (captureAtGiven && options.CaptureDir.empty()) throw Exception("--capture-at needs --capture");
  // Without a list the last frame is captured: --frames 3600 gives frame 3599, as frames count
  // from 0.
  if (!options.CaptureDir.empty() && options.CaptureAt.empty() && options.Frames > 0)
    options.CaptureAt.push_back(options.Frames - 1);
  return options;
}

// The headless display with a hook on every present.
class TPlaytestVideo : public THeadlessVideo {
 public:
  TDeviceResult Present(const TVideoLayer* layers, size_t count) override {
    const TDeviceResult result = THeadlessVideo::Present(layers, count);
    // A failed or empty present does not count as a frame, and just the first layer is passed on
    // for hashing and capture.
    if (result == kDeviceOk && count > 0 && OnPresent) OnPresent(layers[0]);
    return result;
  }
  std::function<void(const TVideoLayer&)> OnPresent;
};

// The run: presents counted, hashed and captured; the key script applied between
// presents; messages on standard error.
class TPlaytestBackend : public THeadlessBackend {
 public:
  TPlaytestBackend(const TOptions& options, std::vector<TKeyStep> steps)
      : options_(options), steps_(std::move(steps)) {
    // The hook holds `this`, so the backend must stay at one address while the game runs.
    video_.OnPresent = [this](const TVideoLayer& board) { Presented(board); };
    if (!options_.Hashes.empty()) {
      hashes_.open(options_.Hashes, std::ios::binary | std::ios::trunc);
      if (!hashes_) throw Exception("cannot write " + options_.Hashes);
    }
    if (!options_.CaptureDir.empty()) std::filesystem::create_directories(options_.CaptureDir);
    // Nothing is presented yet, so this presses the keys of a step for frame 0 before the game
    // starts.
    ApplyKeys();
  }

  TVideoDevice& Video() override { return video_; }

  void ShowMessage(const std::string& caption, const std::string& text, bool error) override {
    THeadlessBackend::ShowMessage(caption, text, error);
    // Kept so that Run can name the cause when the program returns a failure status.
    LastMessage = MessageTextToUtf8(text);
    std::fprintf(stderr, "playtest: message: %s\n", LastMessage.c_str());
  }

  // Counts the waits since the last counted present, which sets the count back to 0. The Stalled
  // flag makes the quit request go out once and tells Run why the program ended.
  void FrameDone() override {
    THeadlessBackend::FrameDone();
    if (++waits_ >= kMaxWaitsWithoutPresent && !Stalled) {
      Stalled = true;
      RequestQuit();
    }
  }

  int64_t Presented() const { return presented_; }
  std::string LastMessage;
  bool Stalled = false;

 private:
  // Takes one frame through hash, capture and then the keys for the next one. With --frames 2, the
  // first call handles frame 0, raises the count to 1 and applies the keys of frame 1; the second
  // handles frame 1, reaches the limit and requests the quit.
  void Presented(const TVideoLayer& board) {
    if (presented_ >= options_.Frames) return;  // the closing presents are not the game's
    waits_ = 0;
    const int64_t frame = presented_++;
    if (hashes_.is_open()) {
      // Room for the longest line: 19 digits, a space, 16 hex digits, the newline and the
      // terminator make 38.
      char line[40];
      std::snprintf(line, sizeof line, "%lld %016llx\n", static_cast<long long>(frame),
                    static_cast<unsigned long long>(BoardHash(board)));
      hashes_ << line;
      // Flushed for each frame, so the lines written so far are in the file even if the game
      // crashes later.
      hashes_.flush();
    }
    for (int64_t at : options_.CaptureAt)
      if (at == frame) Capture(board, frame);
    if (presented_ >= options_.Frames)
      RequestQuit();
    else
      ApplyKeys();
  }

  void Capture(const TVideoLayer& board, int64_t frame) {
    // SaveFramePng is given no stride, so the rows are first packed edge to edge.
    std::vector<uint16_t> pixels(static_cast<size_t>(board.Width) * board.Height);
    for (int32_t y = 0; y < board.Height; ++y)
      std::copy_n(board.Pixels + static_cast<size_t>(y) * board.Stride, board.Width,
                  pixels.begin() + static_cast<ptrdiff_t>(y) * board.Width);
    // Six digits is a minimum width: frame 7 becomes "frame-000007.png", and even a 19-digit
    // number fits the buffer.
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    SaveFramePng(pixels, board.Width, board.Height,
                 (std::filesystem::path(options_.CaptureDir) / name).string());
  }

  // Holds exactly the keys of the script's line for the frame now being made.
  void ApplyKeys() {
    // An equality test is enough because presented_ grows by one between calls and the script's
    // frames rise strictly, so no step is jumped over. Between steps the held keys stay as they
    // are.
    if (next_ >= steps_.size() || steps_[next_].Frame != presented_) return;
    TKeySet wanted;
    for (TKey key : steps_[next_++].Keys) wanted.set(KeyIndex(key));
    // Sends just the differences. If Down and Shift are held and the new line names Shift and
    // Enter, Enter is pressed, Down is released and Shift gets no event, so the game sees it as
    // held without a break. The cast relies on KeyIndex giving a key's enum value.
    for (int i = 1; i < kKeyCount; ++i) {
      const TKey key = static_cast<TKey>(i);
      if (wanted[i] && !held_[i]) PressKey(key);
      if (!wanted[i] && held_[i]) ReleaseKey(key);
    }
    held_ = wanted;
  }

  // A reference, not a copy: the options must outlive the backend.
  const TOptions& options_;
  std::vector<TKeyStep> steps_;
  size_t next_ = 0;
  TKeySet held_;
  TPlaytestVideo video_;
  std::ofstream hashes_;
  // The number of frames counted so far, which is also the number of the frame now being made.
  int64_t presented_ = 0;
  int64_t waits_ = 0;
};

// Works in two stages with different failures: a bad option or key script prints the usage and
// returns 2 before the game is touched, while anything later returns 1 with the frame reached.
int Run(int argc, char** argv) {
  TOptions options;
  std::vector<TKeyStep> steps;
  try {
    options = ReadOptions(argc, argv);
    if (!options.Input.empty()) {
      std::ifstream input(options.Input);
      if (!input) throw Exception("cannot read " + options.Input);
      steps = ReadKeyScript(input);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "playtest: %s\n%s\n", error.what(), kUsage);
    return kExitUsage;
  }
  SetProgramPath(argv[0]);
  // The absolute path keeps its meaning if the working directory changes, and the final 1 replaces
  // a value already in the environment.
  setenv(GameFolderVariable, std::filesystem::absolute(options.Game).c_str(), 1);

  try {
    TPlaytestBackend backend(options, std::move(steps));
    UseHeadlessAudio();
    const int status = RunGameProgram(options.Words, [&](TFormKivGameMain& form) {
      // The seed is fixed even when --seed is not given; it is then 0, so plain runs repeat as
      // well.
      form.FixedSeed = true;
      form.Seed = options.Seed;
    });
    // Tested before the status, because a stall also ends through RequestQuit and has to be
    // reported as an error whatever status comes back.
    if (backend.Stalled) {
      std::fprintf(stderr, "playtest: error at frame %lld: no frame presented in %lld waits\n",
                   static_cast<long long>(backend.Presented()),
                   static_cast<long long>(kMaxWaitsWithoutPresent));
      return kExitError;
    }
    if (status != 0) {
      std::fprintf(stderr, "playtest: error at frame %lld: %s\n",
                   static_cast<long long>(backend.Presented()), backend.LastMessage.c_str());
      return kExitError;
    }
    return 0;
  } catch (const std::exception& error) {
    // The backend is out of scope here, so its frame count cannot be read and 0 is printed.
    std::fprintf(stderr, "playtest: error at frame 0: %s\n", error.what());
    return kExitError;
  }
}

}  // namespace
}  // namespace tessel::playtest

int main(int argc, char** argv) {
  return tessel::playtest::Run(argc, argv);
}
