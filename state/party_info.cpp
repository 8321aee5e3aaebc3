/*
 * Keeps the party's roster, item stock and gold in packed byte blocks and plain counters that are
 * saved as one record. The blocks carry no length of their own meaning: a separate count says how
 * many entries hold, so each edit changes block and count together. The stock is three parallel
 * blocks that share one index and stay sorted by item id. A load passes through NormalizeArrays
 * before anything indexes the blocks, and faces follow the roster slot by slot. Item use is judged
 * by scene, then counted in spent uses until LoseItem takes the item away.
 */
#include "state/party_info.h"

#include <algorithm>
#include <limits>

#include "database/database.h"
#include "media/display/draw.h"
#include "platform/rounding.h"
#include "state/face_sheet.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/system.h"
#include "state/teleport.h"

namespace tessel {

TKivgPartyInfo* GamePartyInfo = nullptr;

namespace {

// Hero and item ids are 16-bit entries of their blocks.
constexpr int32_t kIdSize = 2;
// The counts of members and stock entries are always saved, even at 0.
constexpr int32_t kAlwaysSaved = std::numeric_limits<int32_t>::max();
// The largest id a 16-bit entry can hold; AddMember turns away anything above it, so its narrowing
// cast loses nothing.
constexpr int32_t kMaxHeroId = 65535;
constexpr int32_t kExhaustionMax = 100;

// Takes 64-bit input so that callers can add, subtract or multiply int32 values without overflow
// before the result is narrowed.
template <class N>
N ClampTo(int64_t value, int64_t lo, int64_t hi) {
  return static_cast<N>(std::clamp(value, lo, hi));
}

void EraseAt(std::vector<uint8_t>& block, size_t offset, size_t size) {
  if (offset + size <= block.size())
    block.erase(block.begin() + static_cast<ptrdiff_t>(offset),
                block.begin() + static_cast<ptrdiff_t>(offset + size));
}

}  // namespace

const TFieldTable<TKivgPartyInfo>& TKivgPartyInfo::Table() {
  using P = TKivgPartyInfo;
  // Each count is listed ahead of the blocks whose size functions work from it.
  static const TFieldTable<P> table{
      FInt(1, "MemberCount", &P::MemberCount, kAlwaysSaved, 0),
      FDynamic<P>(2, "Members", &P::Members,
                  [](const P& r) { return CountedBlockSize(r.Members, r.MemberCount, kIdSize); }),
      FInt(11, "ItemKindCount", &P::ItemKindCount, kAlwaysSaved, 0),
      FDynamic<P>(12, "ItemIds", &P::ItemIds,
                  [](const P& r) { return CountedBlockSize(r.ItemIds, r.ItemKindCount, kIdSize); }),
      FDynamic<P>(13, "ItemCounts", &P::ItemCounts,
                  [](const P& r) { return CountedBlockSize(r.ItemCounts, r.ItemKindCount); }),
      FDynamic<P>(14, "ItemUses", &P::ItemUses,
                  [](const P& r) { return CountedBlockSize(r.ItemUses, r.ItemKindCount); }),
      FInt(21, "Gold", &P::Gold, 0),
      FInt(23, "Timer1Frames", &P::Timer1Frames, 0),
      FByte(24, "Timer1Running", &P::Timer1Running, 0),
      FByte(25, "Timer1Visible", &P::Timer1Visible, 0),
      FByte(26, "Timer1InBattle", &P::Timer1InBattle, 0),
      FInt(27, "Timer2Frames", &P::Timer2Frames, 0),
      FByte(28, "Timer2Running", &P::Timer2Running, 0),
      FByte(29, "Timer2Visible", &P::Timer2Visible, 0),
      FByte(30, "Timer2InBattle", &P::Timer2InBattle, 0),
      FInt(32, "BattleCount", &P::BattleCount, 0),
      FInt(33, "DefeatCount", &P::DefeatCount, 0),
      FInt(34, "EscapeCount", &P::EscapeCount, 0),
      FInt(35, "VictoryCount", &P::VictoryCount, 0),
      FInt(41, "TurnCount", &P::TurnCount, 0),
      FInt(42, "StepCount", &P::StepCount, 0),
  };
  return table;
}

// The sheets are prepared before Clear, because Clear adds the start party and AddMember loads
// faces into them. A further instance leaves GamePartyInfo pointing at the first.
TKivgPartyInfo::TKivgPartyInfo() {
  for (TVellumSheet& face : faces_) PrepareFaceSheet(face);
  Clear();
  if (!GamePartyInfo) GamePartyInfo = this;
}

// Only the registered instance resets the pointer, so destroying another one leaves the party in
// use reachable.
TKivgPartyInfo::~TKivgPartyInfo() {
  if (GamePartyInfo == this) GamePartyInfo = nullptr;
}

void TKivgPartyInfo::Clear() {
  // The base reset must come first: AddMember appends at MemberCount, which has no initialiser of
  // its own.
  TRecord::Clear();
  if (!DbSystem) return;
  for (int32_t i = 0; i < DbSystem->StartPartyCount; ++i) {
    const int32_t heroId = DbSystem->GetStartMember(i);
    if (heroId == 0) break;  // past the entries the block holds
    AddMember(heroId);
  }
}

void TKivgPartyInfo::LoadFromStream(TStream& stream) {
  try {
    TRecord::LoadFromStream(stream);
  } catch (...) {
    // A load that fails halfway must still leave arrays that agree with their counts.
    NormalizeArrays();
    // The caller still learns of the failure; faces and the map graphic are not refreshed on this
    // path.
    throw;
  }
  // Must run before the loop, which trusts MemberCount to match the ids in the block.
  NormalizeArrays();
  for (int32_t slot = 0; slot < MemberCount; ++slot) LoadFace(slot);
  if (GameParty != nullptr) GameParty->RefreshGraphic();
}

void TKivgPartyInfo::NormalizeArrays() {
  // Only a damaged file has counts and blocks that disagree; the smaller holds, so every
  // entry a count promises is really there.
  MemberCount =
      ClampTo<int32_t>(std::min<int64_t>(MemberCount, Members.size() / kIdSize), 0, kMaxMembers);
  // Also drops a stray odd byte: a count of 3 with 5 bytes gives 5 / 2 = 2 members and a block of
  // 4 bytes.
  Members.resize(static_cast<size_t>(MemberCount) * kIdSize);
  // An entry needs both its id and its count to survive; 10 id bytes with 4 counts hold 4 entries.
  const int64_t held = std::min<int64_t>(ItemIds.size() / kIdSize, ItemCounts.size());
  ItemKindCount = ClampTo<int32_t>(std::min<int64_t>(ItemKindCount, held), 0, kMaxItemId);
  const size_t kinds = static_cast<size_t>(ItemKindCount);
  ItemIds.resize(kinds * kIdSize);
  ItemCounts.resize(kinds);
  // Spent uses do not limit the stock: missing ones are filled in as 0.
  ItemUses.resize(kinds, 0);
}

// --- Roster

int32_t TKivgPartyInfo::MemberIdAt(int32_t index) const {
  if (index < 0 || index >= MemberCount) return 0;
  return BlockAt<uint16_t>(Members, index, 0);
}

void TKivgPartyInfo::AddMember(int32_t heroId) {
  if (MemberCount >= kMaxMembers || IsMember(heroId)) return;
  if (heroId < 1 || heroId > kMaxHeroId || !DbPlayer || !DbPlayer->Find(heroId)) return;
  // The count rises before the face is loaded, so the new slot already lies in the range
  // MemberIdAt accepts.
  BlockPut<uint16_t>(Members, MemberCount, static_cast<uint16_t>(heroId));
  ++MemberCount;
  LoadFace(MemberCount - 1);
}

void TKivgPartyInfo::RemoveMember(int32_t heroId) {
  int32_t slot = 0;
  while (slot < MemberCount && MemberIdAt(slot) != heroId) ++slot;
  if (slot == MemberCount) return;
  EraseAt(Members, static_cast<size_t>(slot) * kIdSize, kIdSize);
  --MemberCount;
  // Faces belong to slots, so those behind the gap are loaded again. With members 3, 7, 9,
  // removing 7 moves 9 to slot 1 and reloads that slot; the sheet of slot 2, now free, is not
  // touched.
  for (int32_t later = slot; later < MemberCount; ++later) LoadFace(later);
}

bool TKivgPartyInfo::IsMember(int32_t heroId) const {
  for (int32_t slot = 0; slot < MemberCount; ++slot)
    if (MemberIdAt(slot) == heroId) return true;
  return false;
}

TVellumSheet* TKivgPartyInfo::FaceSheetAt(int32_t slot) {
  // The limit is the number of sheets, not MemberCount, so an empty slot also yields a sheet.
  if (slot < 0 || slot >= kMaxMembers) return nullptr;
  return &faces_[static_cast<size_t>(slot)];
}

void TKivgPartyInfo::DrawFace(int32_t slot, int32_t x, int32_t y) {
  TVellumSheet* face = FaceSheetAt(slot);
  if (face && MainDraw) MainDraw->Board().Draw(x, y, face->GetBounds(), *face);
}

// --- Items

int32_t TKivgPartyInfo::ItemIndex(int32_t itemId) const {
  for (int32_t i = 0; i < ItemKindCount; ++i)
    if (ItemIdAt(i) == itemId) return i;
  return -1;
}

int32_t TKivgPartyInfo::ItemIdAt(int32_t index) const {
  if (index < 0 || index >= ItemKindCount) return 0;
  return BlockAt<uint16_t>(ItemIds, index, 0);
}

int32_t TKivgPartyInfo::ItemCountAt(int32_t index) const {
  if (index < 0 || index >= ItemKindCount) return 0;
  return BlockAt<uint8_t>(ItemCounts, index, 0);
}

int32_t TKivgPartyInfo::ItemCount(int32_t itemId) const {
  // For an absent item ItemIndex gives -1, which the range check in ItemCountAt turns into 0.
  return ItemCountAt(ItemIndex(itemId));
}

int32_t TKivgPartyInfo::SpentUses(int32_t itemId) const {
  const int32_t index = ItemIndex(itemId);
  return index < 0 ? 0 : BlockAt<uint8_t>(ItemUses, index, 0);
}

void TKivgPartyInfo::GainItem(int32_t itemId, int32_t count) {
  if (itemId < 1 || itemId > kMaxItemId || count <= 0) return;
  int32_t index = 0;
  for (; index < ItemKindCount; ++index) {
    const int32_t id = ItemIdAt(index);
    if (id == itemId) {
      // An entry already held keeps its spent uses; 98 held and 5 gained stops at 99.
      ItemCounts[static_cast<size_t>(index)] =
          ClampTo<uint8_t>(int64_t{ItemCountAt(index)} + count, 0, kMaxItemCount);
      return;
    }
    // Ids ascend, so the first larger one marks the insertion point: 7 gained into 2, 5, 9 goes in
    // at index 2.
    if (id > itemId) break;
  }
  const uint16_t id = static_cast<uint16_t>(itemId);
  const auto* idBytes = reinterpret_cast<const uint8_t*>(&id);
  // All three blocks grow at the same index before the count rises; a block left out would pair
  // later ids with the wrong counts or uses.
  ItemIds.insert(ItemIds.begin() + static_cast<ptrdiff_t>(index) * kIdSize, idBytes,
                 idBytes + kIdSize);
  ItemCounts.insert(ItemCounts.begin() + index,
                    static_cast<uint8_t>(std::min(count, kMaxItemCount)));
  ItemUses.insert(ItemUses.begin() + index, 0);
  ++ItemKindCount;
}

void TKivgPartyInfo::LoseItem(int32_t itemId, int32_t count) {
  const int32_t index = ItemIndex(itemId);
  if (count <= 0 || index < 0) return;
  // Losing more than is held ends at 0 rather than failing.
  const auto left = ClampTo<uint8_t>(int64_t{ItemCountAt(index)} - count, 0, kMaxItemCount);
  ItemCounts[static_cast<size_t>(index)] = left;
  ItemUses[static_cast<size_t>(index)] = 0;
  if (left == 0) RemoveItemAt(index);
}

// Expects an index inside the stock, which LoseItem has checked; the three blocks shrink together.
void TKivgPartyInfo::RemoveItemAt(int32_t index) {
  const auto at = static_cast<size_t>(index);
  EraseAt(ItemIds, at * kIdSize, kIdSize);
  EraseAt(ItemCounts, at, 1);
  EraseAt(ItemUses, at, 1);
  --ItemKindCount;
}

void TKivgPartyInfo::UseItemOnce(int32_t itemId) {
  const TKivItemItem* item = DbItem ? DbItem->Find(itemId) : nullptr;
  // Items with Uses 0 or with UseSkill set are not used up here.
  if (!item || item->Uses == 0 || item->UseSkill != 0) return;
  const int32_t index = ItemIndex(itemId);
  if (index < 0) return;
  const int64_t spent = int64_t{ItemUses[static_cast<size_t>(index)]} + 1;
  // With Uses 3, the first two uses store 1 and 2; the third takes one item, and LoseItem sets the
  // spent uses back to 0 for the next.
  if (spent >= item->Uses) {
    LoseItem(itemId, 1);
  } else {
    ItemUses[static_cast<size_t>(index)] = ClampTo<uint8_t>(spent, 0, UINT8_MAX);
  }
}

// Judges only the item and the current scene; whether the party holds one is not looked at.
bool TKivgPartyInfo::CanUseItem(int32_t itemId) const {
  const TKivItemItem* item = DbItem && itemId != 0 ? DbItem->Find(itemId) : nullptr;
  if (!item || !GameSystem) return false;
  switch (GameSystem->SceneCode) {
    case scnMenu:
      return CanUseInMenu(*item);
    case scnBattle:
      return CanUseInBattle(*item);
    default:
      return false;
  }
}

bool TKivgPartyInfo::CanUseInMenu(const TKivItemItem& item) const {
  const TKivSkillItem* skill = DbSkill ? DbSkill->Find(item.SkillId) : nullptr;
  // Relies on the scope values from ssUser to ssAllAllies being consecutive in the enumeration.
  const bool alliesScope = skill && skill->Scope >= ssUser && skill->Scope <= ssAllAllies;
  // An item with UseSkill whose skill has another scope is not refused yet; its type still decides
  // below.
  if (item.UseSkill != 0 && alliesScope) return true;
  if (item.Type == itMedicine || item.Type == itSkillBook || item.Type == itSeed) return true;
  if (item.Type == itSwitch) return item.SwitchOnField != 0;
  if (item.Type != itSpecial || !skill) return false;
  // Neither teleport nor escape works aboard a vehicle.
  const bool aboardVehicle = GameParty != nullptr && GameParty->Aboard != 0;
  switch (skill->Type) {
    case stTeleport:
      return GameSystem->TeleportAllowed != 0 && GameTeleports && GameTeleports->Count() > 1 &&
             !aboardVehicle;
    case stEscape:
      return GameSystem->EscapeAllowed != 0 && GameTeleports &&
             GameTeleports->EscapePoint().TeleportMap > 0 && !aboardVehicle;
    case stSwitch:
      return skill->SwitchOnField != 0;
    default: {
      // Any other skill must reach the party's side, have a member able to use the item, and touch
      // conditions, HP or SP.
      if (skill->Scope < ssUser || !AnyMemberCanUse(item)) return false;
      const std::vector<uint8_t>& flags = skill->ConditionFlags;
      // The stored flag count may differ from the block, so the smaller holds and a negative count
      // reads as 0: 5 flags with a count of 3 are searched up to the third.
      const size_t held =
          std::min(flags.size(), static_cast<size_t>(std::max(skill->ConditionFlagCount, 0)));
      const bool healsCondition =
          std::any_of(flags.begin(), flags.begin() + static_cast<ptrdiff_t>(held),
                      [](uint8_t flag) { return flag != 0; });
      return healsCondition || skill->AffectHp != 0 || skill->AffectSp != 0;
    }
  }
}

bool TKivgPartyInfo::CanUseInBattle(const TKivItemItem& item) const {
  // Unlike in the menu, UseSkill is enough here, whatever the skill's scope.
  if (item.UseSkill != 0) return true;
  if (item.Type == itMedicine) return item.FieldOnly == 0;
  if (item.Type == itSwitch) return item.SwitchInBattle != 0;
  // Skill books and seeds end here, so they work from the menu but not in battle.
  if (item.Type != itSpecial) return false;
  const TKivSkillItem* skill = DbSkill ? DbSkill->Find(item.SkillId) : nullptr;
  if (!skill) return false;
  return skill->IsNormal() || (skill->Type == stSwitch && skill->SwitchInBattle != 0);
}

// --- Gold

void TKivgPartyInfo::GainGold(int32_t amount) {
  // The 64-bit sum cannot overflow before it is clamped: 999990 + 50 gives 999999. A negative
  // amount lowers the gold, down to 0.
  Gold = ClampTo<int32_t>(int64_t{Gold} + amount, 0, kMaxGold);
}

void TKivgPartyInfo::LoseGold(int32_t amount) {
  Gold = ClampTo<int32_t>(int64_t{Gold} - amount, 0, kMaxGold);
}

// --- Timers

TKivgPartyInfo::TTimer TKivgPartyInfo::Timer(int32_t which) {
  // The result holds references, so writing through a local TTimer changes the saved fields
  // themselves.
  if (which == 0) return {Timer1Frames, Timer1Running, Timer1Visible, Timer1InBattle};
  return {Timer2Frames, Timer2Running, Timer2Visible, Timer2InBattle};
}

void TKivgPartyInfo::SetTimer(int32_t which, int32_t seconds) {
  constexpr int32_t kLastFrameOfSecond = kFramesPerSecond - 1;
  // The extra 59 frames let the first second show in full: 10 seconds become 659 frames, which
  // read as 10 until 60 frames have passed. Negative seconds end at 0.
  Timer(which).Frames = ClampTo<int32_t>(int64_t{seconds} * kFramesPerSecond + kLastFrameOfSecond,
                                         0, kMaxTimerFrames);
}

void TKivgPartyInfo::StartTimer(int32_t which, bool visible, bool inBattle) {
  TTimer timer = Timer(which);
  // Frames are left alone, so a stopped timer goes on from where it was.
  timer.Running = 1;
  timer.Visible = visible ? 1 : 0;
  timer.InBattle = inBattle ? 1 : 0;
}

void TKivgPartyInfo::StopTimer(int32_t which) {
  TTimer timer = Timer(which);
  timer.Running = 0;
  timer.Visible = 0;
  timer.InBattle = 0;
}

void TKivgPartyInfo::UpdateTimers() {
  UpdateTimer(Timer(0));
  UpdateTimer(Timer(1));
}

void TKivgPartyInfo::UpdateTimer(TTimer timer) {
  // A timer started at 0 frames stays flagged as running and begins to count once SetTimer gives
  // it frames.
  if (timer.Running == 0 || timer.Frames <= 0) return;
  --timer.Frames;
  // A new second shows, and page conditions test timer seconds.
  if (timer.Frames % kFramesPerSecond == kFramesPerSecond - 1 && GameMap != nullptr)
    GameMap->Events.RefreshPages();
  // The timer ends on reaching 0 whole seconds, not 0 frames: 659 falls to 59 in exactly 600
  // frames, or 10 seconds. The pages are refreshed before the flags drop.
  if (timer.Frames / kFramesPerSecond == 0) {
    timer.Running = 0;
    timer.Visible = 0;
    timer.InBattle = 0;
  }
}

// --- Counters and party figures

bool TKivgPartyInfo::TurnMatches(int32_t every, int32_t first) const {
  const int64_t turn = TurnCount;
  // Handled apart because the remainder below would divide by 0.
  if (every == 0) return turn == first;
  // With every 2 and first 5 this holds on turns 5, 7 and 9; the first test keeps out turns 1 and
  // 3, whose remainder matches too.
  return turn >= first && turn % every == int64_t{first} % every;
}

int32_t TKivgPartyInfo::AverageOf(int64_t sum, int32_t members) {
  if (members <= 0) return 1;
  const int64_t average = sum / members;
  // The division truncates, so 4 members with a sum of 3 would give 0 and get 1 instead.
  return average == 0 ? 1 : ClampTo<int32_t>(average, INT32_MIN, INT32_MAX);
}

int32_t TKivgPartyInfo::ExhaustionOf(int32_t members, int64_t hp, int64_t maxHp, int64_t sp,
                                     int64_t maxSp) {
  // An empty party has nobody to be tired.
  if (members <= 0) return 0;
  const double hpShare = static_cast<double>(hp) / static_cast<double>(maxHp == 0 ? 1 : maxHp);
  const double spShare = static_cast<double>(sp) / static_cast<double>(maxSp == 0 ? 1 : maxSp);
  // HP weighs twice as much as SP: half HP and full SP give (1 + 1) x 100 / 3, rounded to 67, so
  // exhaustion 33. A party whose maximum SP is 0 also gets 33 at full HP.
  const int32_t fresh = RoundEven((hpShare * 2 + spShare) * 100 / 3);
  return ClampTo<int32_t>(int64_t{kExhaustionMax} - fresh, 0, kExhaustionMax);
}

}  // namespace tessel
