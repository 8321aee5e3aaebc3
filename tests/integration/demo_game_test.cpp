// The demo game as the engine sees it: written by gamekit, loaded by the engine's own
// loaders, every file its data names found by the resource lookup, and a map drawn with
// the tileset and character graphics into a PNG for a person to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/resource_lookup.h"
#include "media/board.h"
#include "media/image/png.h"
#include "media/sound/midi_file.h"
#include "media/sound/wave_player.h"
#include "platform/ini_file.h"
#include "platform/shift_jis.h"
#include "platform/stream.h"
#include "tests/integration/demo_graphics.h"
#include "tests/support/support.h"
#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/midi_song.h"
#include "tools/gamekit/resource_refs.h"
#include "tools/gamekit/sound_synth.h"

namespace tessel {
namespace {

using namespace gamekit;

constexpr int32_t kTile = 16;
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // what a broken Shift-JIS byte decodes to

// One demo game for the whole suite (writing it takes a moment), with the game folder
// pointing at it and its database loaded while a test runs.
class DemoGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<test::TempFolder>();
    WriteDemoGame(folder_->Folder());
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    saved_ = GameFolder;
    GameFolder = folder_->Folder();
    database_ = std::make_unique<TKivDataBase>();
    database_->LoadFromGameFolder();
    tree_.LoadFromGameFolder();
  }
  void TearDown() override {
    database_.reset();
    GameFolder = saved_;
  }

  // Map `id` with its own tileset and character sheet graphics, loaded from the folder.
  std::unique_ptr<TKivMap> LoadMap(int32_t id) {
    auto map = std::make_unique<TKivMap>(id, test::NewChipSetGraphic(), test::NewCharSetGraphic());
    map->LoadMap(id);
    return map;
  }

  static std::string OutputPath(const std::string& name) {
#ifdef TESSEL_TEST_OUTPUT_DIR
    const std::filesystem::path dir = TESSEL_TEST_OUTPUT_DIR;
#else
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
#endif
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }

  static std::unique_ptr<test::TempFolder> folder_;
  std::string saved_;
  std::unique_ptr<TKivDataBase> database_;
  TKivMapTree tree_;
};

std::unique_ptr<test::TempFolder> DemoGame::folder_;

// The page a fresh game shows: the last one without conditions.
const TKivEventPageItem* FreshPage(const TKivEventItem& event) {
  const TKivEventPageItem* active = nullptr;
  for (const auto& page : event.Pages.Items)
    if (static_cast<const TKivEventPageItem&>(*page).Condition.Flags == 0)
      active = static_cast<const TKivEventPageItem*>(page.get());
  return active;
}

// Draws both layers and the events' fresh pages, as the field shows them on a new game.
void DrawMap(TVellumBoard& board, TKivMap& map, bool withEvents) {
  board.SetSize(map.Width * kTile, map.Height * kTile);
  test::DrawTiles(board, *map.ChipSetGraphic(), map.Width, map.Height, map.LowerLayer.Tiles(),
                  false);
  test::DrawTiles(board, *map.ChipSetGraphic(), map.Width, map.Height, map.UpperLayer.Tiles(),
                  true);
  if (!withEvents) return;
  for (const auto& item : map.Events.Items) {
    const auto& event = static_cast<const TKivEventItem&>(*item);
    const TKivEventPageItem* page = FreshPage(event);
    if (page == nullptr) continue;
    if (page->SheetName.empty())
      test::DrawUpperTile(board, *map.ChipSetGraphic(), event.X, event.Y,
                          kUpperChipTileFirst + page->SheetIndex);
    else
      test::DrawCharacterOnCell(board, *map.CharSetGraphic(), event.X, event.Y, page->SheetName,
                                page->SheetIndex, page->Direction, page->Pattern);
  }
}

void SavePng(const TVellumBoard& board, const std::string& path) {
  TFileStream file(path, TFileMode::Create);
  WritePngImage(board.ToBitmap(), file);
}

size_t ColourCount(const TVellumBoard& board) {
  std::set<uint16_t> colours;
  for (int32_t y = 0; y < board.GetHeight(); ++y)
    for (int32_t x = 0; x < board.GetWidth(); ++x) colours.insert(board.ScanLine(y)[x]);
  return colours.size();
}

