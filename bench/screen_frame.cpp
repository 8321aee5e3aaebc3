// One field frame of the screen effects at their heaviest: a sandstorm or fog over the whole
// screen and 50 pictures moving, turning and waving, updated and drawn. The goal is 2 ms of
// the 16.7 ms a frame lasts.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <string>

#include "database/resource_lookup.h"
#include "media/board.h"
#include "media/image/png.h"
#include "platform/image/bmp_reader.h"
#include "platform/random.h"
#include "platform/stream.h"
#include "state/picture.h"
#include "state/screen.h"

namespace tessel {
namespace {

constexpr int32_t kPictureSide = 64;

// A game folder with one picture, for as long as the benchmark runs.
class TPictureFolder {
 public:
  TPictureFolder()
      : folder_(std::filesystem::temp_directory_path() /
                ("tessel_bench_screen_" + std::to_string(::getpid()))),
        saved_(GameFolder) {
    TBitmap picture;
    picture.SetSize(kPictureSide, kPictureSide, TPixelFormat::Bits8);
    for (int i = 0; i < 256; ++i)
      picture.Palette[i] = TPaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    picture.PaletteCount = 256;
    for (int y = 0; y < kPictureSide; ++y)
      for (int x = 0; x < kPictureSide; ++x) picture.ScanLine(y)[x] = uint8_t((x ^ y) & 63);
    TMemoryStream png;
    WritePngImage(picture, png);
    std::filesystem::create_directories(folder_ / "Picture");
    TFileStream file((folder_ / "Picture" / "orb.png").string(), TFileMode::Create);
    file.WriteBuffer(png.Data(), static_cast<size_t>(png.Size()));
    GameFolder = folder_.string() + "/";
  }
  ~TPictureFolder() {
    GameFolder = saved_;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
  std::string saved_;
};

void ScreenEffectsFrame(benchmark::State& state) {
  RandSeed(12345);
  TPictureFolder folder;
  TKivgScreen screen;
  GameScreen = &screen;
  screen.SetWeather(static_cast<int32_t>(state.range(0)), 2);
  screen.SetTone(120, 90, 80, 70, 0);
  TKivgPicture pictures;
  for (int32_t id = 1; id <= TKivgPicture::kPictureCount; ++id) {
    // A third plain, a third turning, a third waving; all half see-through and moving.
    const int32_t effect = id % 3;
    pictures.Get(id).Show("orb", (id * 37) % 320, (id * 23) % 240, 0, 100 + id, 30, 60, id % 2, 110,
                          100, 90, 100, effect, 4);
  }
  TVellumBoard board;
  board.SetSize(320, 240);
  int32_t frame = 0;
  for (auto _ : state) {
    if (frame % 600 == 0)
      for (int32_t id = 1; id <= TKivgPicture::kPictureCount; ++id)
        pictures.Get(id).MoveTo((id * 53 + frame) % 320, (id * 31) % 240, 150, 20, 40, 100, 100,
                                100, 100, id % 3, 6, 600);
    screen.Update();
    pictures.UpdateAll();
    screen.DrawWeather(board);
    pictures.DrawAll(board);
    ++frame;
    benchmark::DoNotOptimize(board.GetBits());
  }
  GameScreen = nullptr;
}
BENCHMARK(ScreenEffectsFrame)
    ->ArgName("weather")
    ->Arg(TKivgScreen::wtFog)
    ->Arg(TKivgScreen::wtSandstorm)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel
