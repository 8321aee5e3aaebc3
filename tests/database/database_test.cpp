/*
 * Checks loading and writing of the whole database and the kivdump program that prints such files
 * as JSON. A file is a header string followed by one chunk per table, and the loader hands a chunk
 * to the table with its id and passes over ids it does not know. The tables are reached through
 * globals that exist while a TKivDataBase lives, so a test creates one before it touches them.
 * Writing changes state as well: it raises the system record's SaveCount, which byte comparisons
 * have to allow for.
 */
#include "database/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "database/map_unit.h"
#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "tests/database/record_roundtrip.h"
#include "tools/gamekit/database_writer.h"

namespace tessel {
namespace {

using test::Hex;

// The header as it starts every database file: byte string "KivDataBase".
const std::string kHeader = "0B 4B 69 76 44 61 74 61 42 61 73 65";

// Loads into the tables as they stand: unlike LoadFromFile with a new file, a stream load leaves
// tables without a chunk unchanged.
void LoadDataBaseHex(TKivDataBase& db, const std::string& hex) {
  TMemoryStream s(Hex(hex));
  db.LoadFromStream(s);
}

// Needs a living database, and two calls in a row give different bytes unless SaveCount is set
// back in between.
std::vector<uint8_t> WrittenDataBase() {
  TMemoryStream s;
  gamekit::WriteDataBase(s);
  return s.Bytes();
}

// Returns the message so that a table of cases can compare it with one EXPECT_EQ. An exception not
// derived from Exception passes through and fails the test.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "no error";
}

// Makes every table differ from its reset state.
void Scramble() {
  // Catalog is null for tables that hold a single record; those are changed by hand below.
  for (const TKivTable& t : TKivDataBase::Tables()) {
    if (t.Catalog != nullptr) t.Catalog->ResetCount(3);
  }
  DbVocabulary->QuitYes = "Yes";
  DbSystem->TitlePicture = "Title1";
  DbSystem->StartPartyCount = 4;
  DbBattle->Clear();
}

TEST(DataBase, HeaderOnlyFileLoadsOneResetRecordInEveryTable) {
  TKivDataBase db;
  // Taken before Scramble, while the new database still has its reset state, to serve as the
  // reference for the comparison at the end.
  const std::vector<uint8_t> reset = WrittenDataBase();
  Scramble();
  test::TempFolder folder;
  db.LoadFromFile(folder.Write("Tessel.kdb", Hex(kHeader)).string());
  for (const TKivTable& t : TKivDataBase::Tables()) {
    if (t.Catalog == nullptr) continue;
    ASSERT_EQ(t.Catalog->Count(), 1) << t.Name;
    EXPECT_EQ(t.Catalog->ItemAt(0)->Id, 1) << t.Name;
  }
  EXPECT_EQ(DbVocabulary->QuitYes, "");
  EXPECT_EQ(DbSystem->TitlePicture, "");
  EXPECT_EQ(DbSystem->GetStartMember(0), 1);
  // The counter is raised before it is stored, so both saves must start from 0 to store the same
  // 1.
  DbSystem->SaveCount = 0;
  EXPECT_EQ(WrittenDataBase(), reset);
}

TEST(DataBase, ResetTablesAreWrittenAndReloadedByteExact) {
  TKivDataBase db;
  const std::vector<uint8_t> first = WrittenDataBase();
  Scramble();
  TMemoryStream s(first);
  db.LoadFromStream(s);
  // Saving the system record raises its counter; everything else comes back unchanged.
  EXPECT_EQ(DbSystem->SaveCount, 1);
  DbSystem->SaveCount = 0;
  EXPECT_EQ(WrittenDataBase(), first);
  // Each table's chunk appears once, in id order.
  TMemoryStream chunks(first);
  ReadVarString(chunks);
  for (const TKivTable& t : TKivDataBase::Tables()) {
    EXPECT_EQ(ReadVarInt(chunks), t.Id);
    chunks.Seek(ReadVarInt(chunks), TSeekOrigin::Current);
  }
  EXPECT_EQ(chunks.Position(), chunks.Size());
}

TEST(DataBase, BadHeadersAndTruncationRaiseReadErrors) {
  TKivDataBase db;
  // Id 0 does not end the file; the loader goes on to read a length and runs out of bytes. In the
  // last case the switch chunk promises two records and the bytes stop after the first.
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"", SStreamReadError},
      {kHeader + " 00", SStreamReadError},  // id 0, then no length
      {"0A 4B 69 76 4D 61 70 54 72 65 65", SNotDataBaseFile},
      {"0B 6B 69 76 64 61 74 61 62 61 73 65", SNotDataBaseFile},
      {"00", SNotDataBaseFile},
      {"8F FF FF FF 7F 4B", SStreamReadError},          // a header length past the end
      {kHeader + " 17 05 02 01 00", SStreamReadError},  // a switch table cut short
  };
  for (const auto& c : cases) {
    std::string error;
    // Catching EReadError and not its base makes an error of another class fail the test even if
    // its message matches.
    try {
      LoadDataBaseHex(db, c.bytes);
      error = "no error";
    } catch (const EReadError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.message) << c.bytes;
  }
  // The catalog that failed is left empty rather than half read.
  EXPECT_EQ(DbSwitch->Count(), 0);
}

