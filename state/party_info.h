#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "database/field_table.h"
#include "database/item.h"
#include "media/sheet.h"

namespace tessel {

class TKivgPlayerItem;

// What belongs to the party as a whole: the roster (up to four hero ids in marching
// order) with a face per slot, the item stock with counts and spent uses, the gold, two
// countdown timers and the battle and step counters. Saved as one record.
class TKivgPartyInfo : public TRecord<TKivgPartyInfo, TCatalogBaseItem> {
 public:
  static constexpr int32_t kMaxMembers = 4;
  static constexpr int32_t kMaxItemCount = 99;
  static constexpr int32_t kMaxItemId = 65535;
  static constexpr int32_t kMaxGold = 999999;
  static constexpr int32_t kFramesPerSecond = 60;
  // 99:59 and the frames of its last second.
  static constexpr int32_t kMaxTimerFrames = 359999;

  // The face sheets, then Clear. Becomes GamePartyInfo when there is none. Needs the
  // database.
  TKivgPartyInfo();
  ~TKivgPartyInfo() override;
  TKivgPartyInfo(const TKivgPartyInfo&) = delete;
  TKivgPartyInfo& operator=(const TKivgPartyInfo&) = delete;

  static const TFieldTable<TKivgPartyInfo>& Table();
  // No members, then the database's start party added in order (ids of no hero skipped);
  // no items, no gold, both timers and all counters 0.
  void Clear() override;
  // Reads the record, brings counts and blocks that disagree to the smaller, then reloads
  // the faces of the members.
  void LoadFromStream(TStream& stream) override;

  // --- Roster
  // The hero of party slot `index`; nullptr outside 0 .. MemberCount - 1.
  TKivgPlayerItem* MemberAt(int32_t index) const;
  // The hero id of party slot `index`; 0 outside 0 .. MemberCount - 1.
  int32_t MemberIdAt(int32_t index) const;
  // Appends a hero and loads its face; nothing when the party is full, the hero is in it
  // or the database has no such hero.
  void AddMember(int32_t heroId);
  // Takes a hero out; the members after it move up a slot with their faces.
  void RemoveMember(int32_t heroId);
  bool IsMember(int32_t heroId) const;
  // Loads the face of the member in slot `slot` (0..3) into its face sheet; raises when the
  // face set cannot be loaded.
  void LoadFace(int32_t slot);
  // The face sheet of slot 0..3; nullptr for any other slot.
  TVellumSheet* FaceSheetAt(int32_t slot);
  // Draws the face of a slot whole at (x, y) on the screen board.
  void DrawFace(int32_t slot, int32_t x, int32_t y);

  // --- Items
  // Id and count of stock entry `index`; 0 outside 0 .. ItemKindCount - 1.
  int32_t ItemIdAt(int32_t index) const;
  int32_t ItemCountAt(int32_t index) const;
  // Adds `count` (at most 99 held); a new item takes its place in id order. Nothing for
  // a count of 0 or less or an id outside 1..65535.
  void GainItem(int32_t itemId, int32_t count);
  // Takes away `count` (down to 0, which removes the entry) and forgets the spent uses.
  void LoseItem(int32_t itemId, int32_t count);
  // Counts one use of an item that was used; the last of its uses consumes one item.
  void UseItemOnce(int32_t itemId);
  // Held in stock; 0 when absent.
  int32_t ItemCount(int32_t itemId) const;
  // Spent uses of the stock entry of an item; 0 when absent.
  int32_t SpentUses(int32_t itemId) const;
  // How many of the members' equipment slots hold the item.
  int32_t EquippedCount(int32_t itemId) const;
  bool HasItem(int32_t itemId) const { return ItemCount(itemId) > 0 || EquippedCount(itemId) > 0; }
  // May the item be used now: from the menu (scene code 1) or in battle (scene code 2).
  bool CanUseItem(int32_t itemId) const;

  // --- Gold, kept in 0 .. 999999
  void GainGold(int32_t amount);
  void LoseGold(int32_t amount);