bool SameRect(const TVellumBoard& a, const TVellumBoard& b, int32_t left, int32_t top, int32_t w,
              int32_t h) {
  for (int32_t y = top; y < top + h; ++y)
    for (int32_t x = left; x < left + w; ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
  return true;
}

TEST_F(DemoGame, LoadsWithTheEngineAndFindsEveryFileItsDataNames) {
  EXPECT_TRUE(IsFullPackage());
  EXPECT_EQ(TIniFile(GameFolder + "Tessel.ini").ReadString("Tessel", "GameTitle", "Untitled"),
            "Tessel Demo");

  EXPECT_EQ(DbPlayer->Count(), 4);
  EXPECT_EQ(DbPlayer->Get(demo::hrYuki).Name, "\x83\x86\x83\x4c");
  EXPECT_EQ(DbMonGroup->Count(), demo::kTroops);
  EXPECT_GT(DbMonGroup->Get(demo::trGolem).EventPages.Count(), 1);
  EXPECT_EQ(DbCommonEvent->Count(), demo::kCommonEvents);
  EXPECT_EQ(DbSystem->GetStartMember(1), demo::hrMira);

  EXPECT_EQ(tree_.StartPosition.GetMapId(TKivMapStartPosition::skParty), demo::kStartMap);
  EXPECT_EQ(tree_.StartPosition.GetMapId(TKivMapStartPosition::skBoat), demo::mpField);
  EXPECT_TRUE(tree_.Get(demo::mpDeepWoods).IsArea());

  std::vector<TResourceRef> refs = DatabaseResources();
  const std::vector<TResourceRef> treeRefs = MapTreeResources(tree_);
  refs.insert(refs.end(), treeRefs.begin(), treeRefs.end());
  int32_t maps = 0;
  for (const auto& item : tree_.Items) {
    const auto& node = static_cast<const TKivMapTreeItem&>(*item);
    if (node.IsArea()) continue;
    SCOPED_TRACE("map " + std::to_string(node.Id));
    // Loading binds the tileset picture and every event's character sheet, or raises.
    std::unique_ptr<TKivMap> map = LoadMap(node.Id);
    EXPECT_GT(map->Events.Count(), 0);
    const std::vector<TResourceRef> mapRefs = MapResources(*map);
    refs.insert(refs.end(), mapRefs.begin(), mapRefs.end());
    ++maps;
  }
  EXPECT_EQ(maps, 6);

  std::set<std::string> folders;
  for (const TResourceRef& ref : refs) {
    std::string path;
    EXPECT_TRUE(FindResourceFile(ref.Name, ref.Folder, *ref.Exts, path))
        << ref.Folder << "/" << ref.Name << " named by " << ref.Where;
    EXPECT_EQ(path.rfind(GameFolder, 0), 0u) << path;
    folders.insert(ref.Folder);
  }
  // Pictures, sound effects and music of every kind the data refers to.
  for (const char* folder : {"ChipSet", "CharSet", "FaceSet", "System", "System2", "Title",
                             "GameOver", "Panorama", "Picture", "Backdrop", "Monster", "Battle",
                             "Battle2", "BattleCharSet", "BattleWeapon", "Music", "Sound"})
    EXPECT_EQ(folders.count(folder), 1u) << "nothing named in " << folder;
}

TEST_F(DemoGame, TextsAreShiftJisInEnglishAndJapanese) {
  int32_t japanese = 0, lines = 0;
  auto check = [&](const TKivEventScriptList& script, const std::string& where) {
    for (const TKivEventScriptLine& line : script.Lines) {
      if (line.Text.empty()) continue;
      ++lines;
      EXPECT_EQ(ShiftJisToUtf8(line.Text).find(kReplacement), std::string::npos)
          << where << ": " << line.Text;
      bool wide = false;
      ForEachChar(line.Text, [&](size_t, size_t length) { wide = wide || length == 2; });
      japanese += wide ? 1 : 0;
    }
  };
  for (const auto& item : tree_.Items) {
    if (static_cast<const TKivMapTreeItem&>(*item).IsArea()) continue;
    TKivMap map(item->Id);
    map.LoadMap(item->Id);
    for (const auto& event : map.Events.Items)
      for (const auto& page : static_cast<const TKivEventItem&>(*event).Pages.Items)
        check(static_cast<const TKivEventPageItem&>(*page).Script,
              "map " + std::to_string(item->Id));
  }
  for (const auto& item : DbCommonEvent->Items)
    check(static_cast<const TKivCommonEventItem&>(*item).Script, "common event");
  EXPECT_GT(lines, 50);
  EXPECT_GE(japanese, 5);
}

TEST_F(DemoGame, MusicAndSoundsReadWithTheEnginesReaders) {
  for (int32_t s = 0; s < kSongs; ++s) {
    const auto song = static_cast<TSong>(s);
    std::string path;
    ASSERT_TRUE(FindResourceFile(SongName(song), "Music", MusicExts, path));
    const TMidiSong midi = LoadMidiSong(path);
    EXPECT_EQ(midi.LoopTick, SongLoopTick(song)) << SongName(song);
    EXPECT_GT(midi.LoopTick, 0u);
    EXPECT_GT(midi.EndTick, midi.LoopTick);
    EXPECT_GT(midi.Events.size(), 50u);
  }
  for (int32_t e = 0; e < kSoundEffects; ++e) {
    const auto effect = static_cast<TSoundEffect>(e);
    std::string path;
    ASSERT_TRUE(FindResourceFile(SoundEffectName(effect), "Sound", SoundExts, path));
    TMemoryStream bytes;
    bytes.LoadFromFile(path);
    const TWaveData wave = ReadWave(bytes.Data(), bytes.Bytes().size());
    EXPECT_EQ(wave.BytesPerSecond, 44100u) << SoundEffectName(effect);
    EXPECT_NE(wave.Pcm, nullptr);
  }
}

TEST_F(DemoGame, DrawsTheVillageAsPng) {
  std::unique_ptr<TKivMap> map = LoadMap(demo::mpVillage);
  // Every lower tile of the village covers its cell: no hole shows the panorama.
  for (int32_t y = 0; y < map->Height; ++y)
    for (int32_t x = 0; x < map->Width; ++x)
      EXPECT_TRUE(test::IsOpaqueTile(*map->ChipSetGraphic(), map->LowerLayer.GetTile(x, y)))
          << x << ", " << y;
  // The terrain blocks are each their own terrain.
  for (int32_t chip = 6; chip < 18; ++chip)
    EXPECT_EQ(map->ChipSetGraphic()->GetBlockLink(chip), -1) << chip;

  TVellumBoard bare, board;
  DrawMap(bare, *map, false);
  DrawMap(board, *map, true);
  EXPECT_GT(ColourCount(board), 40u);
  // The elder stands on the plaza: his figure changed the pixels of his cell.
  const TKivEventItem* elder = nullptr;
  for (const auto& item : map->Events.Items)
    if (static_cast<const TKivEventItem&>(*item).Name == "Elder")
      elder = static_cast<const TKivEventItem*>(item.get());
  ASSERT_NE(elder, nullptr);
  EXPECT_FALSE(SameRect(bare, board, elder->X * kTile, elder->Y * kTile, kTile, kTile));

  // A message window of the system graphic below the map, in English and Japanese.
  TVellumBoard shot;
  shot.SetSize(board.GetWidth(), board.GetHeight() + 72);
  shot.CopyFrom(0, 0, TRect{0, 0, board.GetWidth(), board.GetHeight()}, board);
  test::DrawSampleWindow(
      shot, 80, board.GetHeight() + 4, DbSystem->SystemGraphic, DbSystem->System2Graphic,
      DbSystem->FontFlag != 0,
      {"Welcome to Tessel Village!",
       "\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x41\x83\x65\x83\x62\x83\x5a\x83\x8b\x91\xba"
       "\x82\xd6\x81\x49",
       "HP 120/120  Gold 200 G"});

  const std::string path = OutputPath("demo_village.png");
  SavePng(shot, path);
  std::printf("demo village drawn to %s\n", path.c_str());
  EXPECT_TRUE(std::filesystem::exists(path));

  // The other hand-made maps, for looking at.
  for (int32_t id : {demo::mpInn, demo::mpShop, demo::mpField, demo::mpSkyBridge}) {
    std::unique_ptr<TKivMap> other = LoadMap(id);
    TVellumBoard picture;
    DrawMap(picture, *other, true);
    const std::string otherPath = OutputPath("demo_map" + std::to_string(id) + ".png");
    SavePng(picture, otherPath);
    std::printf("demo map %d drawn to %s\n", id, otherPath.c_str());
  }
}

TEST_F(DemoGame, CaveIsBuiltByTheDungeonGeneratorAroundItsEvents) {
  std::unique_ptr<TKivMap> map = LoadMap(demo::mpCave);
  ASSERT_NE(map->GeneratorEnabled, 0);
  const int32_t arriveX = 5, arriveY = 7;
  map->GenerateLayers(arriveX, arriveY, tree_);
  const TKivChipSetItem& tileset = DbChipSet->Get(map->ChipSetId);
  // The party's arrival and every event stand on a cell the party can walk on.
  EXPECT_EQ(tileset.LowerFlagsOfTile(map->LowerLayer.GetTile(arriveX, arriveY)) & cpAllSides,
            cpAllSides);
  for (const auto& item : map->Events.Items) {
    const auto& event = static_cast<const TKivEventItem&>(*item);
    EXPECT_EQ(tileset.LowerFlagsOfTile(map->LowerLayer.GetTile(event.X, event.Y)) & cpAllSides,
              cpAllSides)
        << event.Name;
  }
  TVellumBoard board;
  DrawMap(board, *map, true);
  const std::string path = OutputPath("demo_cave.png");
  SavePng(board, path);
  std::printf("generated cave drawn to %s\n", path.c_str());
}

}  // namespace
}  // namespace tessel
