/*
 * Describes the game-wide settings and the music, sound and test-party records nested in them as
 * tables that pair chunk numbers with members and reset values. The record base resets, loads and
 * saves by these tables. The overrides add what a table does not say: the first entries of two
 * byte blocks, the save counter and the 16-bit cut of equipment ids. The constructors call Clear,
 * which gives the plain members their first values.
 */
#include "database/system.h"

namespace tessel {

namespace {

// One 16-bit entry per start-party member or menu command.
constexpr int32_t kEntrySize = 2;
constexpr uint16_t kFirstHero = 1;
constexpr uint16_t kNoCommand = 0;
constexpr uint16_t kSlotIdMask = 0xFFFF;

// The count and the block are stored as separate fields and may disagree, so the index is held to
// the count first, and BlockAt is given 0 for an entry the block lacks. With a count of 2, index 2
// gives 0 even if the block holds a third entry.
int32_t CountedEntry(const std::vector<uint8_t>& block, int32_t count, int32_t index) {
  if (index < 0 || index >= count) return 0;
  return BlockAt<uint16_t>(block, index, 0);
}

}  // namespace

const TFieldTable<TKivMusic>& TKivMusic::Table() {
  using M = TKivMusic;
  static const TFieldTable<M> table{
      FString(1, "FileName", &M::FileName, false, kSoundOff),
      FInt(2, "FadeIn", &M::FadeIn, 0),
      FInt(3, "Volume", &M::Volume, 100),
      FInt(4, "Tempo", &M::Tempo, 100),
      FInt(5, "Balance", &M::Balance, 50),
  };
  return table;
}

// The cast yields null for a source of another type, a sound reference included, and the target
// then stays as it was. Neither this method nor SameAs walks the table, so a new field has to be
// added to both by hand.
void TKivMusic::Assign(TCatalogBaseItem& source) {
  if (auto* other = dynamic_cast<TKivMusic*>(&source)) {
    FileName = other->FileName;
    FadeIn = other->FadeIn;
    Volume = other->Volume;
    Tempo = other->Tempo;
    Balance = other->Balance;
  }
}

bool TKivMusic::SameAs(const TKivMusic& other) const {
  return FileName == other.FileName && FadeIn == other.FadeIn && Volume == other.Volume &&
         Tempo == other.Tempo && Balance == other.Balance;
}

const TFieldTable<TKivSound>& TKivSound::Table() {
  using S = TKivSound;
  // Number 2 is left out, so volume, tempo and balance have the same numbers 3, 4 and 5 as in the
  // music table.
  static const TFieldTable<S> table{
      FString(1, "FileName", &S::FileName, false, kSoundOff),
      FInt(3, "Volume", &S::Volume, 100),
      FInt(4, "Tempo", &S::Tempo, 100),
      FInt(5, "Balance", &S::Balance, 50),
  };
  return table;
}

void TKivSound::Assign(TCatalogBaseItem& source) {
  if (auto* other = dynamic_cast<TKivSound*>(&source)) {
    FileName = other->FileName;
    Volume = other->Volume;
    Tempo = other->Tempo;
    Balance = other->Balance;
  }
}

bool TKivSound::SameAs(const TKivSound& other) const {
  return FileName == other.FileName && Volume == other.Volume && Tempo == other.Tempo &&
         Balance == other.Balance;
}

const TFieldTable<TKivTestPlayerItem>& TKivTestPlayerItem::Table() {
  using P = TKivTestPlayerItem;
  // Makes the table entry of one slot. The index is captured by value because the static table
  // keeps the function after this call has returned, when a reference would dangle. Number 11 + k
  // serves Equipment[k], so 13 is slot 2.
  const auto slot = [](int32_t id, const char* name, size_t index) {
    return FCustom<P>(
        id, name, [index](P& r, TCatalogVarData& v, bool) { v.SetInteger(r.Equipment[index], 0); });
  };
  static const TFieldTable<P> table{
      FInt(1, "HeroId", &P::HeroId, 1), FInt(2, "Level", &P::Level, 1), slot(11, "Equipment0", 0),
      slot(12, "Equipment1", 1),        slot(13, "Equipment2", 2),      slot(14, "Equipment3", 3),
      slot(15, "Equipment4", 4),
  };
  return table;
}

void TKivTestPlayerItem::Clear() {
  TRecord::Clear();
  // The slots are bound through functions, not member pointers; this fill makes them empty
  // whatever they held before.
  Equipment.fill(0);
}

void TKivTestPlayerItem::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  // Runs after the base load, which may bring in wider values: a stored 65537 becomes 1, and -1
  // becomes 65535.
  for (int32_t& id : Equipment) id &= kSlotIdMask;
}

