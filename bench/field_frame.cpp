// One frame of the field scene, its Update and its Draw, on a game played by the real main
// form: a 60 x 45 map with 100 events walking their routes, snow over the screen and 50
// pictures of 64 x 64 moving, growing and shrinking, turning and waving. Goal: 0.5 ms a
// frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/map_event.h"
#include "database/resource_lookup.h"
#include "media/display/draw.h"
#include "media/image/png.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_backend.h"
#include "platform/image/bmp_reader.h"
#include "platform/stream.h"
#include "scenes/field/field_scene.h"
#include "scenes/main_form.h"
#include "state/map/map.h"
#include "state/picture.h"
#include "state/save_data.h"
#include "state/screen.h"
#include "state/system.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

constexpr int32_t kMapWidth = 60;
constexpr int32_t kMapHeight = 45;
constexpr int32_t kEvents = 100;
constexpr int32_t kPictureSide = 64;
constexpr char kPictureName[] = "orb";

// The picture every shown picture uses, as a game's "Picture" folder holds it.
void WritePicture(const std::filesystem::path& folder) {
  TBitmap picture;
  picture.SetSize(kPictureSide, kPictureSide, TPixelFormat::Bits8);
  for (int i = 0; i < 256; ++i)
    picture.Palette[i] = TPaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  picture.PaletteCount = 256;
  for (int y = 0; y < kPictureSide; ++y)
    for (int x = 0; x < kPictureSide; ++x) picture.ScanLine(y)[x] = uint8_t((x ^ y) & 63);
  TMemoryStream png;
  WritePngImage(picture, png);
  std::filesystem::create_directories(folder / "Picture");
  TFileStream file((folder / "Picture" / (std::string(kPictureName) + ".png")).string(),
                   TFileMode::Create);
  file.WriteBuffer(png.Data(), static_cast<size_t>(png.Size()));
}

// The game, written into a temporary folder and started on the field by the main form, for
// as long as the benchmark runs.
class TFieldGame {
 public:
  TFieldGame()
      : folder_(std::filesystem::temp_directory_path() /
                ("tessel_bench_field_" + std::to_string(::getpid()))),
        saved_(GameFolder) {
    UseHeadlessAudio();
    {
      gamekit::TGameFolder game(folder_.string());
      gamekit::MakeMinimalGame(game);
      TKivMap& map = game.AddMap(2, "Field", kMapWidth, kMapHeight);
      uint32_t seed = 12345;
      const auto next = [&seed](int32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(range));
      };
      for (int32_t i = 0; i < kEvents; ++i) {
        TKivEventItem& event = game.AddEvent(map, next(kMapWidth), next(kMapHeight), "Walker");
        TKivEventPageItem& page = *event.Pages.ItemAt(0);
        page.SheetName = gamekit::art::kHeroes;
        page.SheetIndex = i % 8;
        page.Layer = 1;
        // Random walkers, the rest circling a square by their move route.
        page.MoveType = i % 2 == 0 ? 1 : 6;
        page.MoveFrequency = 3 + i % 4;
        if (page.MoveType == 6) {
          page.MoveRoute.Repeat = 1;
          page.MoveRoute.Skippable = 1;
          page.MoveRoute.Commands = {{drRight}, {drRight}, {drDown}, {drDown},
                                     {drLeft},  {drLeft},  {drUp},   {drUp}};
        }
      }
      game.SetStart(2, kMapWidth / 2, kMapHeight / 2);
      game.Write();
    }
    WritePicture(folder_);
    GameFolder = folder_.string() + "/";
    form_ = std::make_unique<TFormKivGameMain>(std::vector<std::string>{});
    // The same walks and the same snow every run.
    form_->FixedSeed = true;
    form_->Seed = 1;
    form_->FormCreate();
    form_->FormShow();
    GameSaveData->NewGame();
    GameSystem->SceneCode = scnField;
    MainDraw->Board().Brightness = 100;

    GameScreen->SetWeather(TKivgScreen::wtSnow, 2);
    for (int32_t id = 1; id <= TKivgPicture::kPictureCount; ++id) {
      // A third plain, a third turning, a third waving; all half see-through, half of them
      // with a transparent colour (drawn as two halves).
      GamePictures->Get(id).Show(kPictureName, (id * 37) % 320, (id * 23) % 240, 0, 100, 30, 60,
                                 id % 2, 110, 100, 90, 100, id % 3, 4);
    }
  }

  // The pictures' moves repeat every kCycle frames (out and back at sizes 75 % and 125 %),
  // so that the frames measured are alike however many there are.
  static constexpr int32_t kCycle = 600;
  void MovePictures(int32_t frame) {
    if (frame % (kCycle / 2) != 0) return;
    const bool out = frame % kCycle == 0;
    for (int32_t id = 1; id <= TKivgPicture::kPictureCount; ++id)
      GamePictures->Get(id).MoveTo(out ? (id * 53) % 320 : (id * 37) % 320,
                                   out ? (id * 31) % 240 : (id * 23) % 240, out ? 125 : 75, 20, 40,
                                   100, 100, 100, 100, id % 3, 6, kCycle / 2);
  }

  ~TFieldGame() {
    form_->FormDestroy();
    form_.reset();
    GameFolder = saved_;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TFieldGame(const TFieldGame&) = delete;
  TFieldGame& operator=(const TFieldGame&) = delete;

 private:
  std::filesystem::path folder_;
  std::string saved_;
  THeadlessBackend backend_;
  std::unique_ptr<TFormKivGameMain> form_;
};

void FieldFrame(benchmark::State& state) {
  TFieldGame game;
  // Past the field's start, its fade-in and a first cycle of moves.
  int32_t frame = 0;
  for (; frame < TFieldGame::kCycle; ++frame) {
    game.MovePictures(frame);
    FieldScene->Update();
    FieldScene->Draw();
  }
  for (auto _ : state) {
    game.MovePictures(frame++);
    FieldScene->Update();
    FieldScene->Draw();
    benchmark::DoNotOptimize(MainDraw->Board().GetBits());
  }
  state.counters["events"] = static_cast<double>(GameMap->Events.Count());
}
// Several cycles of moves are measured.
BENCHMARK(FieldFrame)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel
