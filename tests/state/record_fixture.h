// A small game to test saved runtime records against: the minimal game's database (held
// while the fixture lives), its pictures in a temporary game folder, and helpers that save
// a record to bytes and load bytes into one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/catalog.h"
#include "database/resource_lookup.h"
#include "platform/stream.h"
#include "tests/support/support.h"
#include "tools/gamekit/game_folder.h"

namespace tessel::test {

class MinimalGameTest : public ::testing::Test {
 protected:
  MinimalGameTest() : savedFolder_(GameFolder), game_(dir_.Folder()) {
    GameFolder = dir_.Folder();
    gamekit::MakeMinimalGame(game_);
  }
  ~MinimalGameTest() override { GameFolder = savedFolder_; }

  // An empty file in a resource folder of the game, so that lookups find `name`.
  void AddResource(const std::string& folder, const std::string& fileName) const {
    dir_.Write(folder + "/" + fileName, std::string{});
  }

  TempFolder dir_;
  std::string savedFolder_;
  gamekit::TGameFolder game_;
};

inline std::vector<uint8_t> SavedBytes(TCatalogBaseItem& record) {
  TMemoryStream stream;
  record.SaveToStream(stream);
  return stream.Bytes();
}

inline std::vector<uint8_t> SavedBytes(TCatalog& catalog) {
  TMemoryStream stream;
  catalog.SaveToStream(stream);
  return stream.Bytes();
}

template <class R>
void LoadBytes(R& record, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  record.LoadFromStream(stream);
}

}  // namespace tessel::test
