/*
 * Builds a small game project in memory and writes it to a folder. A TGameFolder owns the maps and
 * the map tree, and its constructor creates the database; callers then add maps, areas, events and
 * pages, set the start and title, and finish with Write, which saves everything gathered so far.
 * The free functions fill records passed to them, such as stat curves, words and tile flags.
 * MakeMinimalGame combines them into a one-hero, one-map game, but leaves the call to Write to its
 * caller.
 */
#include "tools/gamekit/game_folder.h"

#include <algorithm>
#include <filesystem>

#include "database/autotile.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/database_writer.h"
#include "tools/gamekit/map_tree_writer.h"

namespace tessel::gamekit {

namespace {

constexpr int32_t kMaxParam = 9999;
constexpr int32_t kMaxHp = 9999;
constexpr int32_t kMaxSp = 999;

}  // namespace

// Stores the ids as consecutive 16-bit entries with the count in its own field, so both must
// change together. Clearing first keeps a shorter party from leaving old members behind the new
// ones; an empty list gives a count of 0.
void SetStartParty(TKivSystem& system, const std::vector<int32_t>& heroes) {
  system.StartParty.clear();
  for (size_t i = 0; i < heroes.size(); ++i)
    BlockPut<uint16_t>(system.StartParty, static_cast<int64_t>(i),
                       static_cast<uint16_t>(heroes[i]));
  system.StartPartyCount = static_cast<int32_t>(heroes.size());
}

// Same layout as the start party: 16-bit entries in list order plus a separate count.
void SetMenu(TKivSystem& system, const std::vector<int32_t>& commands) {
  system.MenuCommands.clear();
  for (size_t i = 0; i < commands.size(); ++i)
    BlockPut<uint16_t>(system.MenuCommands, static_cast<int64_t>(i),
                       static_cast<uint16_t>(commands[i]));
  system.MenuCommandCount = static_cast<int32_t>(commands.size());
}

// Each string is one map row and each character one cell, looked up in the legend for its lower
// and upper tile. The row count is checked before anything is painted, but widths and characters
// are checked on the way, so an exception can leave the earlier rows painted and the autotiles
// unresolved.
void PaintMap(TKivMap& map, const std::vector<std::string>& rows, const TLegend& legend) {
  if (static_cast<int32_t>(rows.size()) != map.Height)
    throw Exception("gamekit: map " + std::to_string(map.Id) + " needs " +
                    std::to_string(map.Height) + " rows");
  for (int32_t y = 0; y < map.Height; ++y) {
    if (static_cast<int32_t>(rows[y].size()) != map.Width)
      throw Exception("gamekit: row " + std::to_string(y) + " of map " + std::to_string(map.Id) +
                      " is not " + std::to_string(map.Width) + " cells");
    for (int32_t x = 0; x < map.Width; ++x) {
      const auto it = legend.find(rows[y][x]);
      // Blanks get no special treatment: a space in a row needs a legend entry like any other
      // character.
      if (it == legend.end())
        throw Exception(std::string("gamekit: no tile for '") + rows[y][x] + "' in map " +
                        std::to_string(map.Id));
      map.LowerLayer.SetTile(x, y, it->second.Lower);
      map.UpperLayer.SetTile(x, y, it->second.Upper);
    }
  }
  // Runs only once the whole layer is painted, because an autotile's shape depends on its
  // neighbours, including those to the right and below.
  ResolveAutoTiles(map.LowerLayer);
}

void ResolveAutoTiles(TKivMapLayer& layer) {
  for (int32_t y = 0; y < layer.Height(); ++y)
    for (int32_t x = 0; x < layer.Width(); ++x) {
      const int32_t tile = layer.GetTile(x, y);
      // Only ids from 0 up to kLowerChipTileFirst are autotiles; plain chips start there and keep
      // their id. Converting the tile to its chip index and back gives the chip's own id, whatever
      // shape the cell held before, so the function can run again on a resolved layer.
      if (tile >= 0 && tile < kLowerChipTileFirst)
        layer.ResolveAutoTile(x, y, ChipIndexToTileId(TileIdToChipIndex(tile)), 0xFF);
    }
}

TGameFolder::TGameFolder(std::string folder) : folder_(std::move(folder)) {
  // Must precede the check of the last character, since back() on an empty string is undefined.
  if (folder_.empty()) throw Exception("gamekit: a game folder needs a path");
  // File names are appended directly to folder_ elsewhere, so it has to end in a slash.
  if (folder_.back() != '/') folder_ += '/';
  std::filesystem::create_directories(folder_);
  database_ = std::make_unique<TKivDataBase>();
}

// Deleting through a unique_ptr needs the complete type, and TKivDataBase is complete in this
// file, as make_unique above requires.
TGameFolder::~TGameFolder() = default;

// Creates the tree node and the map under one id. A non-zero parent must already be in the tree,
// because the depth is derived from it: a map under a top-level map gets depth 2. The fill goes to
// the lower layer as given, without autotile resolving.
TKivMap& TGameFolder::AddMap(int32_t id, const std::string& name, int32_t width, int32_t height,
                             int32_t parentId, int32_t fill) {
  // Areas and maps share one id range, so the tree is searched too; an area's id can't be reused
  // for a map.
  if (maps_.count(id) != 0 || tree_.Find(id) != nullptr)
    throw Exception("gamekit: map " + std::to_string(id) + " exists already");
  TKivMapTreeItem& node = *tree_.FindOrAdd(id);
  node.Name = name;
  node.ParentId = parentId;
  node.NodeKind = nkMap;
  // Parent 0 marks a top-level map. Only these get explicit music, backdrop and permission
  // settings here; a child keeps the values its new node came with.
  if (parentId == 0) {
    node.Depth = 1;
    node.MusicMode = mmKeepCurrent;
    node.BackdropMode = bmTerrain;
    node.TeleportPermission = npAllowed;
    node.EscapePermission = npAllowed;
    node.SavePermission = npAllowed;
  } else {
    node.Depth = Node(parentId).Depth + 1;
  }
  tree_.DisplayOrder.push_back(id);
  // Zero means no node is active yet, so the first map added becomes the active one and later maps
  // leave it alone.
  if (tree_.ActiveNodeId == 0) tree_.ActiveNodeId = id;

  auto map = std::make_unique<TKivMap>(id);
  // Matches the tileset record that MakeMinimalGame fills in.
  map->ChipSetId = 1;
  map->Width = width;
  map->Height = height;
  map->LowerLayer.SetSize(width, height);
  map->UpperLayer.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) map->LowerLayer.SetTile(x, y, fill);
  // Taken before the move: the map stays at the same heap address when maps_ takes ownership,
  // while the local pointer becomes null.
  TKivMap& result = *map;
  maps_.emplace(id, std::move(map));
  return result;
}

