/*
 * Maps the numbered chunks of the vocabulary record to the strings that hold them, and hands out
 * the shop and inn texts by kind. A single table, built on the first request, describes the
 * fields; it belongs to no record, so the callbacks of the entries made here receive the record to
 * work on as r. Plain members get their entry from FString, while texts inside arrays go through
 * three local helpers that fix the array position and, for shops and inns, the member as well. The
 * two getters point into the same Shops and Inns arrays that those entries address, so they show
 * the record's current texts.
 */
#include "database/vocabulary.h"

namespace tessel {

namespace {

using V = TKivVocabulary;
using TEntry = TFieldTable<V>::TEntry;

// Entry for a text in KeptTexts, which has no member of its own to point at. The lambdas capture
// index by value, because they run long after this call has returned. The index is not checked, so
// it must stay below kKeptTexts: chunks 11 to 35 use id - 11 (chunk 35 is at 24), then 104 and 105
// take 25 and 26. Another kept chunk needs a larger kKeptTexts and an unused index, as two entries
// with the same index would share one string.
TEntry FKept(int32_t id, const char* name, size_t index) {
  return {id, name, [=](V& r, TCatalogVarData& v, bool) { v.SetString(r.KeptTexts[index], false); },
          [=](V& r) { r.KeptTexts[index].clear(); }};
}

// Entry for one message of one shop set: kind picks the element of Shops and the member pointer
// picks the string in it, so one helper serves all three sets. Neither lambda checks kind, which
// must be below kShopKinds. The ids in the table step by 13 from one set to the next although a
// set has eleven messages: Greeting is 41, 54 and 67, and Sold of set 2 is 41 + 2 * 13 + 10 = 77.
TEntry FShop(int32_t id, const char* name, size_t kind, std::string TKivVocabularyShop::*field) {
  return {id, name,
          [=](V& r, TCatalogVarData& v, bool) { v.SetString(r.Shops[kind].*field, false); },
          [=](V& r) { (r.Shops[kind].*field).clear(); }};
}

// Works like FShop, but on Inns, with kind below kInnKinds. The two sets follow each other without
// a gap, five ids apiece: StayChoice of set 1 is 80 + 5 + 3 = 88.
TEntry FInn(int32_t id, const char* name, size_t kind, std::string TKivVocabularyInn::*field) {
  return {id, name,
          [=](V& r, TCatalogVarData& v, bool) { v.SetString(r.Inns[kind].*field, false); },
          [=](V& r) { (r.Inns[kind].*field).clear(); }};
}

}  // namespace

// The id ties a string to its chunk, so changing one makes existing data land in another text or
// in none. Ids rise through the list without repeats but with gaps, such as 3, 40, 52 and 53, so
// an id can't be worked out from an entry's position.
const TFieldTable<TKivVocabulary>& TKivVocabulary::Table() {
  // Being a function-local static, the table is built once, on the first call, and shared by all
  // records afterwards; the returned reference stays good until the program shuts down.
  static const TFieldTable<V> table{
      FString(2, "FirstStrikeMessage", &V::FirstStrikeMessage, false),
      FString(4, "EscapeFailedMessage", &V::EscapeFailedMessage, false),
      FString(5, "VictoryMessage", &V::VictoryMessage, false),
      FString(6, "DefeatMessage", &V::DefeatMessage, false),
      FString(7, "ExpGainedMessage", &V::ExpGainedMessage, false),
      FString(8, "GoldGainedIntro", &V::GoldGainedIntro, false),
      FString(9, "GoldGainedOutro", &V::GoldGainedOutro, false),
      FString(10, "ItemFoundMessage", &V::ItemFoundMessage, false),
      FKept(11, "Text11", 0),
      FKept(12, "Text12", 1),
      FKept(13, "Text13", 2),
      FKept(14, "Text14", 3),
      FKept(15, "Text15", 4),
      FKept(16, "Text16", 5),
      FKept(17, "Text17", 6),
      FKept(18, "Text18", 7),
      FKept(19, "Text19", 8),
      FKept(20, "Text20", 9),
      FKept(21, "Text21", 10),
      FKept(22, "Text22", 11),
      FKept(23, "Text23", 12),
      FKept(24, "Text24", 13),
      FKept(25, "Text25", 14),
      FKept(26, "Text26", 15),
      FKept(27, "Text27", 16),
      FKept(28, "Text28", 17),
      FKept(29, "Text29", 18),
      FKept(30, "Text30", 19),
      FKept(31, "Text31", 20),
      FKept(32, "Text32", 21),
      FKept(33, "Text33", 22),
      FKept(34, "Text34", 23),
      FKept(35, "Text35", 24),
      FString(36, "LevelUpMessage", &V::LevelUpMessage, false),
      FString(37, "SkillLearnedMessage", &V::SkillLearnedMessage, false),
      FString(38, "BattleStartMessage", &V::BattleStartMessage, false),
      FString(39, "MissText", &V::MissText, false),
      FShop(41, "Shop0Greeting", 0, &TKivVocabularyShop::Greeting),
      FShop(42, "Shop0GreetingAgain", 0, &TKivVocabularyShop::GreetingAgain),
      FShop(43, "Shop0BuyCommand", 0, &TKivVocabularyShop::BuyCommand),
      FShop(44, "Shop0SellCommand", 0, &TKivVocabularyShop::SellCommand),
      FShop(45, "Shop0LeaveCommand", 0, &TKivVocabularyShop::LeaveCommand),
      FShop(46, "Shop0BuyPrompt", 0, &TKivVocabularyShop::BuyPrompt),
      FShop(47, "Shop0BuyCountPrompt", 0, &TKivVocabularyShop::BuyCountPrompt),
      FShop(48, "Shop0Bought", 0, &TKivVocabularyShop::Bought),
      FShop(49, "Shop0SellPrompt", 0, &TKivVocabularyShop::SellPrompt),
      FShop(50, "Shop0SellCountPrompt", 0, &TKivVocabularyShop::SellCountPrompt),
      FShop(51, "Shop0Sold", 0, &TKivVocabularyShop::Sold),
      FShop(54, "Shop1Greeting", 1, &TKivVocabularyShop::Greeting),
      FShop(55, "Shop1GreetingAgain", 1, &TKivVocabularyShop::GreetingAgain),
      FShop(56, "Shop1BuyCommand", 1, &TKivVocabularyShop::BuyCommand),
      FShop(57, "Shop1SellCommand", 1, &TKivVocabularyShop::SellCommand),
      FShop(58, "Shop1LeaveCommand", 1, &TKivVocabularyShop::LeaveCommand),
      FShop(59, "Shop1BuyPrompt", 1, &TKivVocabularyShop::BuyPrompt),
      FShop(60, "Shop1BuyCountPrompt", 1, &TKivVocabularyShop::BuyCountPrompt),
      FShop(61, "Shop1Bought", 1, &TKivVocabularyShop::Bought),
      FShop(62, "Shop1SellPrompt", 1, &TKivVocabularyShop::SellPrompt),
      FShop(63, "Shop1SellCountPrompt", 1, &TKivVocabularyShop::SellCountPrompt),
      FShop(64, "Shop1Sold", 1, &TKivVocabularyShop::Sold),
      FShop(67, "Shop2Greeting", 2, &TKivVocabularyShop::Greeting),
      FShop(68, "Shop2GreetingAgain", 2, &TKivVocabularyShop::GreetingAgain),
      FShop(69, "Shop2BuyCommand", 2, &TKivVocabularyShop::BuyCommand),
      FShop(70, "Shop2SellCommand", 2, &TKivVocabularyShop::SellCommand),
      FShop(71, "Shop2LeaveCommand", 2, &TKivVocabularyShop::LeaveCommand),
      FShop(72, "Shop2BuyPrompt", 2, &TKivVocabularyShop::BuyPrompt),
      FShop(73, "Shop2BuyCountPrompt", 2, &TKivVocabularyShop::BuyCountPrompt),
      FShop(74, "Shop2Bought", 2, &TKivVocabularyShop::Bought),
      FShop(75, "Shop2SellPrompt", 2, &TKivVocabularyShop::SellPrompt),
      FShop(76, "Shop2SellCountPrompt", 2, &TKivVocabularyShop::SellCountPrompt),
      FShop(77, "Shop2Sold", 2, &TKivVocabularyShop::Sold),
      FInn(80, "Inn0PriceIntro", 0, &TKivVocabularyInn::PriceIntro),
      FInn(81, "Inn0PriceOutro", 0, &TKivVocabularyInn::PriceOutro),
      FInn(82, "Inn0StayQuestion", 0, &TKivVocabularyInn::StayQuestion),
      FInn(83, "Inn0StayChoice", 0, &TKivVocabularyInn::StayChoice),
      FInn(84, "Inn0LeaveChoice", 0, &TKivVocabularyInn::LeaveChoice),
      FInn(85, "Inn1PriceIntro", 1, &TKivVocabularyInn::PriceIntro),
      FInn(86, "Inn1PriceOutro", 1, &TKivVocabularyInn::PriceOutro),
      FInn(87, "Inn1StayQuestion", 1, &TKivVocabularyInn::StayQuestion),
      FInn(88, "Inn1StayChoice", 1, &TKivVocabularyInn::StayChoice),
      FInn(89, "Inn1LeaveChoice", 1, &TKivVocabularyInn::LeaveChoice),
      FString(92, "PossessedLabel", &V::PossessedLabel, false),
      FString(93, "EquippedLabel", &V::EquippedLabel, false),
      FString(95, "CurrencyUnit", &V::CurrencyUnit, false),
      FString(101, "FightCommand", &V::FightCommand, false),
      FString(102, "AutoCommand", &V::AutoCommand, false),
      FString(103, "EscapeCommand", &V::EscapeCommand, false),
      FKept(104, "Text104", 25),
      FKept(105, "Text105", 26),
      FString(106, "ItemsCommand", &V::ItemsCommand, false),
      FString(107, "SkillsCommand", &V::SkillsCommand, false),
      FString(108, "EquipCommand", &V::EquipCommand, false),
      FString(110, "SaveCommand", &V::SaveCommand, false),
      FString(112, "QuitCommand", &V::QuitCommand, false),
      FString(114, "NewGameCommand", &V::NewGameCommand, false),
      FString(115, "ContinueCommand", &V::ContinueCommand, false),
      FString(117, "ShutdownCommand", &V::ShutdownCommand, false),
      FString(118, "StatusCommand", &V::StatusCommand, false),
      FString(119, "RowCommand", &V::RowCommand, false),
      FString(120, "OrderCommand", &V::OrderCommand, false),
      FString(121, "WaitOnCommand", &V::WaitOnCommand, false),
      FString(122, "WaitOffCommand", &V::WaitOffCommand, false),
      FString(123, "LevelWord", &V::LevelWord, false),
      FString(124, "HpWord", &V::HpWord, false),
      FString(125, "SpWord", &V::SpWord, false),
      FString(126, "NormalStatus", &V::NormalStatus, false),
      FString(127, "ExpWord", &V::ExpWord, false),
      FString(128, "LevelShort", &V::LevelShort, false),
      FString(129, "HpShort", &V::HpShort, false),
      FString(130, "SpShort", &V::SpShort, false),
      FString(131, "SpCostLabel", &V::SpCostLabel, false),
      FString(132, "AttackWord", &V::AttackWord, false),
      FString(133, "DefenseWord", &V::DefenseWord, false),
      FString(134, "SpiritWord", &V::SpiritWord, false),
      FString(135, "AgilityWord", &V::AgilityWord, false),
      FString(136, "WeaponWord", &V::WeaponWord, false),
      FString(137, "Slot1Word", &V::Slot1Word, false),
      FString(138, "Slot2Word", &V::Slot2Word, false),
      FString(139, "Slot3Word", &V::Slot3Word, false),
      FString(140, "Slot4Word", &V::Slot4Word, false),
      FString(146, "SavePrompt", &V::SavePrompt, false),
      FString(147, "LoadPrompt", &V::LoadPrompt, false),
      FString(148, "FileWord", &V::FileWord, false),
      FString(151, "QuitQuestion", &V::QuitQuestion, false),
      FString(152, "QuitYes", &V::QuitYes, false),
      FString(153, "QuitNo", &V::QuitNo, false),
  };
  return table;
}

// The result points into this record, not to a copy: it must not outlive the record, and it shows
// any later change to the texts.
const TKivVocabularyShop* TKivVocabulary::GetShopTerms(int32_t kind) const {
  // Both bounds are tested while kind is still signed. After the cast below, -1 would be a huge
  // index, and operator[] of std::array does no check of its own.
  if (kind < 0 || kind >= kShopKinds) return nullptr;
  return &Shops[static_cast<size_t>(kind)];
}

// Same contract as GetShopTerms, with the smaller limit: kind 2 is a valid shop set but gives
// nullptr here, so callers need to test each result separately.
const TKivVocabularyInn* TKivVocabulary::GetInnTerms(int32_t kind) const {
  if (kind < 0 || kind >= kInnKinds) return nullptr;
  return &Inns[static_cast<size_t>(kind)];
}

}  // namespace tessel
