#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/field_table.h"

namespace tessel {

// The name of a music or sound reference that plays nothing.
inline constexpr const char* kSoundOff = "(OFF)";

// A music reference: file in "Music" without extension, fade-in, volume, tempo, balance.
// Reset: "(OFF)", no fade, volume 100, tempo 100, balance 50. The name defaults to empty
// but resets to "(OFF)", so it is always written.
class TKivMusic : public TRecord<TKivMusic, TCatalogBaseItem> {
 public:
  TKivMusic() { Clear(); }

  std::string FileName;
  int32_t FadeIn;   // milliseconds
  int32_t Volume;   // 0 to 100
  int32_t Tempo;    // percent
  int32_t Balance;  // 0 left to 100 right, 50 centre

  static const TFieldTable<TKivMusic>& Table();
  // Copies every field from another music reference; any other source is ignored.
  void Assign(TCatalogBaseItem& source) override;
  // True when all five fields are equal (names compared exactly).
  bool SameAs(const TKivMusic& other) const;
};

// A sound-effect reference: file in "Sound", volume, tempo, balance (no chunk 2).
class TKivSound : public TRecord<TKivSound, TCatalogBaseItem> {
 public:
  TKivSound() { Clear(); }

  std::string FileName;
  int32_t Volume;
  int32_t Tempo;
  int32_t Balance;

  static const TFieldTable<TKivSound>& Table();
  // Copies every field from another sound reference; any other source is ignored.
  void Assign(TCatalogBaseItem& source) override;
  // True when all four fields are equal.
  bool SameAs(const TKivSound& other) const;
};

// One member of the battle-test party.
class TKivTestPlayerItem : public TRecord<TKivTestPlayerItem> {
 public:
  static constexpr int32_t kSlots = 5;

  explicit TKivTestPlayerItem(int32_t id) : TRecord(id) { Clear(); }

  int32_t HeroId;  // hero (table 11)
  int32_t Level;   // starting level
  // Item id per equipment slot (slot k takes items of type k + 1); 0 is empty. Each is a
  // 16-bit id: loading keeps the low 16 bits of the stored value.
  std::array<int32_t, kSlots> Equipment;

  static const TFieldTable<TKivTestPlayerItem>& Table();
  void Clear() override;
  void LoadFromStream(TStream& stream) override;
  // The item id of slot 0 to 4; 0 for any other slot.
  int32_t GetEquipment(int32_t slot) const;
};

// The battle-test party, in order.
class TKivTestPlayer : public TTypedCatalog<TKivTestPlayerItem> {};

// Main-menu command codes of TKivSystem::MenuCommands; any other code is an empty row.
enum TKivMenuCommand : int32_t {
  mcmItems = 1,
  mcmSkills = 2,
  mcmEquipment = 3,
  mcmSave = 4,
  mcmStatus = 5,
  mcmRow = 6,
  mcmOrder = 7,
  mcmWaitToggle = 8,
};

// The game-wide settings (database table 22).
class TKivSystem : public TRecord<TKivSystem, TCatalogBaseItem> {
 public:
  TKivSystem() { Clear(); }

  int32_t Value10;        // carried, not read
  std::string BoatSheet;  // character sheets of the three vehicles
  std::string ShipSheet;
  std::string AirshipSheet;
  int32_t BoatIndex;  // character index in each vehicle's sheet
  int32_t ShipIndex;
  int32_t AirshipIndex;
  std::string TitlePicture;     // in "Title"
  std::string GameOverPicture;  // in "GameOver"
  std::string SystemGraphic;    // window skin in "System"
  std::string System2Graphic;   // in "System2"
  int32_t StartPartyCount;
  std::vector<uint8_t> StartParty;  // StartPartyCount 16-bit hero ids
  int32_t MenuCommandCount;
  std::vector<uint8_t> MenuCommands;  // MenuCommandCount 16-bit TKivMenuCommand codes

  TKivMusic TitleMusic;
  TKivMusic BattleMusic;
  TKivMusic VictoryMusic;
  TKivMusic InnMusic;
  TKivMusic BoatMusic;
  TKivMusic ShipMusic;
  TKivMusic AirshipMusic;
  TKivMusic GameOverMusic;

  TKivSound CursorSound;
  TKivSound DecisionSound;
  TKivSound CancelSound;
  TKivSound BuzzerSound;
  TKivSound BattleStartSound;
  TKivSound EscapeSound;
  TKivSound EnemyAttackSound;
  TKivSound EnemyDamageSound;
  TKivSound ActorDamageSound;
  TKivSound EvasionSound;
  TKivSound EnemyDefeatSound;
  TKivSound ItemUseSound;

  // Transition types (0 to 19, 20 none); one-byte fixed blocks.
  uint8_t TeleportEraseTransition;
  uint8_t TeleportShowTransition;
  uint8_t BattleStartEraseTransition;
  uint8_t BattleStartShowTransition;
  uint8_t BattleEndEraseTransition;
  uint8_t BattleEndShowTransition;

  int32_t WindowTiled;       // window backgrounds: 0 stretched, otherwise tiled
  int32_t FontFlag;          // non-zero the first game font, 0 the second
  int32_t Value81;           // carried, not read
  uint8_t Value82;           // carried, not read (a one-byte fixed block)
  std::string TestBackdrop;  // battle-test backdrop
  TKivTestPlayer TestParty;  // battle-test party
  int32_t SaveCount;         // raised by one each time the record is saved
  int32_t Value94;           // carried, not read
  int32_t Value95;
  int32_t Value96;
  int32_t EquipByClass;      // non-zero: equipment and menu item use by class, else by hero
  int32_t Value98;           // carried, not read
  int32_t ShowFrame;         // 1: the frame picture is drawn over the field
  std::string FrameGraphic;  // in "Frame"
  uint8_t MirrorAnimations;  // non-zero: battle animations follow the battler's facing

  static const TFieldTable<TKivSystem>& Table();
  // Resets every field: a start party of hero 1 and one menu command of code 0.
  void Clear() override;
  // Raises SaveCount by one, then saves as any record.
  void SaveToStream(TStream& stream) override;

  // The hero id at a 0-based index; 0 outside 0 .. StartPartyCount - 1 and past the
  // entries the loaded block holds.
  int32_t GetStartMember(int32_t index) const;
  // The menu command code at a 0-based index; 0 out of range, as above.
  int32_t GetMenuCommand(int32_t index) const;

  // The music references in chunk order (title, battle, victory, inn, boat, ship, airship,
  // game over) and the sound references (cursor ... item use).
  std::array<TKivMusic*, 8> Musics();
  std::array<TKivSound*, 12> Sounds();
};

}  // namespace tessel
