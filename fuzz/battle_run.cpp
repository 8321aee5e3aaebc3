// Plays battle tests of a small battle game whose monsters, skills and troop (members,
// placement, battle event pages and their scripts) come from arbitrary bytes, its database
// file now and then damaged in a few bytes besides, through the whole program on the
// headless backend for a bounded number of frames, with the keys the rest of the bytes
// press. A run ends when the frames run out, the battle ends or the engine shows its error;
// anything but the engine's own exceptions, a crash, an overflow or a hang is a fault.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/monster.h"
#include "database/skill.h"
#include "database/troop.h"
#include "fuzz/fuzz_input.h"
#include "platform/event_pump.h"
#include "platform/exception.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_backend.h"
#include "platform/paths.h"
#include "platform/user_store.h"
#include "scenes/main_form.h"
#include "tools/gamekit/battle_game.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/script.h"

namespace {

using namespace tessel;
using namespace tessel::gamekit;

constexpr int kFrames = 240;
constexpr int32_t kMonsters = 3;
constexpr int32_t kSkills = 3;
constexpr int32_t kMaxMembers = 9;
constexpr int32_t kMaxPages = 3;
constexpr int32_t kMaxLines = 8;
constexpr int32_t kMaxParams = 7;
// One run in this many damages the database file, in up to kMaxPatches bytes.
constexpr uint8_t kDamageOneIn = 4;
constexpr int32_t kMaxPatches = 8;

// Values taken from the input in turn; 0 once it is used up.
class TReader : public fuzz::TFuzzInput {
 public:
  using TFuzzInput::TFuzzInput;
  bool Bit() { return Byte() & 1; }
  // A value a battle might use (0 .. 2 * scale), or any value at all now and then.
  int32_t Stat(int32_t scale) {
    const uint8_t b = Byte();
    return b == 255 ? Int() : b * scale / 127;
  }
};

void Monsters(TReader& in) {
  for (int32_t id = 1; id <= kMonsters; ++id) {
    if (id > DbMonster->Count()) DbMonster->ResetCount(id);
    TKivMonsterItem& m = DbMonster->Get(id);
    if (m.PictureName.empty()) m.PictureName = DbMonster->Get(1).PictureName;
    m.MaxHp = in.Stat(100);
    m.MaxSp = in.Stat(30);
    m.Attack = in.Stat(40);
    m.Defense = in.Stat(30);
    m.Spirit = in.Stat(30);
    m.Agility = in.Stat(30);
    m.Exp = in.Stat(50);
    m.Gold = in.Stat(50);
    m.DropItem = in.Pick(3);
    m.DropChance = in.Pick(101);
    m.Hue = in.Pick(360);
    m.CanCritical = in.Bit();
    m.CriticalRate = in.Pick(40);
    m.OftenMiss = in.Bit();
    m.Flying = in.Bit();
    m.Translucent = in.Bit();
    m.Actions.Clear();
    for (int32_t n = in.Byte() % 5; n > 0; --n) {
      TKivMonsterActItem& a = *m.Actions.Append();
      a.ActionKind = static_cast<uint8_t>(in.Pick(4));
      a.BasicAction = static_cast<uint8_t>(in.Pick(10));
      a.SkillId = in.Pick(kSkills + 2);
      a.TransformId = in.Pick(kMonsters + 2);
      a.ConditionType = static_cast<uint8_t>(in.Pick(9));
      a.ConditionA = in.Pick(100);
      a.ConditionB = in.Pick(100);
      a.ConditionSwitch = in.Pick(4);
      a.SwitchOn = in.Bit();
      a.SwitchOnId = in.Pick(4);
      a.SwitchOff = in.Bit();
      a.SwitchOffId = in.Pick(4);
      a.Rating = in.Pick(10);
    }
  }
}

void Skills(TReader& in) {
  DbSkill->ResetCount(kSkills);
  for (int32_t id = 1; id <= kSkills; ++id) {
    TKivSkillItem& s = DbSkill->Get(id);
    s.Name = "Skill";
    s.Type = static_cast<uint8_t>(in.Pick(5));
    s.Scope = static_cast<uint8_t>(in.Pick(6));
    s.AnimationId = in.Pick(3);
    s.SwitchId = in.Pick(4);
    s.AffectHp = in.Bit();
    s.AffectSp = in.Bit();
    s.AffectAttack = in.Bit();
    s.AffectDefense = in.Bit();
    s.AffectSpirit = in.Bit();
    s.AffectAgility = in.Bit();
    s.Absorb = in.Bit();
    s.IgnoreDefense = in.Bit();
    s.BasePower = in.Stat(60);
    s.AttackInfluence = in.Pick(11);
    s.SpiritInfluence = in.Pick(11);
    s.Variance = in.Pick(11);
    s.HitRate = in.Pick(101);
    s.SpCostByPercent = in.Bit();
    s.SpCost = in.Stat(10);
    s.SpCostPercent = in.Pick(101);
    s.SetConditionCount(in.Pick(3));
    for (auto& flag : s.ConditionFlags) flag = in.Bit();
  }
  // The heroes know every skill from the start.
  for (int32_t hero = 1; hero <= DbPlayer->Count(); ++hero) {
    TKivPlayerLearning& learning = DbPlayer->Get(hero).Skills;
    learning.Clear();
    for (int32_t id = 1; id <= kSkills; ++id) {
      TKivPlayerLearningItem& learn = *learning.Append();
      learn.Level = 1;
      learn.SkillId = id;
    }
  }
}

// Commands a battle event page runs, the battle's own and some of the field's.
constexpr int32_t kPageCommands[] = {
    cmEnemyHp,
    cmEnemySp,
    cmEnemyCondition,
    cmEnemyAppear,
    cmBackdrop,
    cmBattleAnimation,
    cmBattleBranch,
    cmBattleElse,
    cmBattleBranchEnd,
    cmEndBattle,
    cmForceEscape,
    cmChangeClass,
    cmChangeBattleCommand,
    cmMessage,
    cmSwitches,
    cmVariables,
    cmGold,
    cmItems,
    cmPartyMember,
    cmHp,
    cmSp,
    cmCondition,
    cmFullRecovery,
    cmDamage,
    cmWait,
    cmFlashScreen,
    cmShakeScreen,
    cmTintScreen,
    cmShowPicture,
    cmBranch,
    cmElse,
    cmBranchEnd,
    cmLoop,
    cmLoopEnd,
    cmBreakLoop,
    cmGameOver,
    cmCallCommonEvent,
    cmEndEvent,
    cmSkill,
    cmLevel,
};

void Pages(TReader& in, TKivMonGroupItem& troop) {
  troop.EventPages.Clear();
  for (int32_t n = in.Byte() % (kMaxPages + 1); n > 0; --n) {
    TKivBattleEventPageItem& page = *troop.EventPages.Append();
    TKivBattleEventTrigger& t = page.Trigger;
    t.Flags = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
    t.SwitchA = in.Pick(4);
    t.SwitchB = in.Pick(4);
    t.VariableId = in.Pick(4);
    t.VariableValue = in.Pick(10);
    t.TurnA = in.Pick(5);
    t.TurnB = in.Pick(5);
    t.ExhaustionMin = in.Pick(101);
    t.ExhaustionMax = in.Pick(101);
    t.EnemyIndex = in.Pick(kMaxMembers + 1);
    t.EnemyHpMin = in.Pick(101);
    t.EnemyHpMax = in.Pick(101);
    t.HeroIdHp = in.Pick(4);
    t.HeroHpMin = in.Pick(101);
    t.HeroHpMax = in.Pick(101);
    t.EnemyIndexTurn = in.Pick(kMaxMembers + 1);
    t.EnemyTurnA = in.Pick(5);
    t.EnemyTurnB = in.Pick(5);
    t.HeroIdTurn = in.Pick(4);
    t.HeroTurnA = in.Pick(5);
    t.HeroTurnB = in.Pick(5);
    t.HeroIdCommand = in.Pick(4);
    t.CommandId = in.Pick(7);
    TScript script;
    for (int32_t line = in.Byte() % (kMaxLines + 1); line > 0; --line) {
      const int32_t code = kPageCommands[in.Byte() % std::size(kPageCommands)];
      std::vector<int32_t> params(static_cast<size_t>(in.Byte() % (kMaxParams + 1)));
      for (int32_t& p : params) p = in.Pick(12);
      script.Add(code, std::move(params), code == cmMessage ? "Hit!" : "");
    }
    script.Into(page);
    // Lines at any depth, as a damaged file may hold them.
    for (auto& line : page.Script.Lines) line.Indent = in.Pick(3);
  }
}

void Troop(TReader& in) {
  TKivMonGroupItem& troop = DbMonGroup->Get(battle::trBrute);
  troop.Members.Clear();
  for (int32_t n = in.Byte() % (kMaxMembers + 1); n > 0; --n) {
    TKivMonGroupMonsterItem& member = *troop.Members.Append();
    member.MonsterId = in.Pick(kMonsters + 2);
    member.X = in.Pick(340);
    member.Y = in.Pick(260);
    member.Hidden = in.Bit();
  }
  troop.AutoArrange = in.Bit();
  troop.RandomShow = in.Bit();
  Pages(in, troop);
}

// An error that ends the game loop must be one of the engine's own.
void CheckError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "battle_run: not an engine error: %s\n", e.what());
    std::abort();
  } catch (...) {
    // The program's own reset and abort signals.
  }
}

