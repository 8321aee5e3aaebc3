#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/field_table.h"

namespace tessel {

// What the save and load screens show of a slot without loading it: when it was saved, the
// party leader's name, level and HP, and the faces of the four party members. Chunk 100 of
// a save file; a slot counts as taken when its save time is above 0.
class TKivgSaveHeader : public TRecord<TKivgSaveHeader, TCatalogBaseItem> {
 public:
  static constexpr int32_t kFaces = 4;

  TKivgSaveHeader() { Clear(); }
  static const TFieldTable<TKivgSaveHeader>& Table();

  // Fills the header from the running game (the time now, the party's leader and faces),
  // then writes the record.
  void SaveToStream(TStream& stream) override;

  // The face set and cell of saved member `index` (0..3); "" and 0 for another index.
  std::string GetFaceName(int32_t index) const;
  int32_t GetFaceIndex(int32_t index) const;
  bool IsTaken() const { return SaveTime > 0; }

  double SaveTime;  // local time in days since 1899-12-30
  std::string LeaderName;
  int32_t LeaderLevel;
  int32_t LeaderHp;
  std::array<std::string, kFaces> FaceNames;
  std::array<int32_t, kFaces> FaceIndexes;
};

// The header of the slot last read or written, while the save data exists.
extern TKivgSaveHeader* GameSaveHeader;

}  // namespace tessel
