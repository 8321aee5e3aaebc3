// The map world of the map benchmarks: a game written into a temporary folder (the game
// folder while the world lives), its map tree and map unit, a stand-in party and the map
// state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/resource_lookup.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "state/map/character.h"
#include "state/map/map.h"
#include "tools/gamekit/game_folder.h"

namespace tessel::bench {

// A party character that stands still.
class TBenchParty : public TKivgCharacter {
 public:
  TBenchParty() : TKivgCharacter(0) { SetMapCharacter(mkParty, this); }
  ~TBenchParty() override { SetMapCharacter(mkParty, nullptr); }
  void UpdateMovement() override {}
};

class TBenchMapWorld {
 public:
  // The minimal game, with what `build` adds, written into folder `name` of the temporary
  // folder.
  TBenchMapWorld(const std::string& name, const std::function<void(gamekit::TGameFolder&)>& build)
      : folder_((std::filesystem::temp_directory_path() / name).string() + "/"),
        savedFolder_(GameFolder) {
    std::filesystem::remove_all(folder_);
    GameFolder = folder_;
    game_ = std::make_unique<gamekit::TGameFolder>(folder_);
    gamekit::MakeMinimalGame(*game_);
    build(*game_);
    game_->Write();
    tree_.LoadFromGameFolder();
    MapTree = &tree_;
    unit_ = std::make_unique<TKivMap>(0, std::make_unique<TKivChipSetGraphic>(),
                                      std::make_unique<TKivCharSetGraphic>());
    MapUnit = unit_.get();
  }
  ~TBenchMapWorld() {
    map_.reset();
    MapUnit = nullptr;
    MapTree = nullptr;
    unit_.reset();
    game_.reset();
    GameFolder = savedFolder_;
    std::filesystem::remove_all(folder_);
  }
  TBenchMapWorld(const TBenchMapWorld&) = delete;
  TBenchMapWorld& operator=(const TBenchMapWorld&) = delete;

  // Enters map `mapId` with the party at (x, y); the map state is made here, so that the
  // state the event pages read can be made before it.
  TKivgMap& Enter(int32_t mapId, int32_t x, int32_t y) {
    map_ = std::make_unique<TKivgMap>();
    party_.SetPosition(mapId, x, y);
    map_->EnterMap(true);
    return *map_;
  }

 private:
  std::string folder_;
  std::string savedFolder_;
  std::unique_ptr<gamekit::TGameFolder> game_;
  TKivMapTree tree_;
  std::unique_ptr<TKivMap> unit_;
  TBenchParty party_;
  std::unique_ptr<TKivgMap> map_;
};

}  // namespace tessel::bench
