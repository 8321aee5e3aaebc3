#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "tools/gamekit/script.h"

namespace tessel::gamekit {

// One character of a map drawing: the lower tile and the upper tile it stands for.
struct TCell {
  int32_t Lower;
  int32_t Upper = kEmptyUpperTile;
};
using TLegend = std::map<char, TCell>;

// Paints both layers of `map` from rows of characters (one per cell, the map's size, the
// rows the map's height), then gives every autotile cell of the lower layer its shape from
// its neighbours. A character missing from the legend raises.
void PaintMap(TKivMap& map, const std::vector<std::string>& rows, const TLegend& legend);
// Gives every autotile cell of the lower layer its shape from its neighbours.
void ResolveAutoTiles(TKivMapLayer& layer);

// A game folder built in code: the database tables (the globals of the one database),
// the map tree, the maps, and on Write the files "Tessel.kdb", "Tessel.kmt",
// "Map%.4d.kmu" and "Tessel.ini". Tests make small games with it, the demo a large one.
//
//   TGameFolder game(dir);             // a database in its reset state
//   MakeMinimalGame(game);             // a hero, a tileset, map 1, the start position
//   TKivEventItem& e = game.AddEvent(game.Map(1), 3, 4, "Sign");
//   TScript().Message("Hello").Into(*e.Pages.ItemAt(0));
//   game.Write();
//
// While it exists it holds the one database (an assertion failure when another exists);
// load the written game after it is gone.
class TGameFolder {
 public:
  // `folder` is created when missing; a trailing separator is added when it lacks one.
  explicit TGameFolder(std::string folder);
  ~TGameFolder();
  TGameFolder(const TGameFolder&) = delete;
  TGameFolder& operator=(const TGameFolder&) = delete;

  // The folder, with a trailing separator.
  const std::string& Folder() const { return folder_; }
  TKivMapTree& Tree() { return tree_; }

  // A map node (parent 0: a top node) and its map: `width` x `height` cells of lower tile
  // `fill`, tileset 1. Raises when the id is taken.
  TKivMap& AddMap(int32_t id, const std::string& name, int32_t width, int32_t height,
                  int32_t parentId = 0, int32_t fill = 5000);
  // An area node of map `parentId` covering the rectangle (right and bottom exclusive).
  TKivMapTreeItem& AddArea(int32_t id, const std::string& name, int32_t parentId,
                           const TKivAreaRect& rect);
  // The node or the map with an id; raises when there is none.
  TKivMapTreeItem& Node(int32_t id);
  TKivMap& Map(int32_t id);
  // An event at (x, y) with the next free id, one page in its reset state.
  TKivEventItem& AddEvent(TKivMap& map, int32_t x, int32_t y, const std::string& name);
  // A further page, with the next page id.
  static TKivEventPageItem& AddPage(TKivEventItem& event);

  // Where a new game starts.
  void SetStart(int32_t mapId, int32_t x, int32_t y);
  // The title written into "Tessel.ini" beside `FullPackageFlag=1`.
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Writes the database, the map tree, every map and the ini file.
  void Write();

 private:
  std::string folder_;
  std::string title_ = "Untitled";
  std::unique_ptr<TKivDataBase> database_;
  TKivMapTree tree_;
  std::map<int32_t, std::unique_ptr<TKivMap>> maps_;
};

// Fills a game with the least that plays: hero 1 "Hero" (character sheet "Heroes",
// face "Faces"), tileset 1 on the generated tile sheet with its passage flags, the system
// pictures "Skin", a start party of hero 1, a menu, battle commands, the word list, and map
// 1 "Start", 20 x 15 of grass, where the party starts at (10, 7). Writes the pictures these
// name into the folder. Everything may be changed before Write.
void MakeMinimalGame(TGameFolder& game);

// The tileset of the generated tile sheet: the terrain id (TDemoTerrain) and the passage
// flags of every chip it uses.
void SetUpTileset(TKivChipSetItem& tileset);

// The party of a new game, and the main menu's commands (TKivMenuCommand codes).
void SetStartParty(TKivSystem& system, const std::vector<int32_t>& heroes);
void SetMenu(TKivSystem& system, const std::vector<int32_t>& commands);

// English words and messages for every vocabulary entry, the shop and inn sets included.
void SetUpWords(TKivVocabulary& words);
// Battle commands 1 to 5: attack, skills, defend, item, escape.
enum TDemoBattleCommand : int32_t { bcAttack = 1, bcSkills, bcDefend, bcItem, bcEscape };
void SetUpBattleCommands(TKivBattle& battle);
// Gives a hero or class parameter curves that rise from the level-1 values by the
// per-level gains (maximum HP, maximum SP, attack, defence, spirit, agility).
void SetCurves(TKivParamRecord& record, const std::array<int32_t, 6>& start,
               const std::array<int32_t, 6>& gain);

// Terrain ids that SetUpTileset gives the chips.
enum TDemoTerrain : int32_t {
  dtGrass = 1,
  dtForest,
  dtHills,
  dtLake,
  dtDeepSea,
  dtCave,
  dtBeach,
  dtTown,
  dtMeadow,
  dtMarsh,
  dtSnow,
  dtSky,
  kDemoTerrains = dtSky,
};

}  // namespace tessel::gamekit
