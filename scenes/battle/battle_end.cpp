/*
 * Closes a battle: it adds up and hands over the rewards of a win, shows the closing messages, and
 * sends the game on to the field or to the game over. Victory, Defeat and Abort all finish in
 * EndBattle, which writes the result, resets the scene, picks the next scene code and throws
 * EKivBattleEnd, so code placed after a call to it does not run. Messages block by running nested
 * frames until their window is done. ReturnToField runs just before the final throw.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "database/condition.h"
#include "database/database.h"
#include "database/item.h"
#include "database/vocabulary.h"
#include "media/input/multi_input.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/field/field_scene.h"
#include "scenes/main_form.h"
#include "scenes/windows/message_pool.h"
#include "scenes/windows/message_window.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/party_info.h"
#include "state/screen.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {
namespace {

// Timed waits of the end sequences.
constexpr int32_t kVictoryWait = 30;
constexpr int32_t kDefeatWait = 60;
constexpr int32_t kBattleTestWait = 30;

// The message codes the victory lines use: a pause for a key, a short pause, and the narrow
// space between a number and its word.
constexpr const char* kPauseForKey = "\\|";
constexpr const char* kShortPause = "\\.";
constexpr char kNarrowSpace = '\x01';

// Equipment slots 1 to 4 (shield to accessory) and the item types that go there.
constexpr int32_t kFirstArmourSlot = 1;
constexpr int32_t kLastArmourSlot = 4;
// An armour whose conditions are put on its wearer.
constexpr int32_t kConditionsOnWearer = 1;

// Negative sums become 0, so Victory shows no line for them; 3,000,000,000 becomes 2,147,483,647.
int32_t SaturatedInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// A missing window counts as done, otherwise WaitForMessageWindow would run frames without end.
bool MessageWindowDone() {
  return !MessageWindow || !MessageWindow->IsCreated() || MessageWindow->CloseStep > 0;
}

bool IsArmour(uint8_t type) {
  return type >= itArmorFirst && type <= itArmorLast;
}

}  // namespace

void TKivBattleScene::Victory() {
  // Set before the first wait: UpdateFrame counts down only in bpRunning, so the frames run from
  // here cannot call Victory a second time.
  EndPhase = bpVictory;
  if (GameSystem) GameSystem->PlayMusic(GameSystem->GetVictoryMusic(), false);
  // Least and most are equal, so no key shortens this wait: the frame index stops at 29 and never
  // reaches the 30 that WaitFrames asks for.
  WaitFrames(kVictoryWait, kVictoryWait);
  MessageBox->Close();

  // Sums are wide: a troop of strong monsters passes 32 bits before the gain is clamped.
  int64_t exp = 0, gold = 0;
  std::vector<int32_t> drops;
  if (GameEnemies)
    for (int32_t i = 0; i < GameEnemies->Count(); ++i) {
      const TKivgMonsterItem& enemy = GameEnemies->GetAt(i);
      if (!enemy.Present) continue;
      exp += enemy.ExpReward();
      gold += enemy.GoldReward();
      // Each enemy rolls for itself, so an item can be listed twice; it then gets two messages and
      // is given twice.
      if (enemy.DropItem() > 0 && Random(100) < enemy.DropChance())
        drops.push_back(enemy.DropItem());
    }
  const int32_t e = SaturatedInt(exp);
  const int32_t g = SaturatedInt(gold);

  if (MessagePool) {
    const TKivVocabulary& words = *DbVocabulary;
    MessagePool->Clear();
    MessagePool->Add(words.VictoryMessage + kPauseForKey);
    if (e > 0)
      MessagePool->Add(std::to_string(e) + kNarrowSpace + words.ExpGainedMessage + kShortPause);
    if (g > 0)
      MessagePool->Add(words.GoldGainedIntro + kNarrowSpace + std::to_string(g) +
                       words.CurrencyUnit + words.GoldGainedOutro + kShortPause);
    for (int32_t id : drops) {
      const TKivItemItem* item = DbItem->Find(id);
      MessagePool->Add((item ? item->Name : std::string()) + words.ItemFoundMessage + kShortPause);
    }
  }
  ShowPooledMessages();

  if (GamePartyInfo) {
    TKivgPartyInfo& party = *GamePartyInfo;
    for (int32_t slot = 0; slot < party.MemberCount; ++slot) {
      TKivgPlayerItem* hero = party.MemberAt(slot);
      // The sum is not shared out: with 300 points and three heroes standing, each of them gets
      // 300. A hero at 0 HP gets none.
      if (hero && hero->Hp > 0) hero->GainExp(e, true);
    }
    party.GainGold(g);
    for (int32_t id : drops) party.GainItem(id, 1);
  }
  // With a message window the first call has drained the pool, so this one shows just the lines
  // added while the rewards were given.
  ShowPooledMessages();
  EndBattle(brVictory);
}

void TKivBattleScene::Defeat() {
  EndPhase = bpDefeat;
  if (GameSystem) GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
  WaitFrames(kDefeatWait, kDefeatWait);
  MessageBox->Close();
  if (MessageWindow) {
    MessageWindow->BeginBattleMessage();
    MessageWindow->AddLine(DbVocabulary ? DbVocabulary->DefeatMessage : std::string());
    WaitForMessageWindow();
    MessageWindow->Close();
  }
  EndBattle(brDefeat);
}

void TKivBattleScene::WaitForMessageWindow() {
  while (!MessageWindowDone()) RunFrame();
}

void TKivBattleScene::ShowPooledMessages() {
  FirstFreeLine = 0;
  if (!MessagePool || !MessageWindow) return;
  while (MessagePool->Count() > 0) {
    if (GameSystem) GameSystem->MessageFromScript = 0;
    MessageWindow->BeginBattleMessage();
    while (MessagePool->Count() > 0 && MessageWindow->LineCount() == 0) {
      // The empty line that ends a box is taken too: left in the pool it would stop every
      // later box before its first line.
      const std::string line = MessagePool->Take();
      if (line.empty()) break;
      MessageWindow->AddLine(line);
    }
    // A box that got nothing but an empty line is not waited for; the loop goes on with the next
    // line of the pool.
    if (MessageWindow->LineCount() == 0) continue;
    WaitForMessageWindow();
  }
  MessageWindow->Close();
}

void TKivBattleScene::Abort() {
  EndBattle(brAbort);
}

void TKivBattleScene::EndBattle(uint8_t result) {
  ResultRef.Write(result);
  if (GameHeroes)
    for (int32_t i = 0; i < GameHeroes->Count(); ++i) GameHeroes->GetAt(i).EndBattle();

  // The transition comes before Reset, while the windows and the backdrop it fades from are still
  // there.
  if (GameSystem) TransitionOut(GameSystem->GetBattleEndEraseTransition());
  Reset();
  // Must follow Reset, which puts the phase back to bpRunning. In that phase the wait of a battle
  // test would check the emptied battle for an end again.
  EndPhase = bpEnded;
  if (GameScreen) GameScreen->Flash(0, 0, 0, 0, 0, 0);

  if (FormKivGameMain && FormKivGameMain->BattleTestMode) {
    // A battle test always ends here, whatever the result: the program then closes.
    WaitFrames(kBattleTestWait, kBattleTestWait);
    if (GameSystem) GameSystem->SceneCode = scnGameOver;
    throw EKivBattleEnd();
  }
  const bool continues = DbBattle && DbBattle->DefeatContinues != 0;
  // The scene's own DefeatContinues always lets the game go on. The database setting counts only
  // outside event battles: with it set and the scene's flag clear, a lost event battle is a game
  // over, while another lost battle returns to the field.
  if (result == brDefeat && !DefeatContinues && (EventBattle || !continues)) {
    if (GameSystem) GameSystem->SceneCode = scnGameOver;
    throw EKivBattleEnd();
  }
  ReturnToField(result);
  throw EKivBattleEnd();
}

void TKivBattleScene::ReturnToField(uint8_t result) {
  if (GamePartyInfo) {
    TKivgPartyInfo& party = *GamePartyInfo;
    party.IncBattleCount();
    if (result == brVictory) party.IncVictoryCount();
    if (result == brEscape) party.IncEscapeCount();
    if (result == brDefeat) party.IncDefeatCount();
  }
  if (GameMap) GameMap->Events.RefreshPages();
  if (GameSystem) GameSystem->SceneCode = scnField;
  RemoveArmourConditions();

  // What follows is for a lost battle outside an event; other results need just the counters, the
  // page refresh and the scene code above.
  if (result != brDefeat || EventBattle) return;
  if (DbBattle && DbBattle->DefeatTeleport && FieldScene) {
    FieldScene->RequestTeleport(DbBattle->DefeatMap, DbBattle->DefeatX, DbBattle->DefeatY,
                                DbBattle->DefeatDirection);
    FieldScene->PerformTeleport();
  }
  // Id 0 names no common event: a database without one would raise for a missing record.
  if (GameScripter && DbBattle && DbBattle->DefeatCommonEvent > 0)
    GameScripter->CallCommonEvent(DbBattle->DefeatCommonEvent);
  if (GameSystem) {
    TKivMusic music;
    music.Assign(GameSystem->BattleReturnMusic);
    // Cleared on the local object, so the stored BattleReturnMusic keeps its own fade.
    music.FadeIn = 0;
    GameSystem->PlayMusic(music, false);
  }
  if (FieldScene) {
    if (!SkipReturnTransition && GameSystem)
      FieldScene->TransitionIn(GameSystem->GetBattleEndShowTransition());
    FieldScene->MarkStarted();
  }
}

void TKivBattleScene::RemoveArmourConditions() {
  if (!GamePartyInfo || !DbItem || !DbStatus) return;
  TKivgPartyInfo& party = *GamePartyInfo;
  for (int32_t slot = 0; slot < party.MemberCount; ++slot) {
    TKivgPlayerItem* hero = party.MemberAt(slot);
    if (!hero) continue;
    for (int32_t equip = kFirstArmourSlot; equip <= kLastArmourSlot; ++equip) {
      const TKivItemItem* item = DbItem->Find(hero->EquipmentAt(equip));
      // Whatever else sits in these slots is passed over, so only armour that puts conditions on
      // its wearer has them taken off.
      if (!item || !IsArmour(item->Type) || item->ConditionReverse != kConditionsOnWearer) continue;
      for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
        const TKivStatusItem* condition = DbStatus->Find(id);
        if (condition && !condition->Persistent && item->HasCondition(id))
          hero->RemoveCondition(id);
      }
    }
  }
}

}  // namespace tessel
