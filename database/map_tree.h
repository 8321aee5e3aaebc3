#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/field_table.h"
#include "database/messages.h"
#include "database/system.h"
#include "platform/stream.h"

namespace tessel {

// The map tree file in the game folder and the header string it starts with.
inline constexpr const char* kMapTreeFileName = "Tessel.kmt";
inline constexpr const char* kMapTreeHeader = "KivMapTree";
// The error of a file whose header is not the map tree header.
inline constexpr const char* SNotMapTreeFile = "The file is not a map tree file of this system.";

// One random-encounter entry of a map or area node.
class TKivEncountItem : public TRecord<TKivEncountItem> {
 public:
  explicit TKivEncountItem(int32_t id) : TRecord(id) { Clear(); }

  // The troop met; 1 when the record lacks it.
  int32_t TroopId;

  static const TFieldTable<TKivEncountItem>& Table();
};

// The encounter entries of one node.
class TKivEncount : public TTypedCatalog<TKivEncountItem> {};

// A node's music mode.
enum TKivMusicMode : uint8_t { mmAsParent = 0, mmKeepCurrent = 1, mmOwn = 2 };
// A node's battle background mode.
enum TKivBackdropMode : uint8_t { bmAsParent = 0, bmTerrain = 1, bmOwn = 2 };
// A node's teleport, escape and save permissions: any value but these two forbids.
enum TKivNodePermission : uint8_t { npAsParent = 0, npAllowed = 1, npForbidden = 2 };

// The node kinds; every kind but nkArea is a map.
enum TKivNodeKind : uint8_t {
  nkMap = 1,
  nkArea = 2,
};

// An area's rectangle of its parent map, in tiles; right and bottom are exclusive.
struct TKivAreaRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  bool Contains(int32_t x, int32_t y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
};
static_assert(sizeof(TKivAreaRect) == 16);

// One node of the map tree: a map, or an area of its parent map. Its id is the map id.
// The fields marked "kept" are not touched by Clear.
class TKivMapTreeItem : public TRecord<TKivMapTreeItem> {
 public:
  explicit TKivMapTreeItem(int32_t id) : TRecord(id) { Clear(); }

  std::string Name;           // kept
  uint8_t TempCopy = 0;       // kept; runtime only: a temporary copy of the map exists
  int32_t ParentId = 0;       // kept; 0 for a top node
  int32_t Depth = 0;          // kept; depth in the tree
  uint8_t NodeKind = 0;       // kept; TKivNodeKind
  int32_t EditorScrollX = 0;  // kept
  int32_t EditorScrollY = 0;  // kept
  uint8_t Expanded = 0;       // kept; expanded in the editor
  uint8_t MusicMode;          // TKivMusicMode
  TKivMusic Music;
  uint8_t BackdropMode;        // TKivBackdropMode
  std::string BackdropName;    // battle background file
  uint8_t TeleportPermission;  // TKivNodePermission
  uint8_t EscapePermission;
  uint8_t SavePermission;
  TKivEncount Encounters;
  int32_t EncounterSteps;  // average steps between encounters
  TKivAreaRect Area;       // kept; an area node's rectangle
  // Kept; read as the backdrop's terrain when BackdropMode is 2. No chunk fills it.
  int32_t TerrainSlot = 0;

  bool IsArea() const { return NodeKind == nkArea; }

  static const TFieldTable<TKivMapTreeItem>& Table();
};

// Where the party and the three vehicles start a new game.
class TKivMapStartPosition : public TRecord<TKivMapStartPosition, TCatalogBaseItem> {
 public:
  // The kinds GetMapId, GetX and GetY take.
  enum TKind : int32_t { skParty = 0, skBoat = 1, skShip = 2, skAirship = 3 };

  TKivMapStartPosition() { Clear(); }

  // A map id of 0: no start position.
  int32_t PartyMapId, PartyX, PartyY;
  int32_t BoatMapId, BoatX, BoatY;
  int32_t ShipMapId, ShipX, ShipY;
  int32_t AirshipMapId, AirshipX, AirshipY;

  // The start of kind 0 (party) to 3 (airship); any other kind gives 0.
  int32_t GetMapId(int32_t kind) const;
  int32_t GetX(int32_t kind) const;
  int32_t GetY(int32_t kind) const;

  static const TFieldTable<TKivMapStartPosition>& Table();
};

// The game's maps and areas, read once from "Tessel.kmt", with the start positions. Get
// and GetAt raise SMapMissing for a node that does not exist.
class TKivMapTree : public TTypedCatalog<TKivMapTreeItem> {
 public:
  TKivMapTree() : TTypedCatalog(SMapMissing) {}

  // Deletes the temporary copy of every map the tree holds, then reads the map tree file
  // of the game folder (its name matched without regard to case). A missing file raises
  // EFOpenError; a wrong header EReadError SNotMapTreeFile; a display-order id that names
  // no node SMapMissing. The tree is partly filled after a failure.
  void LoadFromGameFolder();
  // The file body of LoadFromGameFolder, from `stream`: header, nodes, display order,
  // active node and start positions.
  void LoadTreeFromStream(TStream& stream);

  // The node ids in the editor's order, as the file lists them (an id may repeat); every
  // one named a node when it was read.
  std::vector<int32_t> DisplayOrder;
  int32_t ActiveNodeId = 0;
  TKivMapStartPosition StartPosition;
};

// The one map tree of the running game; set by its owner while it exists.
extern TKivMapTree* MapTree;

}  // namespace tessel
