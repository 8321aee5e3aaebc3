#include "state/save_data.h"

#include <cstdio>
#include <filesystem>

#include "database/map_tree.h"
#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "platform/atomic_file.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/rounding.h"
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
#include "state/script/common_event.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "state/teleport.h"

namespace tessel {

TKivgSaveData* GameSaveData = nullptr;

namespace {

constexpr const char* kSlotFileFormat = "Save%.2d.ksd";
// The new game keeps the party's facing.
constexpr int32_t kKeepFacing = 0;

// The last path component of the game folder, without its trailing delimiter.
std::string GameFolderName() {
  std::string folder = GameFolder;
  while (!folder.empty() && folder.back() == PathDelimiter) folder.pop_back();
  return folder.substr(folder.rfind(PathDelimiter) + 1);
}

std::string UserDocumentsFolder() {
  try {
    return SpecialFolder(CSIDL_PERSONAL);
  } catch (const Exception&) {
    return SpecialFolder(CSIDL_DESKTOP);
  }
}

// The file of `slot` when it exists. A save folder that cannot be found holds no slot.
bool ExistingSlotFile(int32_t slot, std::string& path) {
  try {
    path = TKivgSaveData::SlotFileName(slot);
  } catch (const Exception&) {
    return false;
  }
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// Points `global` at `object`, unless another object holds it, for as long as the
// container owns it.
template <class T>
void Adopt(T*& global, const std::unique_ptr<T>& object) {
  if (!global) global = object.get();
}

template <class T>
void Release(T*& global, std::unique_ptr<T>& object) {
  if (global == object.get()) global = nullptr;
  object.reset();
}

}  // namespace

std::string SaveFolder() {
  std::string folder = GameFolder;
  if (Scenes().ExeReadOnly())
    folder = IncludeTrailingDelimiter(UserDocumentsFolder() + GameFolderName());
  // A folder that cannot be made shows later as a slot file that cannot be written.
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  return folder;
}

TKivgSaveData::TKivgSaveData(TKivgAudio* audio)
    : header_(std::make_unique<TKivgSaveHeader>()),
      system_(std::make_unique<TKivgSystem>(audio)),
      screen_(std::make_unique<TKivgScreen>()),
      pictures_(std::make_unique<TKivgPicture>()),
      party_(std::make_unique<TKivgParty>()),
      boat_(std::make_unique<TKivgShip>(vkBoat)),
      ship_(std::make_unique<TKivgShip>(vkShip)),
      airship_(std::make_unique<TKivgShip>(vkAirship)),
      heroes_(std::make_unique<TKivgPlayer>()),
      partyInfo_(std::make_unique<TKivgPartyInfo>()),
      teleports_(std::make_unique<TKivgTeleport>()),
      map_(std::make_unique<TKivgMap>()),
      panorama_(std::make_unique<TKivgPanorama>()),
      scripter_(std::make_unique<TKivgScripter>()),
      commonEvents_(std::make_unique<TKivgCommonEvent>()),
      enemies_(std::make_unique<TKivgMonster>()) {
  Adopt(GameSaveHeader, header_);
  Adopt(GameSystem, system_);
  Adopt(GameScreen, screen_);
  Adopt(GamePictures, pictures_);
  Adopt(GameParty, party_);
  Adopt(GameBoat, boat_);
  Adopt(GameShip, ship_);
  Adopt(GameAirship, airship_);
  Adopt(GameHeroes, heroes_);
  Adopt(GamePartyInfo, partyInfo_);
  Adopt(GameTeleports, teleports_);
  Adopt(GameMap, map_);
  Adopt(GamePanorama, panorama_);
  Adopt(GameScripter, scripter_);
  Adopt(GameCommonEvents, commonEvents_);
  Adopt(GameEnemies, enemies_);
  // The battle interpreter is made here, last, when it lands.
  if (!GameSaveData) GameSaveData = this;
}

TKivgSaveData::~TKivgSaveData() {
  if (GameSaveData == this) GameSaveData = nullptr;
  // Later objects may reach earlier ones while they go, never the other way round. The
  // battle interpreter, when it lands, goes first.
  Release(GameEnemies, enemies_);
  Release(GameCommonEvents, commonEvents_);
  Release(GameScripter, scripter_);
  Release(GamePanorama, panorama_);
  Release(GameMap, map_);
  Release(GameTeleports, teleports_);
  Release(GamePartyInfo, partyInfo_);
  Release(GameHeroes, heroes_);
  Release(GameAirship, airship_);
  Release(GameShip, ship_);
  Release(GameBoat, boat_);
  Release(GameParty, party_);
  Release(GamePictures, pictures_);
  Release(GameScreen, screen_);
  Release(GameSystem, system_);
  Release(GameSaveHeader, header_);
}

void TKivgSaveData::Clear() {
  header_->Clear();
  system_->Clear();
  screen_->Clear();
  // Pictures keep showing until a map change or a command erases them.
  pictures_->EnsurePictures();
  party_->Clear();
  boat_->Clear();
  ship_->Clear();
  airship_->Clear();
  heroes_->Reset();
  partyInfo_->Clear();
  teleports_->Reset();
  map_->Clear();
  panorama_->Clear();
  scripter_->Clear();
  commonEvents_->ResetItems();
  enemies_->Clear();
  // The battle interpreter is cleared here, last, when it lands.
}

void TKivgSaveData::SaveChunk(int32_t id, TStream& stream) {
  switch (id) {
    case scHeader:
      return header_->SaveToStream(stream);
    case scSystem:
      return system_->SaveToStream(stream);
    case scScreen:
      return screen_->SaveToStream(stream);
    case scPictures:
      return pictures_->SaveToStream(stream);
    case scParty:
      return party_->SaveToStream(stream);
    case scBoat:
      return boat_->SaveToStream(stream);
    case scShip:
      return ship_->SaveToStream(stream);
    case scAirship:
      return airship_->SaveToStream(stream);
    case scHeroes:
      return heroes_->SaveToStream(stream);
    case scPartyInfo:
      return partyInfo_->SaveToStream(stream);
    case scTeleports:
      return teleports_->SaveToStream(stream);
    case scMap:
      return map_->SaveToStream(stream);
    case scPanorama:
      return panorama_->SaveToStream(stream);
    case scScripter:
      return scripter_->SaveToStream(stream);
    case scCommonEvents:
      return commonEvents_->SaveToStream(stream);
  }
}

void TKivgSaveData::LoadChunk(int32_t id, TStream& stream) {
  switch (id) {
    case scHeader:
      return header_->LoadFromStream(stream);
    case scSystem:
      system_->LoadFromStream(stream);
      // The save scene starts on this slot; a damaged file must not point it elsewhere.
      system_->LastSaveSlot = ClampInt(system_->LastSaveSlot, 1, kSaveSlotCount);
      return;
    case scScreen:
      return screen_->LoadFromStream(stream);
    case scPictures:
      pictures_->LoadFromStream(stream);
      screen_->SetWeatherPalette();
      return;
    // The party enters its saved map: the map's chunks that follow read on top of it, and
    // they compare the party's stamps with the map file and database it loaded.
    case scParty:
      return party_->LoadFromStream(stream);
    case scBoat:
      return boat_->LoadFromStream(stream);
    case scShip:
      return ship_->LoadFromStream(stream);
    case scAirship:
      return airship_->LoadFromStream(stream);
    case scHeroes:
      return heroes_->LoadFromStream(stream);
    case scPartyInfo:
      return partyInfo_->LoadFromStream(stream);
    case scTeleports:
      return teleports_->LoadFromStream(stream);
    case scMap:
      return map_->LoadFromStream(stream);
    case scPanorama:
      return panorama_->LoadFromStream(stream);
    case scScripter:
      return scripter_->LoadFromStream(stream);
    case scCommonEvents:
      return commonEvents_->LoadFromStream(stream);
  }
}

void TKivgSaveData::SaveToStream(TStream& stream) {
  WriteVarString(stream, kSaveDataHeader);
  for (int32_t id = scFirstChunk; id <= scLastChunk; ++id) {
    TMemoryStream scratch;
    SaveChunk(id, scratch);
    WriteVarInt(stream, id);
    WriteVarInt(stream, static_cast<int32_t>(scratch.Size()));
    stream.WriteBuffer(scratch.Data(), static_cast<size_t>(scratch.Size()));
  }
}

void TKivgSaveData::LoadFromStream(TStream& stream) {
  if (ReadVarString(stream) != kSaveDataHeader) throw EReadError(SNotSaveDataFile);
  while (stream.Position() < stream.Size()) {
    const int32_t id = ReadVarInt(stream);
    const int32_t length = ReadVarInt(stream);
    const int64_t start = stream.Position();
    if (HeaderOnly) {
      // Only the header: no other chunk, before it or after it, reaches the running game.
      if (id == scHeader) {
        header_->LoadFromStream(stream);
        return;
      }
    } else {
      LoadChunk(id, stream);
    }
    // The length is unsigned on disk; read as 32 bits it may look negative.
    stream.SetPosition(start + static_cast<uint32_t>(length));
  }
  if (!HeaderOnly) screen_->RelinkAnimation();
}

void TKivgSaveData::SaveToFile(const std::string& path) {
  TMemoryStream memory;
  SaveToStream(memory);
  ReplaceFileAtomically(path, memory.Data(), static_cast<size_t>(memory.Size()));
}

void TKivgSaveData::LoadFromFile(const std::string& path) {
  if (!HeaderOnly) Clear();
  TMemoryStream memory;
  memory.LoadFromFile(path);
  memory.SetPosition(0);
  LoadFromStream(memory);
}

std::string TKivgSaveData::SlotFileName(int32_t slot) {
  char name[32];
  std::snprintf(name, sizeof name, kSlotFileFormat, slot);
  return SaveFolder() + name;
}

void TKivgSaveData::SaveSlot(int32_t slot) {
  SaveToFile(SlotFileName(slot));
}

bool TKivgSaveData::LoadSlot(int32_t slot) {
  HeaderOnly = false;
  std::string path;
  if (!ExistingSlotFile(slot, path)) return false;
  LoadFromFile(path);
  return true;
}

bool TKivgSaveData::ReadSlotHeader(int32_t slot) {
  header_->Clear();
  HeaderOnly = true;
  std::string path;
  if (!ExistingSlotFile(slot, path)) return false;
  try {
    LoadFromFile(path);
    return true;
  } catch (const std::exception&) {
    // A header read halfway would show a damaged slot as taken.
    header_->Clear();
    return false;
  }
}

void TKivgSaveData::NewGame() {
  Clear();
  const int32_t mapId =
      MapTree ? MapTree->StartPosition.GetMapId(TKivMapStartPosition::skParty) : 0;
  if (mapId == 0) throw Exception(SNoStartPosition);
  const TKivMapStartPosition& start = MapTree->StartPosition;
  Scenes().RequestTeleport(mapId, start.GetX(TKivMapStartPosition::skParty),
                           start.GetY(TKivMapStartPosition::skParty), kKeepFacing);
  Scenes().PerformTeleport();
}

}  // namespace tessel