// An area is only a tree node with a rectangle. It has no entry in maps_, so Write saves no map
// file for it. The parent is always looked up, with no special case for 0 as in AddMap.
TKivMapTreeItem& TGameFolder::AddArea(int32_t id, const std::string& name, int32_t parentId,
                                      const TKivAreaRect& rect) {
  if (tree_.Find(id) != nullptr)
    throw Exception("gamekit: node " + std::to_string(id) + " exists already");
  TKivMapTreeItem& node = *tree_.FindOrAdd(id);
  node.Name = name;
  node.ParentId = parentId;
  node.Depth = Node(parentId).Depth + 1;
  node.NodeKind = nkArea;
  node.Area = rect;
  tree_.DisplayOrder.push_back(id);
  return node;
}

TKivMapTreeItem& TGameFolder::Node(int32_t id) {
  return tree_.Get(id);
}

TKivMap& TGameFolder::Map(int32_t id) {
  const auto it = maps_.find(id);
  if (it == maps_.end()) throw Exception("gamekit: no map " + std::to_string(id));
  return *it->second;
}

// Adds the event at the given cell without adding a page; pages are appended through AddPage.
TKivEventItem& TGameFolder::AddEvent(TKivMap& map, int32_t x, int32_t y, const std::string& name) {
  TKivEventItem& event = *map.Events.Append();
  event.Name = name;
  event.X = x;
  event.Y = y;
  return event;
}

TKivEventPageItem& TGameFolder::AddPage(TKivEventItem& event) {
  return *event.Pages.Append();
}

