// A small game for battler tests: the minimal game's database with the system state, the
// party information and the heroes alive, and a scene link that records the message pool
// and answers the battle values a test sets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/system.h"
#include "tests/state/record_fixture.h"

namespace tessel::test {

class TBattleScenes : public TKivgSceneLink {
 public:
  void AddPoolMessage(const std::string& line) override { Pool.push_back(line); }
  int32_t Formation() const override { return BattleFormation; }
  void SetFormation(int32_t formation) override { BattleFormation = formation; }

  std::vector<std::string> Pool;
  int32_t BattleFormation = 0;
};

class BattleGameTest : public MinimalGameTest {
 protected:
  BattleGameTest() : scenesGuard_(scenes_) { heroes_.Reset(); }

  TKivgPlayerItem& Hero(int32_t id = 1) { return heroes_.Get(id); }
  void EnterScene(uint8_t code) { system_.SceneCode = code; }

  // A condition with a priority; other fields as the record resets them.
  TKivStatusItem& AddCondition(int32_t id, int32_t priority) {
    TKivStatusItem& c = *DbStatus->FindOrAdd(id);
    c.Priority = priority;
    return c;
  }
  // An item of a type that every hero may use.
  TKivItemItem& AddItem(int32_t id, uint8_t type) {
    TKivItemItem& item = *DbItem->FindOrAdd(id);
    item.Type = type;
    return item;
  }
  TKivSkillItem& AddSkill(int32_t id) { return *DbSkill->FindOrAdd(id); }

  TBattleScenes scenes_;
  TKivgSceneLinkGuard scenesGuard_;
  TKivgSystem system_;
  TKivgPartyInfo party_;
  TKivgPlayer heroes_;
};

}  // namespace tessel::test