TEST(DataBase, SkipsOtherTableIdsAndTheLaterCopyOfATableWins) {
  TKivDataBase db;
  DbVariable->ResetCount(5);
  // chunk 26, chunk 31, switches 1..3, an id above the table range, switch 2 alone
  LoadDataBaseHex(db, kHeader + " 1A 03 AA BB CC  1F 01 00  17 07 03 01 00 02 00 03 00 " +
                          " 87 68 02 01 02  17 06 01 02 01 01 41 00");
  ASSERT_EQ(DbSwitch->Count(), 1);
  EXPECT_EQ(DbSwitch->Get(2).Name, "A");
  // An absent table keeps what it held.
  EXPECT_EQ(DbVariable->Count(), 5);
}

TEST(DataBase, ATableReadsOnlyItsOwnChunk) {
  TKivDataBase db;
  // A system record whose chunk says 4 bytes though its record ends after 2: the next
  // chunk starts where the length says.
  LoadDataBaseHex(db, kHeader + " 16 04 00 FF FF FF  17 04 01 01 00 00");
  EXPECT_EQ(DbSwitch->Count(), 1);
  EXPECT_EQ(DbSystem->GetStartMember(0), 1);
}

TEST(DataBase, TypedLookupsRaiseTheirTablesMessages) {
  TKivDataBase db;
  DbCommonEvent->ResetCount(3);
  EXPECT_EQ(DbItem->Find(2), nullptr);
  // GetAt counts from 0 while Get takes the record id, so position 2 holds id 3 and Count() is the
  // first position outside the catalog.
  EXPECT_EQ(DbCommonEvent->GetAt(2).Id, 3);
  const struct {
    std::function<void()> lookup;
    const char* message;
  } cases[] = {
      {[] { DbItem->Get(2); }, SItemMissing},
      {[] { DbCommonEvent->GetAt(DbCommonEvent->Count()); }, SCommonEventMissing},
      {[] { DbPlayer->Get(0); }, SHeroMissing},
      {[] { DbMonGroup->Get(9); }, SMonGroupMissing},
      {[] { DbSwitch->Get(2); }, SSwitchMissing},
      {[] { DbVariable->Get(2); }, SVariableMissing},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.lookup), c.message);
}

TEST(DataBase, LoadFromFileResetsOnlyForADifferentFile) {
  TKivDataBase db;
  test::TempFolder folder;
  const auto path = folder.Write("Tessel.kdb", Hex(kHeader + " 17 03 01 01 00")).string();
  db.LoadFromFile(path);
  // The header takes 12 bytes, its length byte and 11 letters, and the switch chunk takes 5.
  EXPECT_EQ(db.FileSize, 17);
  DbVariable->ResetCount(5);
  db.LoadFromFile(path);  // same size and time: tables the file lacks keep their state
  EXPECT_EQ(DbVariable->Count(), 5);
  // This content is 20 bytes long, so the file counts as different by its size even if both writes
  // get the same time stamp.
  folder.Write("Tessel.kdb", Hex(kHeader + " 17 06 01 01 01 01 42 00"));
  db.LoadFromFile(path);
  EXPECT_EQ(DbVariable->Count(), 1);
  EXPECT_EQ(DbSwitch->Get(1).Name, "B");
}