// Now and then overwrites a few bytes of the written database, so that the battle also meets
// values no builder above gives (and the load meets damaged chunks): two bytes of offset and
// the new byte for each.
void Damage(TReader& in, const std::filesystem::path& file) {
  const uint8_t damage = in.Byte();
  if (damage % kDamageOneIn != 0) return;
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  const auto size = static_cast<uint32_t>(std::filesystem::file_size(file));
  for (int32_t n = damage / kDamageOneIn % kMaxPatches + 1; n > 0 && size > 0; --n) {
    const uint32_t offset = (uint32_t{in.Byte()} << 8 | in.Byte()) % size;
    const char value = static_cast<char>(in.Byte());
    stream.seekp(offset);
    stream.write(&value, 1);
  }
}

// The keys a battle is played with; the rest of the input presses them.
constexpr TKey kKeys[] = {TKey::Up,    TKey::Down,  TKey::Left,   TKey::Right,
                          TKey::Enter, TKey::Space, TKey::Escape, TKey::Shift,
                          TKey::Ctrl,  TKey::F9,    TKey::F12,    TKey::Keypad0};

// Takes the presented frames without looking at them: the scenes draw the board as ever,
// but stretching it to the window would only slow the runs.
class TBlindVideo : public THeadlessVideo {
 public:
  TDeviceResult Present(const TVideoLayer*, size_t) override { return kDeviceOk; }
};

