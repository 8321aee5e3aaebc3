#pragma once

// A battle in memory for the enemy and auto battle tests: the battler tests' small game
// with the screen and the troop besides, the system's sounds recorded, and the battle
// scene's values (formation, backdrop mode, terrain, first strike) held by a fake scene
// link.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "database/database.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/system.h"
#include "tests/media/graphics_fixtures.h"
#include "tests/state/battle_fixture.h"
#include "tools/gamekit/game_folder.h"

namespace tessel::test {

// The battle scene's values, as a test sets them.
class TBattleLink : public TBattleScenes {
 public:
  int32_t BackdropMode() const override { return backdropMode; }
  int32_t TerrainId() const override { return terrain; }
  bool FirstStrike() const override { return firstStrike; }

  int32_t backdropMode = 0;
  int32_t terrain = 0;
  bool firstStrike = false;
};

// The sounds the system state plays, by resolved path.
class TSoundLog : public TKivgAudio {
 public:
  void PlaySound(const std::string& path, int32_t, int32_t, int32_t) override {
    sounds.push_back(path);
  }
  std::vector<std::string> sounds;
};

class BattleWorld : public BattleGameTest {
 protected:
  BattleWorld() {
    GameScreen = &screen_;
    system_.Audio = &audio_;
    EnterScene(scnBattle);
  }
  ~BattleWorld() override {
    system_.Audio = nullptr;
    GameScreen = nullptr;
  }

  // Monster `id` with the given maxima and every other parameter 10; no actions.
  static TKivMonsterItem& AddMonster(int32_t id, int32_t maxHp = 100, int32_t maxSp = 10) {
    TKivMonsterItem& monster = *DbMonster->FindOrAdd(id);
    monster.MaxHp = maxHp;
    monster.MaxSp = maxSp;
    monster.Actions.Clear();
    return monster;
  }
  // A further action of a monster: a basic action (or `kind`) with a rating.
  static TKivMonsterActItem& AddAction(TKivMonsterItem& monster, uint8_t basic, int32_t rating,
                                       uint8_t kind = akBasic) {
    TKivMonsterActItem& action = *monster.Actions.Append();
    action.ActionKind = kind;
    action.BasicAction = basic;
    action.Rating = rating;
    return action;
  }
  // Troop 1 of the given monsters, in order.
  static TKivMonGroupItem& SetTroop(const std::vector<int32_t>& monsterIds) {
    TKivMonGroupItem& troop = DbMonGroup->Get(1);
    troop.Members.Clear();
    for (int32_t id : monsterIds) troop.Members.Append()->MonsterId = id;
    return troop;
  }
  // A party of `size` heroes, each with attack 80, 100 HP and no SP.
  void MakeParty(int32_t size) {
    DbPlayer->ResetCount(size);
    for (int32_t id = 1; id <= size; ++id)
      gamekit::SetCurves(DbPlayer->Get(id), {100, 0, 80, 10, 10, 10}, {0, 0, 0, 0, 0, 0});
    heroes_.Reset();
    while (party_.MemberCount > 0) party_.RemoveMember(party_.MemberIdAt(0));
    for (int32_t id = 1; id <= size; ++id) party_.AddMember(id);
  }
  // A picture of one colour in folder "Monster".
  void AddMonsterPicture(const std::string& name, int32_t width, int32_t height) const {
    dir_.Write("Monster/" + name + ".png",
               PngBytes(MakePicture(width, height, [](int, int) { return 5; })));
  }
  TKivgPlayerItem& Member(int32_t slot) { return *party_.MemberAt(slot); }
  TKivgMonsterItem& Enemy(int32_t index) { return enemies_.GetAt(index); }

  TSoundLog audio_;
  TKivgScreen screen_;
  TKivgMonster enemies_;
  TBattleLink link_;
  TKivgSceneLinkGuard linkGuard_{link_};
};

}  // namespace tessel::test
