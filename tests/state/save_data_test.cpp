/*
 * Drives the save data through whole save and load cycles on a small generated game and checks the
 * bytes, the restored state, the slot files and the dump tool's output. The fixture writes the
 * game to a temporary folder, loads it back, links a scene double and then creates the save data,
 * whose Game* globals the tests change and read. Bytes usually come from SaveBytes, may be cut or
 * regrouped with ChunksOf and FileOf, and go back in through LoadBytes or a slot file. Loading
 * starts from a cleared state, so a value seen afterwards came from the file.
 */
#include "state/save_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "platform/exception.h"
#include "platform/headless/headless_backend.h"
#include "platform/local_time.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/panorama.h"
#include "state/party_info.h"
#include "state/picture.h"
#include "state/save_header.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/script/battle_scripter.h"
#include "state/script/common_event.h"
#include "state/script/script_data.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "state/teleport.h"
#include "tests/state/party_world.h"
#include "tests/support/support.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/loaded_game.h"

namespace tessel::test {
namespace {

// Clock().Advance counts in microseconds. The clock stands at day 36526.0 when a test begins, so
// twelve of these make it 36526.5.
constexpr int64_t kMicrosPerHour = 3600LL * 1000000;

// The field scene as the new game and the save folder see it.
class TSaveScenes : public TKivgSceneLink {
 public:
  bool ExeReadOnly() const override { return ReadOnly; }
  void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t direction) override {
    Requested = {mapId, x, y, direction};
  }
  // Moves the party to the last requested map and cell, but leaves the requested direction unused.
  // A call without an earlier request would put the party on map 0 at (0, 0).
  void PerformTeleport() override {
    ++Performed;
    GameParty->SetPosition(Requested[0], Requested[1], Requested[2]);
  }

  // Decides where SlotFileName places the slots: the game folder while false, a folder under the
  // user's documents while true.
  bool ReadOnly = false;
  std::array<int32_t, 4> Requested{};
  int32_t Performed = 0;
};

// A small game loaded the way the program loads it, with the save data alive: hero 1 and
// hero 2 in the start party, map 1 with an event at (3, 4).
class SaveDataTest : public ::testing::Test {
 protected:
  SaveDataTest() {
    {
      // The database edited here belongs to this block. It has to be written and gone before
      // TLoadedGame reads the same folder, so that the tests see what was stored on disk.
      gamekit::TGameFolder game(Folder.Folder());
      gamekit::MakeMinimalGame(game);
      TKivPlayerItem& second = *DbPlayer->FindOrAdd(2);
      // Hero 2 is a copy of hero 1 apart from the name and the face index; the 5 lets the header
      // test tell the two faces apart.
      second.Assign(DbPlayer->Get(1));
      second.Name = "Second";
      second.FaceIndex = 5;
      gamekit::SetStartParty(*DbSystem, {1, 2});
      game.AddEvent(game.Map(1), 3, 4, "Sign");
      gamekit::WritePicture(game.Folder(), "Picture", gamekit::art::kWorldMap);
      gamekit::WritePicture(game.Folder(), "CharSet", gamekit::art::kVillagers);
      game.Write();
    }
    game_ = std::make_unique<gamekit::TLoadedGame>(Folder.Folder());
    // The link comes before the save data because starting a new game and naming a slot file both
    // ask the linked scenes.
    link_ = std::make_unique<TKivgSceneLinkGuard>(Scenes);
    data_ = std::make_unique<TKivgSaveData>(&Audio);
    data_->Clear();
  }

  ~SaveDataTest() override {
    // Teardown runs against the order of construction, so the save data goes while the scene link
    // and the database still exist. Folder, Audio and Scenes are declared earlier and outlive all
    // three.
    data_.reset();
    link_.reset();
    game_.reset();
  }

  TKivgSaveData& Data() { return *data_; }

