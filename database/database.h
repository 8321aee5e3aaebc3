#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/attribute.h"
#include "database/battle_animation.h"
#include "database/battle_settings.h"
#include "database/battler_animation.h"
#include "database/chipset.h"
#include "database/common_event.h"
#include "database/condition.h"
#include "database/hero.h"
#include "database/item.h"
#include "database/job.h"
#include "database/map_event.h"
#include "database/messages.h"
#include "database/monster.h"
#include "database/move_route.h"
#include "database/skill.h"
#include "database/switch_variable.h"
#include "database/system.h"
#include "database/terrain.h"
#include "database/troop.h"
#include "database/vocabulary.h"
#include "platform/stream.h"

namespace tessel {

// The database file in the game folder and the header string it starts with.
inline constexpr const char* kDataBaseFileName = "Tessel.kdb";
inline constexpr const char* kDataBaseHeader = "KivDataBase";
// The error of a file whose header is not the database header.
inline constexpr const char* SNotDataBaseFile = "The file is not a game database of this system.";

// Ids of the table chunks of the database file. Every other id is skipped.
enum TKivTableId : int32_t {
  tidPlayer = 11,
  tidSkill = 12,
  tidItem = 13,
  tidMonster = 14,
  tidMonGroup = 15,
  tidGround = 16,
  tidAttrib = 17,
  tidStatus = 18,
  tidAnimation = 19,
  tidChipSet = 20,
  tidVocabulary = 21,
  tidSystem = 22,
  tidSwitch = 23,
  tidVariable = 24,
  tidCommonEvent = 25,
  tidBattle = 29,
  tidJob = 30,
  tidAnimation2 = 32,
};

// The eighteen tables: program-wide, owned by the one TKivDataBase, null while none exists.
extern TKivPlayer* DbPlayer;
extern TKivJob* DbJob;
extern TKivSkill* DbSkill;
extern TKivItem* DbItem;
extern TKivMonster* DbMonster;
extern TKivMonGroup* DbMonGroup;
extern TKivGround* DbGround;
extern TKivAttrib* DbAttrib;
extern TKivStatus* DbStatus;
extern TKivAnimation* DbAnimation;
extern TKivChipSet* DbChipSet;
extern TKivVocabulary* DbVocabulary;
extern TKivSystem* DbSystem;
extern TKivSwitch* DbSwitch;
extern TKivVariable* DbVariable;
extern TKivCommonEvent* DbCommonEvent;
extern TKivAnimation2* DbAnimation2;
extern TKivBattle* DbBattle;

// One table chunk of the database file: its id, the name of its global and the table,
// which is either a catalog or a record.
struct TKivTable {
  int32_t Id;
  const char* Name;
  TCatalog* Catalog;
  TCatalogBaseItem* Record;
};

// The game database: creates the eighteen tables, resets them and loads the database
// file into them. Only one exists at a time (a second is an assertion failure);
// `DataBase` points at it.
class TKivDataBase {
 public:
  // Creates the tables (DbPlayer, DbJob, DbSkill, ... DbBattle) and resets them.
  TKivDataBase();
  // Frees the tables, DbPlayer first and DbBattle last, and clears the globals.
  ~TKivDataBase();
  TKivDataBase(const TKivDataBase&) = delete;
  TKivDataBase& operator=(const TKivDataBase&) = delete;

  // Every catalog becomes one reset record with id 1, the record tables are cleared, and
  // the remembered file size and time become 0.
  void Reset();
  // Reads the header and the table chunks up to the end of the stream. A wrong header
  // raises EReadError SNotDataBaseFile; a table that ends early raises "Stream read
  // error". A table whose chunk is absent keeps its state; a table given twice takes the
  // later chunk.
  void LoadFromStream(TStream& stream);
  // Loads a database file; it is reset first unless its size and modification time are
  // those of the file loaded last. Raises EFOpenError when the file cannot be read.
  void LoadFromFile(const std::string& fileName);
  // Loads "Tessel.kdb" from the game folder (its name matched without regard to case).
  void LoadFromGameFolder();

  // The table chunks of the globals, in id order (null tables while no database exists).
  static std::vector<TKivTable> Tables();

  int64_t FileSize = 0;  // size of the file loaded last; 0 after a reset
  int64_t FileTime = 0;  // its modification time (nanoseconds of the file clock)

 private:
  std::unique_ptr<TKivPlayer> player_;
  std::unique_ptr<TKivJob> job_;
  std::unique_ptr<TKivSkill> skill_;
  std::unique_ptr<TKivItem> item_;
  std::unique_ptr<TKivMonster> monster_;
  std::unique_ptr<TKivMonGroup> monGroup_;
  std::unique_ptr<TKivGround> ground_;
  std::unique_ptr<TKivAttrib> attrib_;
  std::unique_ptr<TKivStatus> status_;
  std::unique_ptr<TKivAnimation> animation_;
  std::unique_ptr<TKivChipSet> chipSet_;
  std::unique_ptr<TKivVocabulary> vocabulary_;
  std::unique_ptr<TKivSystem> system_;
  std::unique_ptr<TKivSwitch> switch_;
  std::unique_ptr<TKivVariable> variable_;
  std::unique_ptr<TKivCommonEvent> commonEvent_;
  std::unique_ptr<TKivAnimation2> animation2_;
  std::unique_ptr<TKivBattle> battle_;
};

// The one database, while it exists.
extern TKivDataBase* DataBase;

}  // namespace tessel
