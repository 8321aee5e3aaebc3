// Loads arbitrary bytes as the system state, the party information and the teleport list,
// then runs their operations on what was loaded. A load either succeeds or raises the
// engine's exception; a loaded record saves to a form that loads and saves back to the same
// bytes; no operation reads outside its arrays or overflows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/database.h"
#include "database/resource_lookup.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "state/party_info.h"
#include "state/system.h"
#include "state/teleport.h"

namespace tessel {
namespace {

// The objects live across inputs: each load starts with the record's Clear.
struct TWorld {
  TWorld() {
    // No resource is ever found, so names from the input lead nowhere.
    GameFolder = "/nonexistent/tessel-fuzz-game/";
  }
  TKivDataBase database;
  TKivgSystem system;
  TKivgPartyInfo party;
  TKivgTeleport teleports;
};

TWorld& World() {
  static TWorld world;
  return world;
}

template <class T>
bool Load(T& record, const uint8_t* data, size_t size) {
  TMemoryStream stream(data, size);
  try {
    record.LoadFromStream(stream);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Saving what was loaded, loading that and saving again must give the same bytes.
template <class T>
void CheckRoundTrip(T& record) {
  TMemoryStream first;
  record.SaveToStream(first);
  first.SetPosition(0);
  record.LoadFromStream(first);
  if (first.Position() != first.Size()) std::abort();
  TMemoryStream second;
  record.SaveToStream(second);
  if (first.Bytes() != second.Bytes()) std::abort();
}

void ExerciseSystem(TKivgSystem& system) {
  for (const int32_t id :
       {0, 1, system.SwitchCount, system.SwitchCount + 1, system.VariableCount}) {
    system.SetSwitch(id, static_cast<uint8_t>(system.GetSwitch(id) ^ 1));
    system.SetVariable(id, system.GetVariable(id) + (system.GetVariable(id) == INT32_MAX ? 0 : 1));
  }
  for (int32_t role = 0; role < kMusicRoles; ++role) {
    const auto r = static_cast<TKivgMusicRole>(role);
    system.SetMusic(r, system.GetMusic(r));
  }
  for (int32_t role = 0; role < kSoundRoles; ++role) {
    const auto r = static_cast<TKivgSoundRole>(role);
    system.PlaySound(system.GetSound(r));
    system.SetSound(r, system.GetSound(r));
  }
  for (int32_t role = 0; role < kTransitionRoles; ++role) {
    const auto r = static_cast<TKivgTransitionRole>(role);
    system.SetTransition(r, system.GetTransition(r));
  }
  system.PlayMusic(system.CurrentMusic, false);
  system.FadeOutMusic(system.CurrentMusic.FadeIn);
  system.StopMusic();
  (void)system.FaceVisible();
}

void ExerciseParty(TKivgPartyInfo& party, TKivgSystem& system) {
  for (int32_t i = -1; i <= party.MemberCount; ++i) party.RemoveMember(party.MemberIdAt(i));
  for (int32_t i = -1; i <= party.ItemKindCount && i < 64; ++i) {
    const int32_t id = party.ItemIdAt(i);
    for (const uint8_t scene : {scnMenu, scnBattle}) {
      system.SceneCode = scene;
      (void)party.CanUseItem(id);
    }
    party.UseItemOnce(id);
    party.GainItem(id, party.ItemCountAt(i) + 1);
    (void)party.HasItem(id);
  }
  party.LoseItem(party.ItemIdAt(0), party.ItemCountAt(0));
  party.GainGold(party.Gold);
  party.LoseGold(party.Timer1Frames);
  for (int32_t frame = 0; frame < 3; ++frame) party.UpdateTimers();
  party.SetTimer(1, party.Timer2Frames);
  (void)party.TurnMatches(party.StepCount, party.TurnCount);
  (void)party.TurnMatches(party.TurnCount, party.StepCount);
  party.IncStepCount();
  party.IncTurnCount();
  party.IncBattleCount();
  party.AddMember(1);
}

void ExerciseTeleports(TKivgTeleport& teleports) {
  for (int32_t i = 0; i < teleports.Count() && i < 64; ++i) {
    TKivgTeleportItem& item = teleports.GetAt(i);
    (void)teleports.Get(item.Id);
    (void)item.TargetMapId();
    item.Travel();
  }
  const TKivgTeleportItem& escape = teleports.EscapePoint();
  teleports.SetDestination(escape.TeleportMap, escape.TeleportX, escape.TeleportY,
                           escape.TeleportSetsSwitch != 0, escape.TeleportSwitch);
  teleports.Remove(escape.TeleportMap);
  if (teleports.Count() < 1 || teleports.GetAt(0).Id != 0) std::abort();
}

}  // namespace
}  // namespace tessel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  TWorld& world = World();
  if (Load(world.system, data, size)) {
    CheckRoundTrip(world.system);
    ExerciseSystem(world.system);
  }
  if (Load(world.party, data, size)) {
    CheckRoundTrip(world.party);
    ExerciseParty(world.party, world.system);
  }
  Load(world.teleports, data, size);
  if (world.teleports.Count() < 1 || world.teleports.GetAt(0).Id != 0) std::abort();
  CheckRoundTrip(world.teleports);
  ExerciseTeleports(world.teleports);
  return 0;
}
