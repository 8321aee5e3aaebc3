/*
 * Sets the GameFolder global before the two loads, which take no path of their own, then publishes
 * the tree and unit through globals.
 */
#include "tools/gamekit/loaded_game.h"

#include "database/resource_lookup.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"

namespace tessel::gamekit {

TLoadedGame::TLoadedGame(const std::string& folder) : savedFolder_(GameFolder) {
  GameFolder = folder;
  database_ = std::make_unique<TKivDataBase>();
  database_->LoadFromGameFolder();
  tree_.LoadFromGameFolder();
  MapTree = &tree_;
  unit_ = std::make_unique<TKivMap>(0, std::make_unique<TKivChipSetGraphic>(),
                                    std::make_unique<TKivCharSetGraphic>());
  MapUnit = unit_.get();
}

TLoadedGame::~TLoadedGame() {
  // Both global pointers are cleared before their objects go; tree_ is destroyed after this body.
  MapUnit = nullptr;
  unit_.reset();
  MapTree = nullptr;
  database_.reset();
  GameFolder = savedFolder_;
}

}  // namespace tessel::gamekit