  // The new game on map 1 at (10, 7), the way the title starts it.
  void StartGame() { data_->NewGame(); }

  // Saving also refills GameSaveHeader, so a test may call this for that effect alone and drop the
  // bytes.
  std::vector<uint8_t> SaveBytes() {
    TMemoryStream stream;
    data_->SaveToStream(stream);
    return stream.Bytes();
  }

  void LoadBytes(const std::vector<uint8_t>& bytes) {
    // A header read leaves HeaderOnly set, and a load would then stop at the header. Clear follows
    // so that whatever the bytes lack reads as its default instead of as the value set before
    // saving.
    data_->HeaderOnly = false;
    data_->Clear();
    TMemoryStream stream(bytes);
    data_->LoadFromStream(stream);
  }

  // A save file built from chunks given as (id, payload).
  static std::vector<uint8_t> FileOf(
      const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& chunks) {
    TMemoryStream stream;
    WriteVarString(stream, kSaveDataHeader);
    // Each chunk is its id, its payload size and its payload, with no marker after the last one.
    // Chunk 112 with the payload 00 becomes 70 01 00.
    for (const auto& [id, payload] : chunks) {
      WriteVarInt(stream, id);
      WriteVarInt(stream, static_cast<int32_t>(payload.size()));
      stream.WriteBuffer(payload.data(), payload.size());
    }
    return stream.Bytes();
  }

  // The chunks of a save file in file order; the header string is checked.
  static std::vector<std::pair<int32_t, std::vector<uint8_t>>> ChunksOf(
      const std::vector<uint8_t>& bytes) {
    TMemoryStream stream(bytes);
    // EXPECT, because ASSERT can't be used in a function that returns a value. With a wrong header
    // string the chunks are still read.
    EXPECT_EQ(ReadVarString(stream), kSaveDataHeader);
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> chunks;
    // The file has no closing marker, so the end of the stream is what ends the list.
    while (stream.Remaining() > 0) {
      const int32_t id = ReadVarInt(stream);
      std::vector<uint8_t> payload(static_cast<size_t>(ReadVarLength(stream)));
      stream.ReadBuffer(payload.data(), payload.size());
      chunks.emplace_back(id, std::move(payload));
    }
    return chunks;
  }

