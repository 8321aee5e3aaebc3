#pragma once

#include <cstdint>
#include <string>

namespace tessel {

class TKivChipSetItem;

// What a map unit asks of the picture of its tileset. The media layer implements it (the
// tileset graphic draws the tiles too); the database only binds the tileset and reads the
// block links that the autotile resolution needs.
class TKivChipSetGraphicBase {
 public:
  virtual ~TKivChipSetGraphicBase() = default;

  // Binds `tileset` (nullptr for none) and loads its sheet when the sheet's file name
  // changed. A sheet that cannot be found or read raises.
  virtual void SetChipSet(const TKivChipSetItem* tileset) = 0;
  // The block link of lower chip `chip`: for a terrain chip 6 to 17 the first terrain chip
  // whose picture continues this one, or -1; 0 for chips 0 to 5; -1 for any other value.
  virtual int32_t GetBlockLink(int32_t chip) const = 0;
};

// What a map unit asks of the character sheet cache: on every map load it marks the cache,
// requires the sheets of its event pages and trims what it did not use.
class TKivCharSetGraphicBase {
 public:
  virtual ~TKivCharSetGraphicBase() = default;

  // Clears every in-use mark.
  virtual void BeginUse() = 0;
  // Returns the cache index of sheet `name` (letter case ignored), marking it in use and
  // loading it when it is not cached. A sheet that cannot be found or read raises.
  virtual int32_t Require(const std::string& name) = 0;
  // Evicts sheets that were not required since BeginUse, while the cache is large.
  virtual void EndUse() = 0;
};

// The block link a tileset without a picture gives: 0 for chips 0 to 5, -1 otherwise.
inline int32_t DefaultBlockLink(int32_t chip) {
  return chip >= 0 && chip < 6 ? 0 : -1;
}

}  // namespace tessel