TEST(DataBase, AFailedFileLoadIsNotTakenForTheFileNextTime) {
  TKivDataBase db;
  test::TempFolder folder;
  // The chunk announces 4 bytes and 3 follow. Size and time must stay 0 after the error, or the
  // next load of this file would skip the reset and build on half-loaded tables.
  const auto path = folder.Write("Tessel.kdb", Hex(kHeader + " 18 04 01 01 01")).string();
  EXPECT_THROW(db.LoadFromFile(path), EReadError);
  EXPECT_EQ(db.FileSize, 0);
  EXPECT_EQ(db.FileTime, 0);
}

TEST(DataBase, LoadsFromTheGameFolderWhateverTheNamesCase) {
  TKivDataBase db;
  test::TempFolder folder;
  // GameFolder is shared by the whole program, so the old value is put back for the tests that run
  // later.
  const std::string saved = GameFolder;
  GameFolder = folder.Folder();
  EXPECT_THROW(db.LoadFromGameFolder(), EFOpenError);
  folder.Write("TESSEL.KDB", Hex(kHeader + " 17 06 01 01 01 01 43 00"));
  db.LoadFromGameFolder();
  GameFolder = saved;
  EXPECT_EQ(DbSwitch->Get(1).Name, "C");
}

TEST(DataBase, GlobalsLiveAsLongAsTheOneDatabase) {
  {
    TKivDataBase db;
    EXPECT_EQ(DataBase, &db);
    for (const TKivTable& t : TKivDataBase::Tables())
      EXPECT_TRUE(t.Catalog != nullptr || t.Record != nullptr) << t.Name;
    // The failed second construction must leave the globals pointing at the first database, which
    // the next check confirms.
    EXPECT_THROW(TKivDataBase second, EAssertionFailed);
    EXPECT_EQ(DataBase, &db);
  }
  EXPECT_EQ(DataBase, nullptr);
  for (const TKivTable& t : TKivDataBase::Tables())
    EXPECT_TRUE(t.Catalog == nullptr && t.Record == nullptr) << t.Name;
}

// Runs kivdump on `file`.
test::TProgramRun RunKivdump(const test::TempFolder& folder, const std::string& file) {
  return test::RunProgram(TESSEL_KIVDUMP, file, folder);
}

TEST(Kivdump, PrintsTheValuesWrittenThroughTheRecordClasses) {
  test::TempFolder folder;
  const std::string path = folder.Folder() + "Tessel.kdb";
  {
    // The inner scope ends the database before kivdump runs, so the output can come from the file
    // alone.
    TKivDataBase db;
    DbSwitch->ResetCount(2);
    DbSwitch->Get(2).Name = "\x83\x5C\x83\x41 door";  // Shift-JIS bytes
    DbSystem->TitleMusic.FileName = "Title\\1";
    DbSystem->TitleMusic.Tempo = 120;
    DbSystem->BattleEndShowTransition = 7;
    DbSystem->MenuCommandCount = 2;
    DbSystem->MenuCommands = {1, 0, 8, 0};
    TKivCommonEventItem& ce = DbCommonEvent->Get(1);
    ce.Name = "Clock";
    // Goes in front of the end line that a reset script already has, which is why the dump shows
    // two script lines.
    ce.Script.Lines.insert(ce.Script.Lines.begin(),
                           {.Code = 10110, .Indent = 0, .Text = "Tick", .Params = {-1, 3}});
    TKivMonGroupItem& troop = DbMonGroup->Get(1);
    troop.Members.FindOrAdd(1)->MonsterId = 4;
    gamekit::WriteDataBaseFile(path);
  }
  const test::TProgramRun run = RunKivdump(folder, path);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["Header"], "KivDataBase");
  EXPECT_EQ(json["DbSwitch"][1]["Id"], 2);
  // Bytes above 7F are printed as a backslash, x and two hex digits, and a backslash is doubled.
  // Bytes 83 5C 83 41 therefore become \x83, two backslashes, \x83 and A.
  EXPECT_EQ(json["DbSwitch"][1]["Name"], "\\x83\\\\\\x83A door");
  EXPECT_EQ(json["DbSystem"]["TitleMusic"]["FileName"], "Title\\\\1");
  EXPECT_EQ(json["DbSystem"]["TitleMusic"]["Tempo"], 120);
  EXPECT_EQ(json["DbSystem"]["BattleEndShowTransition"], 7);
  EXPECT_EQ(json["DbSystem"]["MenuCommands"], "01 00 08 00");
  EXPECT_EQ(json["DbSystem"]["SaveCount"], 1);
  EXPECT_EQ(json["DbCommonEvent"][0]["Name"], "Clock");
  EXPECT_EQ(json["DbCommonEvent"][0]["Script"][0]["Code"], 10110);
  EXPECT_EQ(json["DbCommonEvent"][0]["Script"][0]["Text"], "Tick");
  EXPECT_EQ(json["DbCommonEvent"][0]["Script"][0]["Params"], nlohmann::json::array({-1, 3}));
  EXPECT_EQ(json["DbCommonEvent"][0]["Script"].size(), 2u);
  EXPECT_EQ(json["DbMonGroup"][0]["Members"][0]["MonsterId"], 4);
  EXPECT_EQ(json["DbMonGroup"][0]["EventPages"][0]["Trigger"]["Flags"], "00 00");
}