// Serves the frames: each byte of the input holds one key for a few frames; after kFrames
// frames the window is closed.
class TFuzzBackend : public THeadlessBackend {
 public:
  explicit TFuzzBackend(TReader& in) : in_(in) {}
  TVideoDevice& Video() override { return video_; }
  void FrameDone() override {
    THeadlessBackend::FrameDone();
    if (!watching_) {
      // The loop runs now, its error hook in place: errors pass the check first.
      watching_ = true;
      std::function<void(std::exception_ptr)> shown = Application().OnException;
      Application().OnException = [shown](std::exception_ptr error) {
        CheckError(error);
        if (shown) shown(error);
      };
    }
    if (Frame() >= kFrames) {
      RequestQuit();
      return;
    }
    if (Frame() < next_) return;
    if (held_ != TKey::None) ReleaseKey(held_);
    held_ = TKey::None;
    const uint8_t b = in_.Byte();
    next_ = Frame() + 1 + (b >> 5);
    if (!in_.AtEnd() || b != 0) {
      held_ = kKeys[b % std::size(kKeys)];
      PressKey(held_);
    }
  }

 private:
  TReader& in_;
  TBlindVideo video_;
  TKey held_ = TKey::None;
  int next_ = 0;
  bool watching_ = false;
};

// A temporary folder with the game and the user store, gone at exit.
struct TFolders {
  TFolders() {
    root = std::filesystem::temp_directory_path() /
           ("tessel_fuzz_battle_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "game");
    setenv(UserStoreVariable, (root / "registry.ini").c_str(), 1);
    setenv(GameFolderVariable, (root / "game").c_str(), 1);
  }
  ~TFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFolders folders;
  TReader in(data, size);
  const uint32_t seed = static_cast<uint32_t>(in.Int());
  const std::vector<std::string> words = {"BattleTest",
                                          "HideTitle",
                                          "Window",
                                          "1",
                                          std::to_string(in.Pick(3)),
                                          std::to_string(in.Pick(4)),
                                          std::to_string(in.Pick(kDemoTerrains + 1))};
  {
    TGameFolder game((folders.root / "game").string());
    MakeMinimalGame(game);
    MakeBattleGame(game, in.Bit() ? battle::TParty::Weak : battle::TParty::Strong);
    Monsters(in);
    Skills(in);
    Troop(in);
    game.Write();
  }
  Damage(in, folders.root / "game" / "Tessel.kdb");
  TFuzzBackend backend(in);
  UseHeadlessAudio();
  RunGameProgram(words, [&](TFormKivGameMain& form) {
    form.FixedSeed = true;
    form.Seed = seed;
  });
  return 0;
}