  // A file that can't be opened gives an empty vector, not an error.
  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteSlot(int32_t slot, const std::vector<uint8_t>& bytes) {
    // The temporary stream truncates an existing slot and closes at the end of this statement, so
    // the bytes can be read back as soon as the helper returns.
    std::ofstream(TKivgSaveData::SlotFileName(slot), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Rewrites map 1's file; its save counter goes up.
  void TouchMapFile() {
    // The map's content stays as it was, so the save counter is the only thing that tells a saved
    // game its map has changed.
    TKivMap map(0);
    const std::string path = Folder.Folder() + MapFileName(1);
    map.LoadFromFile(path);
    map.SaveToFile(path);
  }

  // These are built before the constructor body runs, which already needs the folder, the audio
  // log and the scenes.
  THeadlessBackend Backend;
  TempFolder Folder;
  TAudioLog Audio;
  TSaveScenes Scenes;

 private:
  std::unique_ptr<gamekit::TLoadedGame> game_;
  std::unique_ptr<TKivgSceneLinkGuard> link_;
  std::unique_ptr<TKivgSaveData> data_;
};

TEST_F(SaveDataTest, CreatesEverySingletonAndFreesThemAll) {
  // The globals have unrelated types; casting each to a plain pointer lets one list hold them.
  for (const void* global :
       {static_cast<const void*>(GameSaveData), static_cast<const void*>(GameSaveHeader),
        static_cast<const void*>(GameSystem), static_cast<const void*>(GameScreen),
        static_cast<const void*>(GamePictures), static_cast<const void*>(GameParty),
        static_cast<const void*>(GameBoat), static_cast<const void*>(GameShip),
        static_cast<const void*>(GameAirship), static_cast<const void*>(GameHeroes),
        static_cast<const void*>(GamePartyInfo), static_cast<const void*>(GameTeleports),
        static_cast<const void*>(GameMap), static_cast<const void*>(GamePanorama),
        static_cast<const void*>(GameScripter), static_cast<const void*>(GameCommonEvents),
        static_cast<const void*>(GameEnemies), static_cast<const void*>(GameBattleScripter)})
    EXPECT_NE(global, nullptr);
  EXPECT_EQ(GamePictures->Count(), TKivgPicture::kPictureCount);
  // Both counts come from the fixture: two hero records in the database, and both of them in the
  // start party.
  EXPECT_EQ(GameHeroes->Count(), 2);
  EXPECT_EQ(GamePartyInfo->MemberCount, 2);
  EXPECT_EQ(GameCommonEvents->Count(), DbCommonEvent->Count());
  EXPECT_EQ(GameSaveData, &Data());
}

TEST_F(SaveDataTest, WritesTheHeaderStringAndEveryChunkInOrder) {
  const std::vector<uint8_t> bytes = SaveBytes();
  // ASSERT, since the next line takes a range of twelve bytes that a shorter file wouldn't have.
  ASSERT_GE(bytes.size(), 12u);
  // One length byte, 0B for eleven characters, and then the characters. The twelve bytes are the
  // offset from which the test of cut files counts.
  EXPECT_EQ(ToHex({bytes.begin(), bytes.begin() + 12}), "0B 4B 69 76 53 61 76 65 44 61 74 61");
  std::vector<int32_t> ids;
  for (const auto& [id, payload] : ChunksOf(bytes)) {
    ids.push_back(id);
    if (id == scPanorama) {
      // A panorama with nothing to store is just the field id 0 that ends a record.
      EXPECT_EQ(ToHex(payload), "00");
    }
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                                       112, 113, 114}));
  // Each id is one byte, and chunk 112 reads 70 01 00.
  const std::string hex = ToHex(bytes);
  // 70 is 112 in hex, 01 the payload size and 00 the payload; 71 is the id of chunk 113, which
  // shows that nothing lies between the two.
  EXPECT_NE(hex.find("70 01 00 71"), std::string::npos);
}

// A dump names each value by its field: two fields of one name would print one key twice,
// and a reader of the dump would see only one of them.
template <class... TRecords>
std::vector<std::string> FieldsNamedTwice() {
  std::vector<std::string> twice;
  const auto check = [&twice](const TFieldIndex& table) {
    // The set is new for each table, so two records may share a field name and only a repeat
    // within one record counts. A name used three times is listed twice.
    std::set<std::string> seen;
    for (const TFieldIndex::TName& field : table.Names())
      if (!seen.insert(field.Name).second) twice.push_back(field.Name);
  };
  (check(TRecords::Table()), ...);
  return twice;
}

TEST(SavedRecordsTest, EveryRecordOfASaveNamesEachOfItsFieldsOnce) {
  // Comparing with an empty list, and not just its size, makes a failure print the repeated names.
  EXPECT_EQ((FieldsNamedTwice<TKivgSaveHeader, TKivgSystem, TKivgScreen, TKivgPictureItem,
                              TKivgParty, TKivgShip, TKivgPlayerItem, TKivgPartyInfo,
                              TKivgTeleportItem, TKivgMap, TKivgEventItem, TKivgPanorama,
                              TKivgBaseScripter, TKivgScriptData, TKivgCommonEventItem>()),
            std::vector<std::string>{});
}

TEST(LocalTimeTest, DayCountsFrom1899December30) {
  struct TCase {
    int32_t Year, Month, Day, Hour;
    double Days;
  };
  // 1900-01-01 is two days after day zero, and noon adds a half. Before day zero the count stays
  // continuous: six in the morning of the day before is -1 + 0.25 = -0.75, not -1.25.
  for (const TCase& c : {TCase{1899, 12, 30, 0, 0}, TCase{1900, 1, 1, 0, 2},
                         TCase{2000, 1, 1, 12, 36526.5}, TCase{1899, 12, 29, 6, -0.75}})
    EXPECT_DOUBLE_EQ(DateTimeToDays(c.Year, c.Month, c.Day, c.Hour, 0, 0), c.Days)
        << c.Year << "-" << c.Month << "-" << c.Day;
}

TEST_F(SaveDataTest, HeaderHoldsTheTimeTheLeaderAndTheFacesOfAPartyOfTwo) {
  Backend.Clock().Advance(12 * kMicrosPerHour);
  GameHeroes->Get(1).SetName("Alma");
  // Called for the header it fills in; the bytes aren't needed.
  SaveBytes();
  const TKivgSaveHeader& header = *GameSaveHeader;
  EXPECT_DOUBLE_EQ(header.SaveTime, 36526.5);
  EXPECT_EQ(header.LeaderName, "Alma");
  EXPECT_EQ(header.LeaderLevel, GameHeroes->Get(1).GetLevel());
  EXPECT_EQ(header.LeaderHp, GameHeroes->Get(1).Hp);
  EXPECT_EQ(header.GetFaceName(0), DbPlayer->Get(1).FaceName);
  EXPECT_EQ(header.GetFaceName(1), DbPlayer->Get(2).FaceName);
  EXPECT_EQ(header.GetFaceIndex(1), 5);
  // Places 2 and 3 have no member in a party of two, and -1 and 4 lie on either side of the four
  // places. All of them must answer with blanks.
  for (int32_t i : {2, 3, -1, 4}) {
    EXPECT_EQ(header.GetFaceName(i), "") << i;
    EXPECT_EQ(header.GetFaceIndex(i), 0) << i;
  }
}

TEST_F(SaveDataTest, SlotFilesLieInTheGameFolderOrUnderTheDocumentsWhenItIsReadOnly) {
  EXPECT_EQ(TKivgSaveData::SlotFileName(7), Folder.Folder() + "Save07.ksd");
  EXPECT_EQ(TKivgSaveData::SlotFileName(15), Folder.Folder() + "Save15.ksd");

  TempFolder documents;
  const std::string config = documents.Folder() + "config";
  std::filesystem::create_directories(config);
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const char* oldDocuments = std::getenv("XDG_DOCUMENTS_DIR");
  // The values are copied because setenv may replace the storage getenv points into. Afterwards
  // the old pointers are only compared with null.
  const std::string keptConfig = oldConfig ? oldConfig : "";
  const std::string keptDocuments = oldDocuments ? oldDocuments : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
  Scenes.ReadOnly = true;
  const std::string name = Folder.Path().filename().string();
  const std::string slot = TKivgSaveData::SlotFileName(7);
  EXPECT_EQ(slot, documents.Folder() + name + "/Save07.ksd");
  // Asking for the slot's name is enough to create the folder; nothing has been saved yet.
  EXPECT_TRUE(std::filesystem::is_directory(documents.Folder() + name));
  Data().SaveSlot(7);
  EXPECT_TRUE(std::filesystem::is_regular_file(slot));
  EXPECT_FALSE(std::filesystem::exists(Folder.Folder() + "Save07.ksd"));
  // A variable that was unset must be unset again, since an empty value isn't the same to a
  // program that reads it. The checks above are EXPECT so that a failing one still reaches this
  // point.
  oldConfig ? setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  oldDocuments ? setenv("XDG_DOCUMENTS_DIR", keptDocuments.c_str(), 1)
               : unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(SaveDataTest, RoundTripRestoresEverySingleton) {
  StartGame();
  // From here on nearly every chunk gets a value that differs from its cleared state, so that a
  // chunk lost on the way shows up in the comparison below.
  GameSystem->SetSwitch(3, 1);
  GameSystem->SetVariable(7, -42);
  GameSystem->FrameCount = 1234;
  GameSystem->CountSave(4);
  GameScreen->SetTone(50, 60, 70, 80, 0);
  GameScreen->SetWeather(TKivgScreen::wtRain, 1);
  GamePictures->Get(2).Show(gamekit::art::kWorldMap, 40, 50, 0, 100, 0, 0, 1, 100, 100, 100, 100, 0,
                            0);
  GameParty->SetPosition(1, 4, 5);
  GameBoat->X = 2;
  GameHeroes->Get(2).SetName("Bea");
  GamePartyInfo->GainGold(321);
  GamePartyInfo->GainItem(1, 3);
  GameTeleports->SetDestination(1, 6, 6, false, 0);
  GameMap->SetEncounterRate(17);
  GameMap->Events.ItemAt(0)->X = 8;
  GameScripter->FramesToWait = 9;
  GameCommonEvents->ItemAt(0)->Scripter->FramesToWait = 11;

  const std::vector<uint8_t> saved = SaveBytes();
  LoadBytes(saved);
  EXPECT_EQ(GameSystem->GetVariable(7), -42);
  EXPECT_EQ(GameParty->X, 4);
  EXPECT_EQ(GameMap->Events.ItemAt(0)->X, 8);
  EXPECT_EQ(GameScripter->FramesToWait, 9);
  EXPECT_EQ(GameCommonEvents->ItemAt(0)->Scripter->FramesToWait, 11);
  // Saving again and comparing all bytes also covers the fields that have no check of their own.
  // The clock hasn't moved, so the save time matches as well.
  EXPECT_EQ(ToHex(SaveBytes()), ToHex(saved));
}

TEST_F(SaveDataTest, KivdumpPrintsEachChunkByItsGlobalAndAgreesAfterARoundTrip) {
  StartGame();
  // One hour gives the saved time a fraction, 1/24 of a day, so the dump has to print a real
  // number and not just a whole day.
  Backend.Clock().Advance(kMicrosPerHour);
  GameParty->SetPosition(1, 4, 5);
  GameHeroes->Get(2).SetName("Bea");
  GameMap->Events.ItemAt(0)->X = 8;
  GameScripter->FramesToWait = 9;
  Data().SaveSlot(1);
  // Slot 2 is written from what slot 1 loaded, so equal dumps mean that the load lost nothing the
  // dump shows.
  ASSERT_TRUE(Data().LoadSlot(1));
  Data().SaveSlot(2);
  auto chunks = ChunksOf(ReadFile(TKivgSaveData::SlotFileName(1)));
  // Index 11 is where chunk 111 stood, so the unknown chunk lands between 110 and 111, in the
  // middle of the file.
  chunks.insert(chunks.begin() + 11, {120, {0x01, 0x02, 0x00}});
  WriteSlot(3, FileOf(chunks));

  const TProgramRun first = RunProgram(TESSEL_KIVDUMP, TKivgSaveData::SlotFileName(1), Folder);
  const TProgramRun second = RunProgram(TESSEL_KIVDUMP, TKivgSaveData::SlotFileName(2), Folder);
  const TProgramRun extra = RunProgram(TESSEL_KIVDUMP, TKivgSaveData::SlotFileName(3), Folder);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  // The ordered variant keeps the keys as printed; the plain json type would sort them and hide a
  // wrong chunk order.
  const auto json = nlohmann::ordered_json::parse(first.out);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "Header", "GameSaveHeader", "GameSystem", "GameScreen", "GamePictures", "GameParty",
                "GameBoat", "GameShip", "GameAirship", "GameHeroes", "GamePartyInfo",
                "GameTeleports", "GameMap", "GamePanorama", "GameScripter", "GameCommonEvents"}));
  EXPECT_DOUBLE_EQ(json.at("GameSaveHeader").at("SaveTime").get<double>(), 36526.0 + 1.0 / 24);
  EXPECT_EQ(json.at("GameParty").at("X"), 4);
  EXPECT_EQ(json.at("GameHeroes").at(1).at("OwnName"), "Bea");
  EXPECT_EQ(json.at("GameMap").at("Events").at(0).at("X"), 8);
  EXPECT_EQ(json.at("GameScripter").at("FramesToWait"), 9);
  ASSERT_EQ(extra.status, 0) << extra.err;
  // A chunk the tool has no record for is printed under its number as raw hex bytes.
  EXPECT_EQ(nlohmann::ordered_json::parse(extra.out).at("Chunk120"), "01 02 00");
}

