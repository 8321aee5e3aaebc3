#pragma once

#include <memory>
#include <string>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"

namespace tessel::gamekit {

// A written game folder loaded the way the program loads it: the game folder points at
// it, the database and the map tree are read, and an empty map unit with its tileset and
// character sheet graphics stands ready (DataBase, MapTree and MapUnit are set). The
// runtime state is left to the caller. Everything goes back as it was at the end.
class TLoadedGame {
 public:
  // `folder` ends in a separator. Load errors are raised.
  explicit TLoadedGame(const std::string& folder);
  ~TLoadedGame();
  TLoadedGame(const TLoadedGame&) = delete;
  TLoadedGame& operator=(const TLoadedGame&) = delete;

  TKivMapTree& Tree() { return tree_; }
  TKivMap& Unit() { return *unit_; }

 private:
  std::string savedFolder_;
  std::unique_ptr<TKivDataBase> database_;
  TKivMapTree tree_;
  std::unique_ptr<TKivMap> unit_;
};

}  // namespace tessel::gamekit
