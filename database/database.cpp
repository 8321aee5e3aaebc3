/*
 * Owns the tables of the game database and fills them from a chunked file. The constructor builds
 * the tables, publishes them through program-wide pointers and resets them; the destructor undoes
 * this. LoadFromFile decides whether a reset is needed, copies the file into memory and passes it
 * to LoadFromStream, which matches chunks by id to the list from Tables. FileSize and FileTime
 * carry the identity of the last file from one load to the next.
 */
#include "database/database.h"

#include <filesystem>
#include <system_error>

#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "platform/file_lookup.h"

namespace tessel {

TKivPlayer* DbPlayer = nullptr;
TKivJob* DbJob = nullptr;
TKivSkill* DbSkill = nullptr;
TKivItem* DbItem = nullptr;
TKivMonster* DbMonster = nullptr;
TKivMonGroup* DbMonGroup = nullptr;
TKivGround* DbGround = nullptr;
TKivAttrib* DbAttrib = nullptr;
TKivStatus* DbStatus = nullptr;
TKivAnimation* DbAnimation = nullptr;
TKivChipSet* DbChipSet = nullptr;
TKivVocabulary* DbVocabulary = nullptr;
TKivSystem* DbSystem = nullptr;
TKivSwitch* DbSwitch = nullptr;
TKivVariable* DbVariable = nullptr;
TKivCommonEvent* DbCommonEvent = nullptr;
TKivAnimation2* DbAnimation2 = nullptr;
TKivBattle* DbBattle = nullptr;

TKivDataBase* DataBase = nullptr;

namespace {

// Makes a table, keeps it in `owner` and publishes it in `global`.
template <class T>
void CreateTable(std::unique_ptr<T>& owner, T*& global) {
  owner = std::make_unique<T>();
  global = owner.get();
}

template <class T>
void FreeTable(std::unique_ptr<T>& owner, T*& global) {
  // Cleared before the table is destroyed, so code that runs during the destruction sees null and
  // not a half-destroyed table.
  global = nullptr;
  owner.reset();
}

}  // namespace

TKivDataBase::TKivDataBase() {
  // Checked before the tables are made, because a second database would redirect the globals that
  // the first one published.
  Assert(DataBase == nullptr, "KivDataBase", __LINE__);  // one database at a time
  CreateTable(player_, DbPlayer);
  CreateTable(job_, DbJob);
  CreateTable(skill_, DbSkill);
  CreateTable(item_, DbItem);
  CreateTable(monster_, DbMonster);
  CreateTable(monGroup_, DbMonGroup);
  CreateTable(ground_, DbGround);
  CreateTable(attrib_, DbAttrib);
  CreateTable(status_, DbStatus);
  CreateTable(animation_, DbAnimation);
  CreateTable(chipSet_, DbChipSet);
  CreateTable(vocabulary_, DbVocabulary);
  CreateTable(system_, DbSystem);
  CreateTable(switch_, DbSwitch);
  CreateTable(variable_, DbVariable);
  CreateTable(commonEvent_, DbCommonEvent);
  CreateTable(animation2_, DbAnimation2);
  CreateTable(battle_, DbBattle);
  DataBase = this;
  Reset();
}

TKivDataBase::~TKivDataBase() {
  // Freed by hand, since destroying the members alone would run in reverse order of declaration
  // and leave the globals dangling.
  FreeTable(player_, DbPlayer);
  FreeTable(skill_, DbSkill);
  FreeTable(item_, DbItem);
  FreeTable(monster_, DbMonster);
  FreeTable(monGroup_, DbMonGroup);
  FreeTable(ground_, DbGround);
  FreeTable(attrib_, DbAttrib);
  FreeTable(status_, DbStatus);
  FreeTable(animation_, DbAnimation);
  FreeTable(chipSet_, DbChipSet);
  FreeTable(vocabulary_, DbVocabulary);
  FreeTable(system_, DbSystem);
  FreeTable(switch_, DbSwitch);
  FreeTable(variable_, DbVariable);
  FreeTable(commonEvent_, DbCommonEvent);
  FreeTable(job_, DbJob);
  FreeTable(animation2_, DbAnimation2);
  FreeTable(battle_, DbBattle);
  if (DataBase == this) DataBase = nullptr;
}

void TKivDataBase::Reset() {
  player_->ResetCount(1);
  job_->ResetCount(1);
  skill_->ResetCount(1);
  item_->ResetCount(1);
  monster_->ResetCount(1);
  monGroup_->ResetCount(1);
  ground_->ResetCount(1);
  attrib_->ResetCount(1);
  status_->ResetCount(1);
  animation_->ResetCount(1);
  chipSet_->ResetCount(1);
  // Vocabulary, system and battle settings are single records, so they are cleared and have no
  // count to reset.
  vocabulary_->Clear();
  system_->Clear();
  switch_->ResetCount(1);
  variable_->ResetCount(1);
  commonEvent_->ResetCount(1);
  animation2_->ResetCount(1);
  battle_->Clear();
  FileSize = 0;
  FileTime = 0;
}

std::vector<TKivTable> TKivDataBase::Tables() {
  // Copies the globals as they are now, so the list must not be used after the database is gone.
  // Each row fills one of the two pointers, and the loader goes by which is not null.
  return {
      {tidPlayer, "DbPlayer", DbPlayer, nullptr},
      {tidSkill, "DbSkill", DbSkill, nullptr},
      {tidItem, "DbItem", DbItem, nullptr},
      {tidMonster, "DbMonster", DbMonster, nullptr},
      {tidMonGroup, "DbMonGroup", DbMonGroup, nullptr},
      {tidGround, "DbGround", DbGround, nullptr},
      {tidAttrib, "DbAttrib", DbAttrib, nullptr},
      {tidStatus, "DbStatus", DbStatus, nullptr},
      {tidAnimation, "DbAnimation", DbAnimation, nullptr},
      {tidChipSet, "DbChipSet", DbChipSet, nullptr},
      {tidVocabulary, "DbVocabulary", nullptr, DbVocabulary},
      {tidSystem, "DbSystem", nullptr, DbSystem},
      {tidSwitch, "DbSwitch", DbSwitch, nullptr},
      {tidVariable, "DbVariable", DbVariable, nullptr},
      {tidCommonEvent, "DbCommonEvent", DbCommonEvent, nullptr},
      {tidBattle, "DbBattle", nullptr, DbBattle},
      {tidJob, "DbJob", DbJob, nullptr},
      {tidAnimation2, "DbAnimation2", DbAnimation2, nullptr},
  };
}

void TKivDataBase::LoadFromStream(TStream& stream) {
  TLoadScope scope(stream);
  // Tested before a table is read, so a wrong header leaves the tables as they were.
  if (ReadVarString(stream) != kDataBaseHeader) throw EReadError(SNotDataBaseFile);
  const std::vector<TKivTable> tables = Tables();
  while (stream.Position() < stream.Size()) {
    const int32_t id = ReadVarInt(stream);
    const int32_t length = ReadVarInt(stream);
    // Taken after id and length, so it marks the first byte of the content. With start 100 and
    // length 40 the next chunk is read at 140, whatever the table consumed; an unknown id is
    // skipped the same way.
    const int64_t start = stream.Position();
    for (const TKivTable& table : tables) {
      if (table.Id != id) continue;
      if (table.Catalog != nullptr)
        table.Catalog->LoadFromStream(stream);
      else
        table.Record->LoadFromStream(stream);
      break;
    }
    // The length is unsigned on disk; read as 32 bits it may look negative.
    stream.SetPosition(start + static_cast<uint32_t>(length));
  }
}

void TKivDataBase::LoadFromFile(const std::string& fileName) {
  // Opened before the reset: a file that cannot be opened raises here and the tables stay
  // unchanged.
  TFileStream file(fileName, TFileMode::OpenRead);
  const int64_t size = file.Size();
  std::error_code failed;
  const auto stamp = std::filesystem::last_write_time(fileName, failed);
  const int64_t time = failed ? 0 : static_cast<int64_t>(stamp.time_since_epoch().count());
  // An unchanged file is read over the tables without a reset, so a table whose chunk is absent
  // keeps its present content. Reset zeroes both marks, hence they are set after it.
  if (size != FileSize || time != FileTime) {
    Reset();
    FileSize = size;
    FileTime = time;
  }
  TMemoryStream memory;
  memory.LoadFromStream(file);
  memory.SetPosition(0);
  try {
    LoadFromStream(memory);
  } catch (...) {
    // A failed load leaves tables half read: the next load of the same file must not take
    // them for the file's content.
    FileSize = 0;
    FileTime = 0;
    throw;
  }
}

void TKivDataBase::LoadFromGameFolder() {
  LoadFromFile(GameDataFile(kDataBaseFileName));
}

}  // namespace tessel