TEST_F(SaveDataTest, LoadedGameShowsTheSavedLeader) {
  StartGame();
  // With hero 1 gone, hero 2 leads. The second refresh below is needed because the character set
  // changes after the first.
  GamePartyInfo->RemoveMember(1);
  GameParty->RefreshGraphic();
  GameHeroes->Get(2).SetCharSet(gamekit::art::kVillagers, 3, false);
  GameParty->RefreshGraphic();
  GameParty->PanScreen(0, 2, 6);
  const int32_t targetY = GameParty->TargetOffsetY;
  const std::vector<uint8_t> saved = SaveBytes();
  LoadBytes(saved);
  EXPECT_EQ(GameParty->SpriteName, gamekit::art::kVillagers);
  EXPECT_EQ(GameParty->SpriteIndex, 3);
  EXPECT_EQ(GameParty->TargetOffsetY, targetY);
}

TEST_F(SaveDataTest, SavedSlotLoadsBackAndAMissingSlotIsFalse) {
  StartGame();
  GameSystem->SetVariable(1, 99);
  Data().SaveSlot(3);
  Data().Clear();
  EXPECT_FALSE(Data().LoadSlot(4));
  // Still 0 from the Clear above: the missing slot brought nothing in.
  EXPECT_EQ(GameSystem->GetVariable(1), 0);
  EXPECT_TRUE(Data().LoadSlot(3));
  EXPECT_FALSE(Data().HeaderOnly);
  EXPECT_EQ(GameSystem->GetVariable(1), 99);
}

