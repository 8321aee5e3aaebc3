// Save files: the header string, then each chunk as an object named after the global it
// restores (GameSaveHeader, GameSystem, ... GameCommonEvents), in file order; a chunk of
// another id prints as its bytes. Each chunk is read by the records' field tables alone,
// within its own length: no game folder is needed, no map is entered, no picture loaded,
// and no stamp decides what is read.

#include <memory>
#include <vector>

#include "database/database.h"
#include "database/move_route.h"
#include "database/record_stream.h"
#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/panorama.h"
#include "state/party_info.h"
#include "state/picture.h"
#include "state/save_data.h"
#include "state/save_header.h"
#include "state/screen.h"
#include "state/script/common_event.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "state/teleport.h"
#include "tools/kivdump/dump_kind.h"

namespace tessel::kivdump {

namespace {

class TPlainCatalog;

// Reads a record by its field table only: the class's own load (which may enter a map,
// load pictures or compare stamps) never runs, nested records and catalogs are read the
// same way, and the record keeps the values of the file exactly as they were stored.
class TPlainRecord : public TCatalogBaseItem {
 public:
  explicit TPlainRecord(TCatalogBaseItem& target) : target_(target) {}

  void DefineField(int32_t id, TCatalogVarData& v, bool loading) override;
  // The target was made in its reset state; nothing more to clear.
  void Clear() override {}
  void LoadFromStream(TStream& stream) override {
    TCatalogBaseItem::LoadFromStream(stream);
    // A route's commands are only its packed bytes decoded, as the engine's load does.
    if (auto* route = dynamic_cast<TKivMoveRoute*>(&target_)) route->UnpackCommands();
  }

 private:
  TCatalogBaseItem& target_;
  std::vector<std::unique_ptr<TPlainRecord>> records_;
  std::vector<std::unique_ptr<TPlainCatalog>> catalogs_;
};

// Reads a catalog's items in file order, each as a plain record.
class TPlainCatalog : public TCatalog {
 public:
  explicit TPlainCatalog(TCatalog& target) : TCatalog(target.ItemClass), target_(target) {}

  void LoadFromStream(TStream& stream) override {
    target_.Clear();
    // Each item takes at least two bytes (its id and a terminator), which bounds the count.
    const int32_t count = ReadVarLength(stream, 2);
    for (int32_t i = 0; i < count; ++i) {
      target_.Items.push_back(target_.ItemClass(ReadVarInt(stream)));
      TPlainRecord(*target_.Items.back()).LoadFromStream(stream);
    }
  }

 private:
  TCatalog& target_;
};

void TPlainRecord::DefineField(int32_t id, TCatalogVarData& v, bool loading) {
  target_.DefineField(id, v, loading);
  if (v.Kind == fkRecord) {
    records_.push_back(std::make_unique<TPlainRecord>(v.Record()));
    v.Data = static_cast<TCatalogBaseItem*>(records_.back().get());
  } else if (v.Kind == fkCatalog) {
    catalogs_.push_back(std::make_unique<TPlainCatalog>(v.Catalog()));
    v.Data = static_cast<TCatalog*>(catalogs_.back().get());
  }
}

// One chunk's object: a record or a catalog, made in its reset state.
struct TSavedObject {
  const char* Global;
  std::unique_ptr<TCatalogBaseItem> Record;
  std::unique_ptr<TCatalog> Catalog;
};

template <class T, class... A>
TSavedObject SavedRecord(const char* global, A... args) {
  return {global, std::make_unique<T>(args...), nullptr};
}

template <class T>
TSavedObject SavedCatalog(const char* global) {
  return {global, nullptr, std::make_unique<T>()};
}

TSavedObject ObjectOfChunk(int32_t id) {
  switch (id) {
    case scHeader:
      return SavedRecord<TKivgSaveHeader>("GameSaveHeader");
    case scSystem:
      return SavedRecord<TKivgSystem>("GameSystem", nullptr);
    case scScreen:
      return SavedRecord<TKivgScreen>("GameScreen");
    case scPictures:
      return SavedCatalog<TKivgPicture>("GamePictures");
    case scParty:
      return SavedRecord<TKivgParty>("GameParty");
    case scBoat:
      return SavedRecord<TKivgShip>("GameBoat", vkBoat);
    case scShip:
      return SavedRecord<TKivgShip>("GameShip", vkShip);
    case scAirship:
      return SavedRecord<TKivgShip>("GameAirship", vkAirship);
    case scHeroes:
      return SavedCatalog<TKivgPlayer>("GameHeroes");
    case scPartyInfo:
      return SavedRecord<TKivgPartyInfo>("GamePartyInfo");
    case scTeleports:
      return SavedCatalog<TKivgTeleport>("GameTeleports");
    case scMap:
      return SavedRecord<TKivgMap>("GameMap");
    case scPanorama:
      return SavedRecord<TKivgPanorama>("GamePanorama");
    case scScripter:
      return SavedRecord<TKivgScripter>("GameScripter");
    case scCommonEvents:
      return SavedCatalog<TKivgCommonEvent>("GameCommonEvents");
    default:
      return {nullptr, nullptr, nullptr};
  }
}

struct TChunk {
  int32_t Id;
  TSavedObject Object;
  std::vector<uint8_t> Bytes;  // of a chunk no object reads
};

void DumpSave(TStream& stream, TJsonWriter& out) {
  if (ReadVarString(stream) != kSaveDataHeader) throw EReadError(SNotSaveDataFile);
  // The runtime objects need a database to be made; an empty one serves.
  std::unique_ptr<TKivDataBase> database;
  if (!DataBase) database = std::make_unique<TKivDataBase>();

  // Everything is read before anything is written, so that a damaged file prints nothing.
  std::vector<TChunk> chunks;
  while (stream.Remaining() > 0) {
    const int32_t id = ReadVarInt(stream);
    TMemoryStream payload;
    payload.SetSize(static_cast<size_t>(ReadVarLength(stream)));
    stream.ReadBuffer(payload.Bytes().data(), payload.Bytes().size());
    TChunk chunk{id, ObjectOfChunk(id), {}};
    if (chunk.Object.Record) {
      TPlainRecord(*chunk.Object.Record).LoadFromStream(payload);
    } else if (chunk.Object.Catalog) {
      TPlainCatalog(*chunk.Object.Catalog).LoadFromStream(payload);
    } else {
      chunk.Bytes = std::move(payload.Bytes());
    }
    chunks.push_back(std::move(chunk));
  }

  out.BeginObject();
  out.Key("Header");
  out.String(kSaveDataHeader);
  for (TChunk& chunk : chunks) {
    if (chunk.Object.Record) {
      out.Key(chunk.Object.Global);
      WriteRecord(out, *chunk.Object.Record);
    } else if (chunk.Object.Catalog) {
      out.Key(chunk.Object.Global);
      WriteCatalog(out, *chunk.Object.Catalog);
    } else {
      out.Key("Chunk" + std::to_string(chunk.Id));
      out.String(HexBytes(chunk.Bytes.data(), chunk.Bytes.size()));
    }
  }
  out.EndObject();
}

const bool registered = RegisterDumpKind({kSaveDataHeader, DumpSave});

}  // namespace

}  // namespace tessel::kivdump
