// Loads bytes as the saved records of the screen effects, the pictures and the panorama,
// then runs and draws them for a few frames. A damaged record may raise the engine's
// errors; nothing may crash, overflow or read outside a sheet or table.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "database/database.h"
#include "database/resource_lookup.h"
#include "media/board.h"
#include "media/image/png.h"
#include "platform/exception.h"
#include "platform/image/bmp_reader.h"
#include "platform/stream.h"
#include "state/panorama.h"
#include "state/picture.h"
#include "state/screen.h"

namespace {

using namespace tessel;

constexpr int kFrames = 3;
// Bytes in front of the records: the panorama's settings and the map view.
constexpr size_t kSettingsBytes = 12;

// A game folder holding one small picture "a" in each folder the records name, so that
// records naming it load and draw it.
struct TFixture {
  TFixture() {
    folder = std::filesystem::temp_directory_path() /
             ("tessel_fuzz_state_" + std::to_string(::getpid()));
    TBitmap picture;
    picture.SetSize(12, 9, TPixelFormat::Bits8);
    for (int i = 0; i < 256; ++i)
      picture.Palette[i] = TPaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    picture.PaletteCount = 256;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) picture.ScanLine(y)[x] = uint8_t(x * 7 + y);
    TMemoryStream png;
    WritePngImage(picture, png);
    for (const char* sub : {"Picture", "Panorama", "Battle"}) {
      std::filesystem::create_directories(folder / sub);
      TFileStream file((folder / sub / "a.png").string(), TFileMode::Create);
      file.WriteBuffer(png.Data(), static_cast<size_t>(png.Size()));
    }
    GameFolder = folder.string() + "/";
    board.SetSize(320, 240);
    GameScreen = &screen;
    GamePictures = &pictures;
    GamePanorama = &panorama;
  }
  ~TFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  TKivDataBase database;
  TVellumBoard board;
  TKivgScreen screen;
  TKivgPicture pictures;
  TKivgPanorama panorama;
};

int16_t Int16(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFixture fixture;
  if (size < kSettingsBytes) return 0;
  const uint8_t flags = data[0];
  auto bit = [flags](int b) { return static_cast<uint8_t>((flags >> b) & 1); };
  fixture.panorama.SetParams("a", bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7),
                             data[1] & 1, static_cast<int8_t>(data[2]),
                             static_cast<int8_t>(data[3]), Int16(data + 4), Int16(data + 6));
  const int32_t viewX = Int16(data + 8) * 16;
  const int32_t viewY = Int16(data + 10) * 16;

  TMemoryStream stream(data + kSettingsBytes, size - kSettingsBytes);
  try {
    fixture.screen.LoadFromStream(stream);
    fixture.screen.SetWeatherPalette();
  } catch (const Exception&) {
  }
  try {
    fixture.pictures.LoadFromStream(stream);
  } catch (const Exception&) {
    fixture.pictures.EnsurePictures();
  }
  try {
    fixture.panorama.LoadFromStream(stream);
    fixture.panorama.Sync(viewX, viewY);
  } catch (const Exception&) {
  }
  try {
    fixture.screen.RelinkAnimation();
  } catch (const Exception&) {
  }

  for (int frame = 0; frame < kFrames; ++frame) {
    fixture.screen.Update();
    fixture.pictures.UpdateAll();
    fixture.panorama.Update();
    fixture.panorama.ScrollRight(viewX, viewX, viewY);
    fixture.pictures.ScrollDown(viewY);
    fixture.screen.ScrollLeft(viewX);
    for (int32_t y = -16; y < 240; y += 16)
      for (int32_t x = -16; x < 320; x += 16)
        fixture.panorama.Draw(fixture.board, x, y, fixture.screen.ShakeX, fixture.screen.ShakeY);
    fixture.screen.DrawWeather(fixture.board);
    fixture.pictures.DrawAll(fixture.board);
    fixture.screen.DrawBattleAnimation(fixture.board);
  }
  return 0;
}