// Stores only the numbers, so it may be called before the map itself is added.
void TGameFolder::SetStart(int32_t mapId, int32_t x, int32_t y) {
  tree_.StartPosition.PartyMapId = mapId;
  tree_.StartPosition.PartyX = x;
  tree_.StartPosition.PartyY = y;
}

// The database, tree, maps and ini file are all produced from the state at this moment, so later
// changes, including a new title, need another call.
void TGameFolder::Write() {
  WriteDataBaseFile(folder_ + kDataBaseFileName);
  WriteMapTreeFile(tree_, folder_ + kMapTreeFileName);
  for (auto& [id, map] : maps_) map->SaveToFile(folder_ + MapFileName(id));
  const std::string ini = "[Tessel]\r\nFullPackageFlag=1\r\nGameTitle=" + title_ + "\r\n";
  TFileStream file(folder_ + "Tessel.ini", TFileMode::Create);
  file.WriteBuffer(ini.data(), ini.size());
}

// Fills a straight line per parameter: start at level 1, plus gain for each further level. With
// start 60 and gain 14, level 10 gives 60 + 14 * 9 = 186. Both arrays hold six entries in
// parameter order, so kParamCount must not exceed six.
void SetCurves(TKivParamRecord& record, const std::array<int32_t, 6>& start,
               const std::array<int32_t, 6>& gain) {
  for (int32_t p = 0; p < kParamCount; ++p)
    for (int32_t level = 1; level <= kMaxLevel; ++level) {
      // Index 0 is HP and 1 is SP, each with its own ceiling. SP starting at 100 with a gain of
      // 200 would reach 1100 at level 6 and is held at 999.
      const int32_t cap = p == 0 ? kMaxHp : p == 1 ? kMaxSp : kMaxParam;
      record.SetParamCurve(p, level, std::min(cap, start[p] + gain[p] * (level - 1)));
    }
}

// The table is indexed from 0 but command ids start at 1, and the type is a separate number:
// Attack is id 1 with type 0, while Defend is id 3 with type 3. bcEscape serves as both last id
// and loop bound, so the table needs a row for each id up to it.
void SetUpBattleCommands(TKivBattle& battle) {
  ResetCommands(battle.Commands, bcEscape);
  const std::pair<const char*, int32_t> commands[] = {
      {"Attack", 0}, {"Skills", 1}, {"Defend", 3}, {"Item", 4}, {"Escape", 5}};
  for (int32_t i = 0; i < bcEscape; ++i) {
    TKivBattleCMDItem& command = battle.Commands.Get(i + 1);
    command.Name = commands[i].first;
    command.CommandType = commands[i].second;
  }
}

