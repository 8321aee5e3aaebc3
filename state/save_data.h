#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace tessel {

class TKivgAudio;
class TKivgSaveHeader;
class TKivgSystem;
class TKivgScreen;
class TKivgPicture;
class TKivgParty;
class TKivgShip;
class TKivgPlayer;
class TKivgPartyInfo;
class TKivgTeleport;
class TKivgMap;
class TKivgPanorama;
class TKivgScripter;
class TKivgCommonEvent;
class TKivgMonster;

// The header string a save file starts with.
inline constexpr const char* kSaveDataHeader = "KivSaveData";
// The reader's error for a file with another header string.
inline constexpr const char* SNotSaveDataFile = "The file is not a save file of this system.";
// A new game of a game whose map tree has no start position for the party.
inline constexpr const char* SNoStartPosition = "You must set a starting party position.";
// Slots 1 to this; each is one file in the save folder.
inline constexpr int32_t kSaveSlotCount = 15;

// The chunk ids of a save file: one per saved runtime-state object, written in this order.
enum TKivgSaveChunk : int32_t {
  scHeader = 100,
  scSystem = 101,
  scScreen = 102,
  scPictures = 103,
  scParty = 104,
  scBoat = 105,
  scShip = 106,
  scAirship = 107,
  scHeroes = 108,
  scPartyInfo = 109,
  scTeleports = 110,
  scMap = 111,
  scPanorama = 112,
  scScripter = 113,
  scCommonEvents = 114,
  scFirstChunk = scHeader,
  scLastChunk = scCommonEvents,
};

// The container of the whole running game. It creates every runtime-state singleton
// (GameSaveHeader, GameSystem, GameScreen, GamePictures, GameParty, the three vehicles,
// GameHeroes, GamePartyInfo, GameTeleports, GameMap, GamePanorama, GameScripter,
// GameCommonEvents, GameEnemies) and frees them in reverse; it clears them for a new
// game, writes and reads the save file of a slot, and starts a new game. Needs the
// database, the map tree and the map unit.
class TKivgSaveData {
 public:
  // Creates the singletons in order; `audio` (not owned) takes the system state's audio
  // calls, nullptr the flat audio interface. Becomes GameSaveData when there is none.
  explicit TKivgSaveData(TKivgAudio* audio = nullptr);
  ~TKivgSaveData();
  TKivgSaveData(const TKivgSaveData&) = delete;
  TKivgSaveData& operator=(const TKivgSaveData&) = delete;

  // Every singleton back to its state before a new game.
  void Clear();
  // The whole save file: the header string, then chunks 100 to 114.
  void SaveToStream(TStream& stream);
  // Reads a save file from its start. A wrong header string raises EReadError
  // SNotSaveDataFile; chunks of other ids are skipped by their length. With HeaderOnly
  // only chunk 100 is read (wherever it lies) and nothing else changes; otherwise every
  // chunk is read in file order and the screen effects are relinked at the end.
  void LoadFromStream(TStream& stream);
  // Builds the file in memory, writes it to a temporary file beside `path` and renames it
  // over `path`. A failure raises EFOpenError or EWriteError and leaves `path` as it was
  // and no temporary file.
  void SaveToFile(const std::string& path);
  // Clear (unless HeaderOnly), then the whole file is read and loaded. A missing file
  // raises EFOpenError; a damaged one the reader's error.
  void LoadFromFile(const std::string& path);

  // The file of slot `slot` (1..kSaveSlotCount): "Save%.2d.ksd" in the save folder, which
  // is made with its parents when missing.
  static std::string SlotFileName(int32_t slot);
  // Writes the running game into the slot's file. Raises as SaveToFile does (or Exception
  // when no save folder can be found), the old slot file kept.
  void SaveSlot(int32_t slot);
  // Loads the slot in full; false when its file (or the save folder) does not exist. Load
  // errors pass on.
  bool LoadSlot(int32_t slot);
  // Reads only the slot's header into GameSaveHeader (cleared first); false when the file
  // does not exist or its header cannot be read (the error is swallowed).
  bool ReadSlotHeader(int32_t slot);
  // Clear, then the party is sent to the map tree's start position through the field
  // scene. Raises Exception SNoStartPosition when the start map is 0.
  void NewGame();

  // True while a slot operation reads the header alone; kept from the last operation.
  bool HeaderOnly = false;

 private:
  // Loads the object of chunk `id` from `stream` (nothing for another id).
  void LoadChunk(int32_t id, TStream& stream);
  // Writes the object of chunk `id`.
  void SaveChunk(int32_t id, TStream& stream);

  // In creation order; destroyed in reverse.
  std::unique_ptr<TKivgSaveHeader> header_;
  std::unique_ptr<TKivgSystem> system_;
  std::unique_ptr<TKivgScreen> screen_;
  std::unique_ptr<TKivgPicture> pictures_;
  std::unique_ptr<TKivgParty> party_;
  std::unique_ptr<TKivgShip> boat_;
  std::unique_ptr<TKivgShip> ship_;
  std::unique_ptr<TKivgShip> airship_;
  std::unique_ptr<TKivgPlayer> heroes_;
  std::unique_ptr<TKivgPartyInfo> partyInfo_;
  std::unique_ptr<TKivgTeleport> teleports_;
  std::unique_ptr<TKivgMap> map_;
  std::unique_ptr<TKivgPanorama> panorama_;
  std::unique_ptr<TKivgScripter> scripter_;
  std::unique_ptr<TKivgCommonEvent> commonEvents_;
  std::unique_ptr<TKivgMonster> enemies_;
  // The battle interpreter joins here, last, when it lands.
};

// The save folder: the game folder when it can be written, else the user's documents
// folder (or the desktop when there is none) followed by the game folder's name; with a
// trailing delimiter. Made with its parents when missing.
std::string SaveFolder();

// The one container, while it exists.
extern TKivgSaveData* GameSaveData;

}  // namespace tessel
