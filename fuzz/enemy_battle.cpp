// Enemies and auto battle over monsters, troops, skills and heroes whose values come from
// arbitrary bytes: setting up the troop in every formation, choosing actions, transforming,
// the frame update, drawing and the troop's battle animation, and the heroes' automatic
// choice, give results or the database's message for a record it lacks, never a crash, an
// overflow or a hang.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "database/database.h"
#include "fuzz/fuzz_input.h"
#include "media/board.h"
#include "platform/random.h"
#include "state/battle/auto_battle.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/system.h"

namespace {

using namespace tessel;

// Each run turns the input into three monsters, three skills and a troop, gives three heroes their
// HP and SP, then sets up troop 1 under formations 0 to 5 and puts each set-up through one pass of
// battle calls. One reader feeds all of this in turn, so the database takes the first bytes and
// the last formation the final ones. The world is static and shared by all runs, which is why
// records, heroes and party are reset first and the enemies cleared at the end.
constexpr int32_t kMonsters = 3;
constexpr int32_t kSkills = 3;
constexpr int32_t kHeroes = 3;

using TReader = fuzz::TFuzzInput;

// The order of the reads decides which byte reaches which field, so a read added in the middle
// shifts the meaning of everything after it for inputs already collected.
void BuildDatabase(TReader& in) {
  DbMonster->ResetCount(kMonsters);
  for (int32_t id = 1; id <= kMonsters; ++id) {
    TKivMonsterItem& m = DbMonster->Get(id);
    m.MaxHp = in.Int();
    m.MaxSp = in.Int();
    m.Attack = in.Int();
    m.Defense = in.Int();
    m.Spirit = in.Int();
    m.Agility = in.Int();
    m.Hue = in.Int();
    m.CanCritical = in.Byte() & 1;
    m.CriticalRate = in.Int();
    m.OftenMiss = in.Byte() & 1;
    m.Flying = in.Byte() & 1;
    m.Translucent = in.Byte() & 1;
    m.Actions.Clear();
    // The remainder gives 0 to 4 actions, so a monster with nothing to choose from is covered too.
    for (int32_t n = in.Byte() % 5; n > 0; --n) {
      TKivMonsterActItem& a = *m.Actions.Append();
      // Pick can return any 32-bit value when its byte is 255. The cast keeps the low eight bits,
      // so kinds beyond 0 to 3 get through as well.
      a.ActionKind = static_cast<uint8_t>(in.Pick(4));
      a.BasicAction = static_cast<uint8_t>(in.Pick(10));
      // Usually 0 to 4 while the skills are 1 to 3, so both 0 and 4 name a record that is not
      // there. TransformId below does the same for monsters.
      a.SkillId = in.Pick(kSkills + 2);
      a.TransformId = in.Pick(kMonsters + 2);
      a.ConditionType = static_cast<uint8_t>(in.Pick(9));
      a.ConditionA = in.Int();
      a.ConditionB = in.Int();
      a.ConditionSwitch = in.Pick(4);
      a.SwitchOn = in.Byte() & 1;
      a.SwitchOnId = in.Int();
      a.SwitchOff = in.Byte() & 1;
      a.SwitchOffId = in.Int();
      a.Rating = in.Int();
    }
  }
  DbSkill->ResetCount(kSkills);
  for (int32_t id = 1; id <= kSkills; ++id) {
    TKivSkillItem& s = DbSkill->Get(id);
    s.Type = static_cast<uint8_t>(in.Pick(5));
    s.Scope = static_cast<uint8_t>(in.Pick(6));
    s.AffectHp = in.Byte() & 1;
    s.BasePower = in.Int();
    s.AttackInfluence = in.Int();
    s.SpiritInfluence = in.Int();
    s.Variance = in.Int();
    s.SpCostByPercent = in.Byte() & 1;
    s.SpCost = in.Int();
    s.SpCostPercent = in.Int();
    // The count comes first so that flag 0 exists when the next line writes it.
    s.SetConditionCount(1);
    s.ConditionFlags[0] = in.Byte() & 1;
  }
  TKivMonGroupItem& troop = DbMonGroup->Get(1);
  troop.Members.Clear();
  for (int32_t n = in.Byte() % 9; n > 0; --n) {
    TKivMonGroupMonsterItem& member = *troop.Members.Append();
    member.MonsterId = in.Pick(kMonsters + 1);
    member.X = in.Int();
    member.Y = in.Int();
    member.Hidden = in.Byte() & 1;
  }
  troop.AutoArrange = in.Byte() & 1;
  troop.RandomShow = in.Byte() & 1;
  DbBattle->AutoPlacement = in.Byte() & 1;
}

// Answers the battle code's questions about the scene from plain fields. SetFormation writes the
// same field that the entry point's loop sets, so code under test can change it during a pass.
class TLink : public TKivgSceneLink {
 public:
  int32_t Formation() const override { return formation; }
  void SetFormation(int32_t value) override { formation = value; }
  int32_t BackdropMode() const override { return mode; }
  bool FirstStrike() const override { return firstStrike; }
  int32_t formation = 0;
  int32_t mode = 0;
  bool firstStrike = false;
};

// Swallows the engine's own exception, which is an accepted answer to bad data. An exception of an
// unrelated type passes through and ends the run as a failure.
template <class F>
void Try(F f) {
  try {
    f();
  } catch (const Exception&) {
  }
}

// The database is the first member, so it is built before the constructor body makes the state
// objects and is destroyed after them.
struct TWorld {
  TWorld() {
    system = std::make_unique<TKivgSystem>();
    party = std::make_unique<TKivgPartyInfo>();
    heroes = std::make_unique<TKivgPlayer>();
    screen = std::make_unique<TKivgScreen>();
    enemies = std::make_unique<TKivgMonster>();
    // The global borrows the pointer; the unique_ptr keeps ownership.
    GameScreen = screen.get();
    board.SetSize(320, 240);
  }
  TKivDataBase database;
  std::unique_ptr<TKivgSystem> system;
  std::unique_ptr<TKivgPartyInfo> party;
  std::unique_ptr<TKivgPlayer> heroes;
  std::unique_ptr<TKivgScreen> screen;
  std::unique_ptr<TKivgMonster> enemies;
  TVellumBoard board;
};

// Works on whatever troop the last SetupTroop left. With no enemies, the hero and whole-troop
// calls still run.
void Fight(TWorld& world, TReader& in) {
  TKivgMonster& enemies = *world.enemies;
  for (auto& item : enemies.Items) {
    auto& enemy = static_cast<TKivgMonsterItem&>(*item);
    Try([&] { enemy.ChooseAction(); });
    // These getters share one Try, so an exception in one skips those after it for this enemy.
    Try([&] {
      (void)enemy.GetAttack();
      (void)enemy.GetDefence();
      (void)enemy.GetAgility();
      (void)enemy.CriticalChance();
      (void)enemy.HpColor();
      (void)enemy.DrawOrderKey();
      (void)enemy.IsVisible();
    });
    enemy.SetBlink(in.Pick(12));
    // Two separate bits, so an enemy can have both fades started. Once the input is used up Byte
    // gives 0 and neither starts.
    if (in.Byte() & 1) enemy.StartEscapeFade();
    if (in.Byte() & 1) enemy.StartDeathFade();
    Try([&] { enemy.Transform(in.Pick(kMonsters + 1)); });
    // Called outside Try, so it has to cope with any monster Transform leaves behind without
    // raising.
    enemy.UpdateBattleFrame();
    Try([&] { enemy.DrawBattler(world.board); });
  }
  for (int32_t slot = 0; slot < world.party->MemberCount; ++slot) {
    TKivgPlayerItem& hero = *world.party->MemberAt(slot);
    Try([&] { hero.ChooseAction(); });
    Try([&] { (void)RateBestAttack(hero); });
    for (int32_t skill = 1; skill <= kSkills; ++skill) Try([&] { (void)RateSkill(hero, skill); });
  }
  Try([&] { enemies.UpdateFacing(); });
  Try([&] { (void)enemies.AverageAgility(); });
  Try([&] {
    enemies.ShowBattleAnimation(in.Pick(2), in.Byte() & 1, in.Pick(4) - 2);
    // A fixed number of frames, so the run ends whether or not the animation does.
    for (int32_t frame = 0; frame < 45; ++frame) enemies.UpdateBattle();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TWorld world;
  // Seeding from the size makes the random choices repeat when the same input is run again.
  RandSeed(static_cast<uint32_t>(size));
  TReader in(data, size);
  BuildDatabase(in);
  DbPlayer->ResetCount(kHeroes);
  world.heroes->Reset();
  world.party->Clear();
  world.system->SceneCode = scnBattle;
  for (int32_t id = 1; id <= kHeroes; ++id) {
    world.party->AddMember(id);
    TKivgPlayerItem& hero = world.heroes->Get(id);
    hero.Hp = in.Int();
    hero.Sp = in.Int();
    for (int32_t skill = 1; skill <= kSkills; ++skill) hero.LearnSkill(skill);
  }
  TLink link;
  // Declared after the link, so the guard is destroyed first and never outlives the object it
  // refers to.
  TKivgSceneLinkGuard guard(link);
  link.mode = in.Pick(3);
  link.firstStrike = in.Byte() & 1;
  for (int32_t formation = 0; formation <= 5; ++formation) {
    // Set on every pass, since the calls of the previous one may have changed it through
    // SetFormation.
    link.formation = formation;
    Try([&] { world.enemies->SetupTroop(1); });
    Fight(world, in);
  }
  world.enemies->Clear();
  return 0;
}