// Spaces at the edges of some texts are deliberate parts of the sentence: "Found " ends with one
// and " was found!" begins with one, leaving room for the value shown beside them.
void SetUpWords(TKivVocabulary& w) {
  w.FirstStrikeMessage = "You caught them off guard!";
  w.EscapeFailedMessage = "There was no way out!";
  w.VictoryMessage = "Victory!";
  w.DefeatMessage = "The party has fallen...";
  w.ExpGainedMessage = " experience gained.";
  w.GoldGainedIntro = "Found ";
  w.GoldGainedOutro = ".";
  w.ItemFoundMessage = " was found!";
  w.LevelUpMessage = " reached!";
  w.SkillLearnedMessage = " learned!";
  w.BattleStartMessage = "";
  w.MissText = "Miss";
  w.PossessedLabel = "Held";
  w.EquippedLabel = "Worn";
  w.CurrencyUnit = "G";
  w.FightCommand = "Fight";
  w.AutoCommand = "Auto";
  w.EscapeCommand = "Run";
  w.ItemsCommand = "Items";
  w.SkillsCommand = "Skills";
  w.EquipCommand = "Equip";
  w.SaveCommand = "Save";
  w.QuitCommand = "Quit";
  w.NewGameCommand = "New Game";
  w.ContinueCommand = "Continue";
  w.ShutdownCommand = "Shut Down";
  w.StatusCommand = "Status";
  w.RowCommand = "Row";
  w.OrderCommand = "Order";
  w.WaitOnCommand = "Wait";
  w.WaitOffCommand = "Active";
  w.LevelWord = "Level";
  w.HpWord = "Health";
  w.SpWord = "Spirit";
  w.NormalStatus = "Normal";
  w.ExpWord = "Exp";
  w.LevelShort = "L";
  w.HpShort = "HP";
  w.SpShort = "SP";
  w.SpCostLabel = "Cost";
  w.AttackWord = "Attack";
  w.DefenseWord = "Defence";
  w.SpiritWord = "Mind";
  w.AgilityWord = "Speed";
  w.WeaponWord = "Weapon";
  w.Slot1Word = "Shield";
  w.Slot2Word = "Armour";
  w.Slot3Word = "Helmet";
  w.Slot4Word = "Charm";
  w.SavePrompt = "Save to which file?";
  w.LoadPrompt = "Load which file?";
  w.FileWord = "File";
  w.QuitQuestion = "End the game?";
  w.QuitYes = "Yes";
  w.QuitNo = "No";
  // The array is sized by kShopKinds, so raising that constant requires more names here; missing
  // entries would be null pointers and break the greeting.
  const char* const shopNames[TKivVocabulary::kShopKinds] = {"shop", "armoury", "apothecary"};
  for (int32_t i = 0; i < TKivVocabulary::kShopKinds; ++i) {
    TKivVocabularyShop& s = w.Shops[i];
    s.Greeting = std::string("Welcome to the ") + shopNames[i] + "!";
    s.GreetingAgain = "Anything else?";
    s.BuyCommand = "Buy";
    s.SellCommand = "Sell";
    s.LeaveCommand = "Leave";
    s.BuyPrompt = "What would you like?";
    s.BuyCountPrompt = "How many?";
    s.Bought = "Thank you kindly!";
    s.SellPrompt = "What will you sell?";
    s.SellCountPrompt = "How many?";
    s.Sold = "A fair trade.";
  }
  for (int32_t i = 0; i < TKivVocabulary::kInnKinds; ++i) {
    TKivVocabularyInn& inn = w.Inns[i];
    inn.PriceIntro = i == 0 ? "A warm bed is" : "A night here costs";
    inn.PriceOutro = i == 0 ? " a night." : ".";
    inn.StayQuestion = "Will you rest?";
    inn.StayChoice = "Stay";
    inn.LeaveChoice = "Leave";
  }
}

// Gives lower chips a terrain and passability flags, and upper chips flags only. Lower chips are
// addressed in blocks: water, animated chips from 3, terrain autotiles from 6, then plain chips
// from kFirstPlainChip.
void SetUpTileset(TKivChipSetItem& t) {
  auto lower = [&](int32_t chip, int32_t terrain, uint8_t flags) {
    t.Terrain[chip] = static_cast<uint16_t>(terrain);
    t.LowerFlags[chip] = flags;
  };
  constexpr uint8_t kOpen = cpAllSides;
  constexpr uint8_t kShut = 0;
  lower(wkLake, dtLake, kShut);
  lower(wkPond, dtLake, kShut);
  lower(wkDeep, dtDeepSea, kShut);
  lower(3 + akFountain, dtTown, kShut);
  lower(3 + akEmbers, dtCave, kShut);
  lower(3 + akRune, dtTown, kOpen);
  // Order matters, as row k describes chip 6 + k: row 3, the hills, sets chip 9 to dtHills and
  // impassable.
  const std::pair<int32_t, uint8_t> terrains[kTerrainKinds] = {
      {dtGrass, kOpen},  {dtBeach, kOpen}, {dtForest, kOpen}, {dtHills, kShut},
      {dtMeadow, kOpen}, {dtCave, kShut},  {dtTown, kOpen},   {dtSnow, kOpen},
      {dtMarsh, kOpen},  {dtTown, kOpen},  {dtSky, kOpen},    {dtForest, kOpen}};
  for (int32_t k = 0; k < kTerrainKinds; ++k) lower(6 + k, terrains[k].first, terrains[k].second);
  for (int32_t c = 0; c < kLowerChips; ++c) {
    const auto chip = static_cast<TLowerChip>(c);
    // Plain chips not named in the switch stay walkable town terrain. The wall and roof group
    // below changes only the flags and keeps that terrain.
    int32_t terrain = dtTown;
    uint8_t flags = kOpen;
    switch (chip) {
      case lcGrass:
      case lcFlowers:
      case lcDirt:
        terrain = dtGrass;
        break;
      case lcCaveFloor:
      case lcCavePebbles:
      case lcCaveMoss:
        terrain = dtCave;
        break;
      case lcCaveWall:
      case lcCaveWallTop:
        terrain = dtCave;
        flags = kShut;
        break;
      case lcSand:
        terrain = dtBeach;
        break;
      // Walkable even though the hills autotile is shut, so a cave entrance can be stepped on.
      case lcCaveMouth:
        terrain = dtHills;
        break;
      case lcSky:
        terrain = dtSky;
        flags = kShut;
        break;
      case lcHouseWall:
      case lcHouseWindow:
      case lcRoof:
      case lcRoofRidge:
      case lcRoofEave:
      case lcInnerWall:
      case lcInnerWallBase:
      case lcVoid:
        flags = kShut;
        break;
      default:
        break;
    }
    lower(kFirstPlainChip + c, terrain, flags);
  }
  // Starts at 1, leaving the flags of upper chip 0 untouched. Upper chips block by default, the
  // reverse of the lower ones, so a new walkable decoration must be listed here.
  for (int32_t c = 1; c < kUpperChips; ++c) {
    uint8_t flags = kShut;
    switch (static_cast<TUpperChip>(c)) {
      case ucChair:
      case ucFlowerBed:
      case ucStairsUp:
      case ucMushrooms:
      case ucGrassTuft:
      case ucPuddleTopLeft:
      case ucPuddleTopRight:
      case ucPuddleBottomLeft:
      case ucPuddleBottomRight:
        flags = kOpen;
        break;
      case ucCounter:
        flags = cpCounter;
        break;
      case ucTallTreeTop:
      case ucInnSignLeft:
      case ucInnSignRight:
      case ucShopSignLeft:
      case ucShopSignRight:
        flags = cpAllSides | cpOverCharacters;  // drawn over the characters; the lower chip decides
        break;
      default:
        break;
    }
    t.UpperFlags[c] = flags;
  }
}