TEST_F(SaveDataTest, HeaderReadsOfCutAndDamagedFiles) {
  StartGame();
  Backend.Clock().Advance(kMicrosPerHour);
  const std::vector<uint8_t> whole = SaveBytes();
  const auto chunks = ChunksOf(whole);
  // The 2 is one byte of id and one of size, so this offset holds only while chunk 100 is short
  // enough for a one-byte length.
  const size_t afterHeader = 12 + 2 + chunks[0].second.size();
  struct TCase {
    const char* Name;
    size_t Length;
    bool Read;
    bool Taken;
  };
  // Read is the call's result, Taken whether a header was found. A file that ends right after the
  // string is well formed but holds no header, so it gives true and false. A cut inside chunk 101
  // doesn't matter, because chunk 100 is already complete.
  for (const TCase& c : {TCase{"empty", 0, false, false}, TCase{"in the string", 6, false, false},
                         TCase{"after the string", 12, true, false},
                         TCase{"in chunk 100", afterHeader - 3, false, false},
                         TCase{"after chunk 100", afterHeader, true, true},
                         TCase{"in chunk 101", afterHeader + 5, true, true},
                         TCase{"whole", whole.size(), true, true}}) {
    WriteSlot(1, {whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.Length)});
    // A marker for the running game: reading a header for the slot list must leave everything but
    // the header alone.
    GameSystem->SetVariable(1, 5);
    EXPECT_EQ(Data().ReadSlotHeader(1), c.Read) << c.Name;
    EXPECT_EQ(GameSaveHeader->IsTaken(), c.Taken) << c.Name;
    EXPECT_TRUE(Data().HeaderOnly);
    EXPECT_EQ(GameSystem->GetVariable(1), 5) << c.Name;
  }

  // Fills the header from a good file first, so that the bad one below has something to clear.
  EXPECT_TRUE(Data().ReadSlotHeader(1));
  std::vector<uint8_t> bad = whole;
  // Byte 0 is the length, so this changes the first character and keeps the string readable.
  bad[1] = 'X';
  WriteSlot(2, bad);
  EXPECT_FALSE(Data().ReadSlotHeader(2));
  EXPECT_FALSE(GameSaveHeader->IsTaken());
  EXPECT_FALSE(Data().ReadSlotHeader(9));
}