TEST(Kivdump, PrintsFieldsASaveLeavesOutAtTheirResetValues) {
  test::TempFolder folder;
  const std::string path = folder.Folder() + "Tessel.kdb";
  {
    TKivDataBase db;  // one tileset, its tables at their reset values
    gamekit::WriteDataBaseFile(path);
  }
  const test::TProgramRun run = RunKivdump(folder, path);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto tileset = nlohmann::json::parse(run.out)["DbChipSet"][0];
  ASSERT_TRUE(tileset.contains("Terrain")) << tileset.dump();
  // Terrain entries are two bytes, low byte first, so 01 00 is terrain 1; the flag tables have one
  // byte per chip.
  EXPECT_EQ(tileset["Terrain"].get<std::string>().substr(0, 11), "01 00 01 00");
  EXPECT_EQ(tileset["LowerFlags"].get<std::string>().substr(0, 5), "0F 0F");
  EXPECT_EQ(tileset["UpperFlags"].get<std::string>().substr(0, 5), "1F 0F");
}

TEST(Kivdump, PrintsMapLayersAtTheSizeTheyWereLoadedWith) {
  // A 30 x 20 map with a lower layer and no upper-layer chunk: the upper layer stays the
  // reset 20 x 15 one.
  TMemoryStream s;
  WriteVarString(s, kMapUnitHeader);
  for (const auto& [id, value] : {std::pair{2, 30}, std::pair{3, 20}}) {
    WriteVarInt(s, id);
    WriteVarInt(s, value, true);
  }
  WriteVarInt(s, 0x47);
  WriteVarInt(s, 30 * 20 * 2);
  for (int i = 0; i < 30 * 20; ++i) {
    // The remainder by 200 keeps a tile id within its low byte. Cell 30 is the first of row 1, so
    // the dump must show 30 at row 1, column 0.
    s.WriteByte(static_cast<uint8_t>(i % 200));
    s.WriteByte(0);
  }
  WriteVarInt(s, 0);
  test::TempFolder folder;
  const test::TProgramRun run = RunKivdump(folder, folder.Write("Map0001.kmu", s.Bytes()).string());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto map = nlohmann::json::parse(run.out)["Map"];
  EXPECT_EQ(map["Width"], 30);
  ASSERT_EQ(map["LowerLayer"].size(), 20u);
  EXPECT_EQ(map["LowerLayer"][0].size(), 30u);
  EXPECT_EQ(map["LowerLayer"][1][0], 30);
  // Taking 30 x 20 from the map header here would misread a layer that has 20 x 15 cells, so its
  // own size has to be used.
  ASSERT_EQ(map["UpperLayer"].size(), 15u);
  EXPECT_EQ(map["UpperLayer"][0].size(), 20u);
  EXPECT_EQ(map["UpperLayer"][14][19], 10000);
  EXPECT_EQ(map["GeneratorTiles"].size(), 18u);
}

TEST(Kivdump, DamagedOrUnknownFilesPrintTheErrorAndExitTwo) {
  test::TempFolder folder;
  const struct {
    const char* name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"cut.kdb", kHeader + " 00", SStreamReadError},
      {"other.bin", "04 4A 55 4E 4B 00", "known kind"},
      {"empty.bin", "", SStreamReadError},
  };
  for (const auto& c : cases) {
    const test::TProgramRun run = RunKivdump(folder, folder.Write(c.name, Hex(c.bytes)).string());
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.name << ": " << run.err;
    // Nothing may reach standard output on failure, so a caller never receives half a JSON
    // document.
    EXPECT_EQ(run.out, "") << c.name;
  }
}

}  // namespace
}  // namespace tessel