  // --- Timers: `which` 0 is timer 1, any other timer 2
  // Seconds x 60 + 59 frames, held to 0 .. 359999.
  void SetTimer(int32_t which, int32_t seconds);
  void StartTimer(int32_t which, bool visible, bool inBattle);
  // Stops and hides the timer; its frames stay.
  void StopTimer(int32_t which);
  // One frame of both running timers; a timer reaching 0 seconds stops (and disappears).
  void UpdateTimers();
  int32_t Timer1Seconds() const { return Timer1Frames / kFramesPerSecond; }
  int32_t Timer2Seconds() const { return Timer2Frames / kFramesPerSecond; }

  // --- Counters (each stops at the largest int32, which only a damaged save reaches)
  void IncBattleCount() { Inc(BattleCount); }
  void IncVictoryCount() { Inc(VictoryCount); }
  void IncDefeatCount() { Inc(DefeatCount); }
  void IncEscapeCount() { Inc(EscapeCount); }
  void ResetTurnCount() { TurnCount = 0; }
  void IncTurnCount() { Inc(TurnCount); }
  void IncStepCount() { Inc(StepCount); }
  // With every = 0: the turn is `first`; else the turn is `first` or a later one `every`
  // turns on.
  bool TurnMatches(int32_t every, int32_t first) const;

  // --- Party figures for the battle rules
  // The members' agility or level sum div MemberCount, at least 1.
  int32_t AverageAgility() const;
  int32_t AverageLevel() const;
  // 0 (fresh) .. 100 (spent) from the members' HP and SP.
  int32_t Exhaustion() const;
  // A sum div `members`, at least 1 (also for no members).
  static int32_t AverageOf(int64_t sum, int32_t members);
  // 100 - round(((hp / maxHp) x 2 + sp / maxSp) x 100 / 3), in 0..100, with a maximum of
  // 0 counting as 1; 0 for no members.
  static int32_t ExhaustionOf(int32_t members, int64_t hp, int64_t maxHp, int64_t sp,
                              int64_t maxSp);

  int32_t MemberCount;
  std::vector<uint8_t> Members;  // MemberCount 16-bit hero ids
  int32_t ItemKindCount;
  std::vector<uint8_t> ItemIds;     // ItemKindCount 16-bit ids, ascending
  std::vector<uint8_t> ItemCounts;  // ItemKindCount bytes, 1..99
  std::vector<uint8_t> ItemUses;    // ItemKindCount bytes: uses spent of the entry's item
  int32_t Gold;
  int32_t Timer1Frames;
  uint8_t Timer1Running;
  uint8_t Timer1Visible;
  uint8_t Timer1InBattle;  // also counts in battle, and ends it at 0
  int32_t Timer2Frames;
  uint8_t Timer2Running;
  uint8_t Timer2Visible;
  uint8_t Timer2InBattle;
  int32_t BattleCount;
  int32_t VictoryCount;
  int32_t DefeatCount;
  int32_t EscapeCount;
  int32_t TurnCount;
  int32_t StepCount;

 private:
  struct TTimer {
    int32_t& Frames;
    uint8_t& Running;
    uint8_t& Visible;
    uint8_t& InBattle;
  };
  TTimer Timer(int32_t which);
  static void Inc(int32_t& counter) {
    if (counter < INT32_MAX) ++counter;
  }
  // One frame of one timer.
  void UpdateTimer(TTimer timer);
  // The stock entry of an item, or -1.
  int32_t ItemIndex(int32_t itemId) const;
  void RemoveItemAt(int32_t index);
  bool CanUseInMenu(const TKivItemItem& item) const;
  bool CanUseInBattle(const TKivItemItem& item) const;
  // At least one member may use the item by its per-hero or per-class flags and can act.
  bool AnyMemberCanUse(const TKivItemItem& item) const;
  // Brings counts and blocks that a file gave apart back together.
  void NormalizeArrays();

  std::array<TVellumSheet, kMaxMembers> faces_;
};

// The one party information, while it exists.
extern TKivgPartyInfo* GamePartyInfo;

}  // namespace tessel