TEST_F(SaveDataTest, HeaderReadTakesOnlyChunk100WhereverItLies) {
  StartGame();
  Backend.Clock().Advance(kMicrosPerHour);
  GameSystem->SetVariable(1, 77);
  auto chunks = ChunksOf(SaveBytes());
  std::swap(chunks[0], chunks[1]);  // 101 before 100
  WriteSlot(5, FileOf(chunks));
  Data().Clear();
  EXPECT_TRUE(Data().ReadSlotHeader(5));
  EXPECT_TRUE(GameSaveHeader->IsTaken());
  // The 77 is stored in chunk 101, which the read had to step over to reach chunk 100.
  EXPECT_EQ(GameSystem->GetVariable(1), 0);
}

TEST_F(SaveDataTest, FileEndingAfterChunk100LoadsTheHeaderOnly) {
  StartGame();
  Backend.Clock().Advance(kMicrosPerHour);
  GameSystem->SetVariable(1, 77);
  const auto chunks = ChunksOf(SaveBytes());
  LoadBytes(FileOf({chunks[0]}));
  EXPECT_TRUE(GameSaveHeader->IsTaken());
  EXPECT_EQ(GameSystem->GetVariable(1), 0);
  // The party was on map 1 before; 0 shows that it was cleared and that no chunk set it again.
  EXPECT_EQ(GameParty->MapId, 0);
}