// Writes through the global Db tables, and takes a TGameFolder whose constructor has already built
// the database.
void MakeMinimalGame(TGameFolder& game) {
  TKivPlayerItem& hero = DbPlayer->Get(1);
  hero.Name = "Hero";
  hero.SheetName = art::kHeroes;
  hero.FaceName = art::kFaces;
  SetCurves(hero, {60, 12, 14, 12, 10, 12}, {14, 3, 2, 2, 2, 2});
  // Slots 0 to 3 get command ids 1 to 4, which are Attack, Skills, Defend and Item in
  // SetUpBattleCommands.
  for (int32_t slot = 0; slot < 4; ++slot) hero.BattleCommands[slot] = slot + 1;

  SetUpBattleCommands(*DbBattle);
  SetUpWords(*DbVocabulary);
  // Sizes the table before dtGrass is fetched from it.
  DbGround->ResetCount(kDemoTerrains);
  DbGround->Get(dtGrass).Name = "Grass";

  TKivChipSetItem& tileset = DbChipSet->Get(1);
  tileset.Name = "Tessel";
  tileset.SheetName = art::kChipSet;
  SetUpTileset(tileset);

  TKivSystem& system = *DbSystem;
  system.SystemGraphic = art::kSkin;
  system.System2Graphic = art::kSkin;
  SetStartParty(system, {1});
  SetMenu(system, {mcmItems, mcmSkills, mcmEquipment, mcmStatus, mcmSave});
  system.TestParty.ResetCount(1);

  game.AddMap(1, "Start", 20, 15, 0, LowerTile(lcGrass));
  // Near the middle of the 20 by 15 map, whose cells run from 0 to 19 and 0 to 14.
  game.SetStart(1, 10, 7);
  game.SetTitle("Tessel Test Game");

  // The picture names are the same constants stored in the records above, so a renamed sheet stays
  // in step. The skin is written twice because both system graphics refer to it.
  WritePicture(game.Folder(), "ChipSet", art::kChipSet);
  WritePicture(game.Folder(), "CharSet", art::kHeroes);
  WritePicture(game.Folder(), "FaceSet", art::kFaces);
  WritePicture(game.Folder(), "System", art::kSkin);
  WritePicture(game.Folder(), "System2", art::kSkin);
}

}  // namespace tessel::gamekit