int32_t TKivTestPlayerItem::GetEquipment(int32_t slot) const {
  // The test has to come before the cast, which would turn a negative slot into a huge index.
  if (slot < 0 || slot >= kSlots) return 0;
  return Equipment[static_cast<size_t>(slot)];
}

const TFieldTable<TKivSystem>& TKivSystem::Table() {
  using S = TKivSystem;
  static const TFieldTable<S> table{
      FInt(10, "Value10", &S::Value10, 2000),
      FString(11, "BoatSheet", &S::BoatSheet),
      FString(12, "ShipSheet", &S::ShipSheet),
      FString(13, "AirshipSheet", &S::AirshipSheet),
      FInt(14, "BoatIndex", &S::BoatIndex, 0),
      FInt(15, "ShipIndex", &S::ShipIndex, 0),
      FInt(16, "AirshipIndex", &S::AirshipIndex, 0),
      FString(17, "TitlePicture", &S::TitlePicture),
      FString(18, "GameOverPicture", &S::GameOverPicture),
      FString(19, "SystemGraphic", &S::SystemGraphic),
      FString(20, "System2Graphic", &S::System2Graphic),
      FInt(21, "StartPartyCount", &S::StartPartyCount, 1),
      FDynamic<S>(
          22, "StartParty", &S::StartParty,
          [](const S& r) { return CountedBlockSize(r.StartParty, r.StartPartyCount, kEntrySize); }),
      FInt(26, "MenuCommandCount", &S::MenuCommandCount, 1),
      FDynamic<S>(27, "MenuCommands", &S::MenuCommands,
                  [](const S& r) {
                    // The count is in entries while the vector holds bytes, so the entry size of 2
                    // goes along with it.
                    return CountedBlockSize(r.MenuCommands, r.MenuCommandCount, kEntrySize);
                  }),
      FNested(31, "TitleMusic", &S::TitleMusic),
      FNested(32, "BattleMusic", &S::BattleMusic),
      FNested(33, "VictoryMusic", &S::VictoryMusic),
      FNested(34, "InnMusic", &S::InnMusic),
      FNested(35, "BoatMusic", &S::BoatMusic),
      FNested(36, "ShipMusic", &S::ShipMusic),
      FNested(37, "AirshipMusic", &S::AirshipMusic),
      FNested(38, "GameOverMusic", &S::GameOverMusic),
      FNested(41, "CursorSound", &S::CursorSound),
      FNested(42, "DecisionSound", &S::DecisionSound),
      FNested(43, "CancelSound", &S::CancelSound),
      FNested(44, "BuzzerSound", &S::BuzzerSound),
      FNested(45, "BattleStartSound", &S::BattleStartSound),
      FNested(46, "EscapeSound", &S::EscapeSound),
      FNested(47, "EnemyAttackSound", &S::EnemyAttackSound),
      FNested(48, "EnemyDamageSound", &S::EnemyDamageSound),
      FNested(49, "ActorDamageSound", &S::ActorDamageSound),
      FNested(50, "EvasionSound", &S::EvasionSound),
      FNested(51, "EnemyDefeatSound", &S::EnemyDefeatSound),
      FNested(52, "ItemUseSound", &S::ItemUseSound),
      FFixed(61, "TeleportEraseTransition", &S::TeleportEraseTransition),
      FFixed(62, "TeleportShowTransition", &S::TeleportShowTransition),
      FFixed(63, "BattleStartEraseTransition", &S::BattleStartEraseTransition),
      FFixed(64, "BattleStartShowTransition", &S::BattleStartShowTransition),
      FFixed(65, "BattleEndEraseTransition", &S::BattleEndEraseTransition),
      FFixed(66, "BattleEndShowTransition", &S::BattleEndShowTransition),
      FInt(71, "WindowTiled", &S::WindowTiled, 0),
      FInt(72, "FontFlag", &S::FontFlag, 0),
      FInt(81, "Value81", &S::Value81, 1),
      FFixed(82, "Value82", &S::Value82, uint8_t{1}),
      FString(84, "TestBackdrop", &S::TestBackdrop),
      FNested(85, "TestParty", &S::TestParty),
      FInt(91, "SaveCount", &S::SaveCount, 0),
      FInt(94, "Value94", &S::Value94, 1),
      FInt(95, "Value95", &S::Value95, 0),
      FInt(96, "Value96", &S::Value96, 0),
      FInt(97, "EquipByClass", &S::EquipByClass, 0),
      FInt(98, "Value98", &S::Value98, 0),
      FInt(99, "ShowFrame", &S::ShowFrame, 0),
      FString(100, "FrameGraphic", &S::FrameGraphic),
      FByte(101, "MirrorAnimations", &S::MirrorAnimations, 0),
  };
  return table;
}

