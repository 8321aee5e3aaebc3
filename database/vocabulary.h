#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/field_table.h"

namespace tessel {

// The eleven messages of one shop type. Its strings are chunks of the vocabulary record.
struct TKivVocabularyShop {
  std::string Greeting;       // when the shop opens
  std::string GreetingAgain;  // back at the top menu after a deal
  std::string BuyCommand;     // the three commands
  std::string SellCommand;
  std::string LeaveCommand;
  std::string BuyPrompt;        // heads the goods list
  std::string BuyCountPrompt;   // the quantity box when buying
  std::string Bought;           // after a purchase
  std::string SellPrompt;       // heads the party's items
  std::string SellCountPrompt;  // the quantity box when selling
  std::string Sold;             // after a sale
};

// The five messages of one inn type.
struct TKivVocabularyInn {
  std::string PriceIntro;  // the offer: intro, price, currency unit, outro
  std::string PriceOutro;
  std::string StayQuestion;
  std::string StayChoice;  // drawn in colour 3 when the party cannot pay
  std::string LeaveChoice;
};

// Every word and message the game may word in its own way (database table 21). Every
// chunk is a string, always written; a record without chunks has every text empty.
class TKivVocabulary : public TRecord<TKivVocabulary, TCatalogBaseItem> {
 public:
  static constexpr int32_t kShopKinds = 3;
  static constexpr int32_t kInnKinds = 2;
  // Texts the engine does not show but carries for the file's sake.
  static constexpr int32_t kKeptTexts = 27;

  TKivVocabulary() { Clear(); }

  std::string FirstStrikeMessage;   // battle start, after the start message, on a first strike
  std::string EscapeFailedMessage;  // after a failed escape
  std::string VictoryMessage;       // first line of the victory message
  std::string DefeatMessage;        // battle lost
  std::string ExpGainedMessage;     // after the experience total
  std::string GoldGainedIntro;      // before the gold amount
  std::string GoldGainedOutro;      // after the gold amount and the currency unit
  std::string ItemFoundMessage;     // after the name of an item found
  std::string LevelUpMessage;       // after the hero, the level word and the new level
  std::string SkillLearnedMessage;  // after the name of a learned skill
  std::string BattleStartMessage;   // battle start, shown first when not empty
  std::string MissText;             // pop-up on a battler that an attack or skill misses
  std::string PossessedLabel;       // count held in stock
  std::string EquippedLabel;        // count equipped by the party
  std::string CurrencyUnit;         // after every gold amount
  std::string FightCommand;         // party battle commands
  std::string AutoCommand;
  std::string EscapeCommand;
  std::string ItemsCommand;  // main menu command codes 1 to 4
  std::string SkillsCommand;
  std::string EquipCommand;
  std::string SaveCommand;
  std::string QuitCommand;     // last entry of the main menu
  std::string NewGameCommand;  // title screen
  std::string ContinueCommand;
  std::string ShutdownCommand;
  std::string StatusCommand;  // main menu command codes 5 to 7
  std::string RowCommand;
  std::string OrderCommand;
  std::string WaitOnCommand;   // menu code 8 while battle gauges wait
  std::string WaitOffCommand;  // menu code 8 while they run
  std::string LevelWord;       // status screen and level-up message
  std::string HpWord;
  std::string SpWord;
  std::string NormalStatus;  // condition name of a battler without conditions
  std::string ExpWord;
  std::string LevelShort;
  std::string HpShort;
  std::string SpShort;
  std::string SpCostLabel;
  std::string AttackWord;  // parameter names
  std::string DefenseWord;
  std::string SpiritWord;
  std::string AgilityWord;
  std::string WeaponWord;  // equipment slot labels
  std::string Slot1Word;
  std::string Slot2Word;
  std::string Slot3Word;
  std::string Slot4Word;
  std::string SavePrompt;    // save screen help line
  std::string LoadPrompt;    // load screen help line
  std::string FileWord;      // before a save slot number
  std::string QuitQuestion;  // end-game confirmation
  std::string QuitYes;
  std::string QuitNo;

  std::array<TKivVocabularyShop, kShopKinds> Shops;
  std::array<TKivVocabularyInn, kInnKinds> Inns;
  std::array<std::string, kKeptTexts> KeptTexts;  // chunks 11 to 35, 104 and 105

  static const TFieldTable<TKivVocabulary>& Table();

  // Shop set 0, 1 or 2; nullptr for any other kind (it comes from an event command).
  const TKivVocabularyShop* GetShopTerms(int32_t kind) const;
  // Inn set 0 or 1; nullptr otherwise.
  const TKivVocabularyInn* GetInnTerms(int32_t kind) const;
};

}  // namespace tessel
