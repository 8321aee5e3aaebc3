// Loads bytes as a save file of a small game: in full (the party enters its map, every
// chunk is read), as a slot header, and through kivdump; a full load is then saved again.
// A damaged file may raise the engine's errors; nothing may crash, overflow or hang.
//
// The first byte picks the form of the file: odd, the bytes after it are the whole file;
// even, they patch a real save of the game (two bytes of offset, then the bytes written
// there), so that damage lands inside chunks whose header and framing are right.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/headless/virtual_clock.h"
#include "platform/stream.h"
#include "state/map/party.h"
#include "state/save_data.h"
#include "state/save_header.h"
#include "state/system.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/loaded_game.h"
#include "tools/gamekit/script.h"
#include "tools/kivdump/dump_kind.h"

namespace {

using namespace tessel;

constexpr uint8_t kWholeFile = 1;
constexpr size_t kPatchHeader = 3;

// The minimal game with a talking event, loaded as the program loads it, a game in
// progress on map 1, and that game's save file.
struct TFixture {
  TFixture() : clock(0) {
    folder =
        std::filesystem::temp_directory_path() / ("tessel_fuzz_save_" + std::to_string(::getpid()));
    {
      gamekit::TGameFolder game(folder.string());
      gamekit::MakeMinimalGame(game);
      TKivEventItem& event = game.AddEvent(game.Map(1), 3, 4, "Sign");
      gamekit::TScript().Message("Hello").Into(*event.Pages.ItemAt(0));
      game.Write();
    }
    game = std::make_unique<gamekit::TLoadedGame>(folder.string() + "/");
    data = std::make_unique<TKivgSaveData>();
    data->Clear();
    GameParty->SetPosition(1, 10, 7);
    GameSystem->SetSwitch(2, 1);
    TMemoryStream stream;
    data->SaveToStream(stream);
    save = stream.Bytes();
  }
  ~TFixture() {
    data.reset();
    game.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::vector<uint8_t> FileOf(const uint8_t* bytes, size_t size) const {
    if (bytes[0] & kWholeFile) return {bytes + 1, bytes + size};
    std::vector<uint8_t> file = save;
    if (size < kPatchHeader) return file;
    const size_t offset = ((size_t{bytes[1]} << 8) | bytes[2]) % file.size();
    const size_t count = size - kPatchHeader;
    if (file.size() < offset + count) file.resize(offset + count);
    std::copy(bytes + kPatchHeader, bytes + size, file.begin() + static_cast<ptrdiff_t>(offset));
    return file;
  }

  TVirtualClockScope clock;
  std::filesystem::path folder;
  std::unique_ptr<gamekit::TLoadedGame> game;
  std::unique_ptr<TKivgSaveData> data;
  std::vector<uint8_t> save;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static TFixture fixture;
  if (size < 1) return 0;
  const std::vector<uint8_t> file = fixture.FileOf(bytes, size);
  TKivgSaveData& data = *fixture.data;

  data.HeaderOnly = false;
  data.Clear();
  try {
    TMemoryStream stream(file);
    data.LoadFromStream(stream);
    TMemoryStream again;
    data.SaveToStream(again);
  } catch (const Exception&) {
  }

  data.HeaderOnly = true;
  GameSaveHeader->Clear();
  try {
    TMemoryStream stream(file);
    data.LoadFromStream(stream);
  } catch (const Exception&) {
  }

  try {
    TMemoryStream stream(file);
    std::ostringstream text;
    kivdump::TJsonWriter out(text);
    kivdump::DumpStream(stream, out);
  } catch (const Exception&) {
  }
  return 0;
}