// The table resets both counts to 1, and the two blocks are then given one 2-byte entry to match.
// After a reset GetStartMember(0) gives 1 and GetStartMember(1) gives 0. Changing a default count
// means changing its block here as well.
void TKivSystem::Clear() {
  TRecord::Clear();
  // Each block is sized before its entry is written: growing an emptied vector here makes
  // g++ -O3 warn of a copy out of bounds that cannot happen.
  StartParty.assign(sizeof(uint16_t), 0);
  BlockPut<uint16_t>(StartParty, 0, kFirstHero);
  // The single menu entry gets a defined code: 0, an empty row.
  MenuCommands.assign(sizeof(uint16_t), 0);
  BlockPut<uint16_t>(MenuCommands, 0, kNoCommand);
}

void TKivSystem::SaveToStream(TStream& stream) {
  // Raised before the write so that the stream gets the new number: the first save after a reset
  // stores 1. The record keeps the raised count even if the write throws.
  ++SaveCount;
  TRecord::SaveToStream(stream);
}

int32_t TKivSystem::GetStartMember(int32_t index) const {
  return CountedEntry(StartParty, StartPartyCount, index);
}

// A stored code 0 and an index out of range give the same result, so a caller needing the number
// of rows must read MenuCommandCount.
int32_t TKivSystem::GetMenuCommand(int32_t index) const {
  return CountedEntry(MenuCommands, MenuCommandCount, index);
}

// The pointers lead into this object, so writing through them changes the settings, and they must
// not outlive it. Element i is field 31 + i: element 3 is the inn music, field 34.
std::array<TKivMusic*, 8> TKivSystem::Musics() {
  return {&TitleMusic, &BattleMusic, &VictoryMusic, &InnMusic,
          &BoatMusic,  &ShipMusic,   &AirshipMusic, &GameOverMusic};
}

// Element i is field 41 + i, so element 10 is the enemy defeat sound, field 51.
std::array<TKivSound*, 12> TKivSystem::Sounds() {
  return {&CursorSound,      &DecisionSound, &CancelSound,      &BuzzerSound,
          &BattleStartSound, &EscapeSound,   &EnemyAttackSound, &EnemyDamageSound,
          &ActorDamageSound, &EvasionSound,  &EnemyDefeatSound, &ItemUseSound};
}

}  // namespace tessel