TEST_F(SaveDataTest, UnknownChunksAreSkippedByTheirLength) {
  StartGame();
  GameSystem->SetVariable(2, 8);
  const std::vector<uint8_t> saved = SaveBytes();
  auto chunks = ChunksOf(saved);
  chunks.insert(chunks.begin() + 11, {120, {0x01, 0x02, 0x00}});
  // Guards the insertion point: if the chunk order changes, the test stops here instead of testing
  // another place.
  ASSERT_EQ(chunks[12].first, scMap);
  LoadBytes(FileOf(chunks));
  EXPECT_EQ(GameSystem->GetVariable(2), 8);
  // The unknown chunk isn't kept, so a new save equals the file from before it was inserted.
  EXPECT_EQ(ToHex(SaveBytes()), ToHex(saved));
}

TEST_F(SaveDataTest, WrongHeaderStringRaisesAfterClearing) {
  StartGame();
  GameSystem->SetVariable(1, 4);
  std::vector<uint8_t> bytes = SaveBytes();
  bytes[3] = 'x';
  WriteSlot(6, bytes);
  try {
    Data().LoadSlot(6);
    FAIL() << "loaded";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), SNotSaveDataFile);
  }
  // The state is cleared before the header string is checked, so a failed load also ends the game
  // that was running.
  EXPECT_EQ(GameSystem->GetVariable(1), 0);
}

TEST_F(SaveDataTest, ChangedMapFileKeepsThePositionButNotTheEventsOrTheScript) {
  StartGame();
  GameParty->SetPosition(1, 4, 5);
  GameMap->Events.ItemAt(0)->X = 8;
  GameScripter->FramesToWait = 9;
  const std::vector<uint8_t> saved = SaveBytes();
  TouchMapFile();
  LoadBytes(saved);
  EXPECT_EQ(GameParty->X, 4);
  EXPECT_EQ(GameParty->Y, 5);
  // 3 is the event's place in the map file; the moved event at 8 is dropped along with the running
  // script's wait, while the party's own chunk still applies.
  EXPECT_EQ(GameMap->Events.ItemAt(0)->X, 3);
  EXPECT_EQ(GameScripter->FramesToWait, 0);
}

TEST_F(SaveDataTest, CommonEventsLoadOnlyWithTheDatabaseTheyWereSavedWith) {
  for (const bool changed : {false, true}) {
    StartGame();
    GameCommonEvents->ItemAt(0)->Scripter->FramesToWait = 11;
    const std::vector<uint8_t> saved = SaveBytes();
    // The database now has another save count than the one in force when the bytes were made. The
    // common events are then still there, one for each in the database, but with fresh scripters.
    if (changed) ++DbSystem->SaveCount;
    LoadBytes(saved);
    ASSERT_EQ(GameCommonEvents->Count(), DbCommonEvent->Count());
    EXPECT_EQ(GameCommonEvents->ItemAt(0)->Scripter->FramesToWait, changed ? 0 : 11) << changed;
  }
}

TEST_F(SaveDataTest, LastSaveSlotFromAFileIsASlot) {
  // Values outside 1 to 15 move to the nearer end: 0 and -3 become 1, 16 and 999 become 15.
  for (const auto& [stored, loaded] :
       std::vector<std::pair<int32_t, int32_t>>{{7, 7}, {0, 1}, {-3, 1}, {16, 15}, {999, 15}}) {
    StartGame();
    GameSystem->LastSaveSlot = stored;
    LoadBytes(SaveBytes());
    EXPECT_EQ(GameSystem->LastSaveSlot, loaded) << stored;
  }
}

TEST_F(SaveDataTest, NewGameStartsAtTheStartPositionOrRefuses) {
  GameSystem->SetVariable(1, 3);
  StartGame();
  EXPECT_EQ(Scenes.Requested, (std::array<int32_t, 4>{1, 10, 7, 0}));
  EXPECT_EQ(Scenes.Performed, 1);
  EXPECT_EQ(GameParty->MapId, 1);
  EXPECT_EQ(GameSystem->GetVariable(1), 0);

  // Map id 0 means that no start position is set. The new game must raise before it teleports, so
  // Performed stays at 1 below.
  MapTree->StartPosition.PartyMapId = 0;
  try {
    Data().NewGame();
    FAIL() << "started";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SNoStartPosition);
  }
  EXPECT_EQ(Scenes.Performed, 1);
}

TEST_F(SaveDataTest, FailedSaveKeepsTheOldSlotByteForByte) {
  StartGame();
  Data().SaveSlot(2);
  const std::string path = TKivgSaveData::SlotFileName(2);
  const std::vector<uint8_t> old = ReadFile(path);
  GameSystem->SetVariable(1, 1);

  // A file size limit makes every write past a few bytes fail, as a full disk does.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process. Once it is ignored, the write past the limit returns
  // an error that the save can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // Only the soft limit is lowered; an unprivileged process may raise that again, but not the hard
  // one.
  tiny.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &tiny);
  bool raised = false;
  try {
    Data().SaveSlot(2);
  } catch (const EWriteError&) {
    // Only noted here, so that the limit and the handler are back in place before a check can
    // print or leave the test.
    raised = true;
  }
  // The limit goes back before the handler; the other way round, a write in between could kill the
  // process.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(raised);
  EXPECT_EQ(ToHex(ReadFile(path)), ToHex(old));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
    if (entry.path().filename().string().rfind("Save", 0) == 0)
      names.push_back(entry.path().filename().string());
  // The old slot must be the only file whose name begins with Save: a failed save may not leave a
  // partial one beside it.
  EXPECT_EQ(names, std::vector<std::string>{"Save02.ksd"});
}

}  // namespace
}  // namespace tessel::test
