// Commands that change settings rather than the course of play: a hero's name, title and
// graphics, the vehicles' graphics, the system music, sounds, graphic and transitions, the
// map's tileset, panorama, encounter rate and tile substitution, the teleport list and
// escape point, and the four permissions. Each is one call into whatever keeps the setting.

#include <string>

#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/party_info.h"
#include "state/script/command_table.h"
#include "state/system.h"
#include "state/teleport.h"

namespace tessel {

namespace {

enum TSettingCode : int32_t {
  ecHeroName = 10610,
  ecHeroTitle = 10620,
  ecWalkingGraphic = 10630,
  ecFaceGraphic = 10640,
  ecVehicleGraphic = 10650,
  ecSystemMusic = 10660,
  ecSystemSound = 10670,
  ecSystemGraphic = 10680,
  ecTransition = 10690,
  ecChipSet = 11710,
  ecPanorama = 11720,
  ecEncounterRate = 11740,
  ecTileSubstitution = 11750,
  ecTeleportList = 11810,
  ecTeleportPermission = 11820,
  ecEscapePoint = 11830,
  ecEscapePermission = 11840,
  ecSavePermission = 11930,
  ecMenuPermission = 11960,
};

constexpr int32_t kTeleportListAdd = 0;

// The runtime hero `id`, or nullptr when there is none.
TKivgPlayerItem* FindHero(int32_t id) {
  return GameHeroes != nullptr ? GameHeroes->Find(id) : nullptr;
}

// The vehicle of operand 0 boat, 1 ship, 2 airship; nullptr for any other.
TKivgShip* VehicleOf(int32_t operand) {
  switch (operand) {
    case 0:
      return GameBoat;
    case 1:
      return GameShip;
    case 2:
      return GameAirship;
    default:
      return nullptr;
  }
}

void CommandHeroName(const TKivgCommand& c) {
  if (TKivgPlayerItem* hero = FindHero(c.Param(0))) hero->SetName(c.Line.Text);
}

void CommandHeroTitle(const TKivgCommand& c) {
  if (TKivgPlayerItem* hero = FindHero(c.Param(0))) hero->SetTitle(c.Line.Text);
}

void CommandWalkingGraphic(const TKivgCommand& c) {
  TKivgPlayerItem* hero = FindHero(c.Param(0));
  if (hero == nullptr) return;
  hero->SetCharSet(c.Line.Text, c.Param(1), c.Param(2) != 0);
  // The party character shows the leader, who may be this hero.
  if (GameParty != nullptr) GameParty->RefreshGraphic();
}

void CommandFaceGraphic(const TKivgCommand& c) {
  const int32_t id = c.Param(0);
  TKivgPlayerItem* hero = FindHero(id);
  if (hero == nullptr) return;
  hero->SetFace(c.Line.Text, c.Param(1));
  if (GamePartyInfo == nullptr) return;
  for (int32_t slot = 0; slot < TKivgPartyInfo::kMaxMembers; ++slot)
    if (GamePartyInfo->MemberIdAt(slot) == id) GamePartyInfo->LoadFace(slot);
}

void CommandVehicleGraphic(const TKivgCommand& c) {
  TKivgShip* vehicle = VehicleOf(c.Param(0));
  if (vehicle == nullptr) return;
  vehicle->SetGraphicOverride(c.Line.Text, c.Param(1));
  vehicle->RefreshGraphic();
}

void CommandSystemMusic(const TKivgCommand& c) {
  // Operands 0 battle, 1 victory, 2 inn, 3 boat, 4 ship, 5 airship, 6 game over follow
  // the roles after the title's.
  const int32_t operand = c.Param(0);
  if (GameSystem == nullptr || operand < 0 || operand >= kMusicRoles - mrBattle) return;
  TKivMusic music;
  music.FileName = c.Line.Text;
  music.FadeIn = c.Param(1);
  music.Volume = c.Param(2);
  music.Tempo = c.Param(3);
  music.Balance = c.Param(4);
  GameSystem->SetMusic(static_cast<TKivgMusicRole>(mrBattle + operand), music);
}

void CommandSystemSound(const TKivgCommand& c) {
  const int32_t role = c.Param(0);
  if (GameSystem == nullptr || role < 0 || role >= kSoundRoles) return;
  TKivSound sound;
  sound.FileName = c.Line.Text;
  sound.Volume = c.Param(1);
  sound.Tempo = c.Param(2);
  sound.Balance = c.Param(3);
  GameSystem->SetSound(static_cast<TKivgSoundRole>(role), sound);
}

void CommandSystemGraphic(const TKivgCommand& c) {
  if (GameSystem != nullptr) GameSystem->SetSystemGraphic(c.Line.Text, c.Param(0), c.Param(1));
}

void CommandTransition(const TKivgCommand& c) {
  const int32_t role = c.Param(0);
  if (GameSystem == nullptr || role < 0 || role >= kTransitionRoles) return;
  GameSystem->SetTransition(static_cast<TKivgTransitionRole>(role),
                            static_cast<uint8_t>(c.Param(1)));
}

void CommandChipSet(const TKivgCommand& c) {
  if (GameMap != nullptr) GameMap->SetChipSet(c.Param(0));
}

void CommandPanorama(const TKivgCommand& c) {
  if (GameMap == nullptr) return;
  GameMap->SetPanoramaLoopX(static_cast<uint8_t>(c.Param(0)));
  GameMap->SetPanoramaLoopY(static_cast<uint8_t>(c.Param(1)));
  GameMap->SetPanoramaAutoX(static_cast<uint8_t>(c.Param(2)));
  GameMap->SetPanoramaSpeedX(c.Param(3));
  GameMap->SetPanoramaAutoY(static_cast<uint8_t>(c.Param(4)));
  GameMap->SetPanoramaSpeedY(c.Param(5));
  // Applies the values above with the name.
  GameMap->SetPanoramaName(c.Line.Text);
}

void CommandEncounterRate(const TKivgCommand& c) {
  if (GameMap != nullptr) GameMap->SetEncounterRate(c.Param(0));
}

void CommandTileSubstitution(const TKivgCommand& c) {
  const int32_t tile = c.Param(1);
  const int32_t replacement = c.Param(2);
  // The table's entries are chip indexes; a value outside them would be cut to a byte and
  // swap some other chip.
  const auto inTable = [](int32_t v) { return v >= 0 && v < kSubstEntries; };
  if (GameMap == nullptr || !inTable(tile) || !inTable(replacement)) return;
  GameMap->ReplaceTile(c.Param(0), tile, replacement);
}

void CommandTeleportList(const TKivgCommand& c) {
  if (GameTeleports == nullptr) return;
  // Both calls leave the escape point (map 0) alone.
  if (c.Param(0) == kTeleportListAdd)
    GameTeleports->SetDestination(c.Param(1), c.Param(2), c.Param(3), c.Param(4) != 0, c.Param(5));
  else
    GameTeleports->Remove(c.Param(1));
}

void CommandEscapePoint(const TKivgCommand& c) {
  if (GameTeleports == nullptr) return;
  TKivgTeleportItem& point = GameTeleports->EscapePoint();
  point.TeleportMap = c.Param(0);
  point.TeleportX = c.Param(1);
  point.TeleportY = c.Param(2);
  point.TeleportSetsSwitch = static_cast<uint8_t>(c.Param(3));
  point.TeleportSwitch = c.Param(4);
}

// The permissions keep the operand as the line gives it: 0 forbids, anything else allows.
void SetPermission(uint8_t TKivgSystem::*permission, const TKivgCommand& c) {
  if (GameSystem != nullptr) GameSystem->*permission = static_cast<uint8_t>(c.Param(0));
}

void CommandTeleportPermission(const TKivgCommand& c) {
  SetPermission(&TKivgSystem::TeleportAllowed, c);
}
void CommandEscapePermission(const TKivgCommand& c) {
  SetPermission(&TKivgSystem::EscapeAllowed, c);
}
void CommandSavePermission(const TKivgCommand& c) {
  SetPermission(&TKivgSystem::SaveAllowed, c);
}
void CommandMenuPermission(const TKivgCommand& c) {
  SetPermission(&TKivgSystem::MenuAllowed, c);
}

}  // namespace

void RegisterSettingCommands(TKivgCommandTable& table) {
  table.Register(ecHeroName, CommandHeroName);
  table.Register(ecHeroTitle, CommandHeroTitle);
  table.Register(ecWalkingGraphic, CommandWalkingGraphic);
  table.Register(ecFaceGraphic, CommandFaceGraphic);
  table.Register(ecVehicleGraphic, CommandVehicleGraphic);
  table.Register(ecSystemMusic, CommandSystemMusic);
  table.Register(ecSystemSound, CommandSystemSound);
  table.Register(ecSystemGraphic, CommandSystemGraphic);
  table.Register(ecTransition, CommandTransition);
  table.Register(ecChipSet, CommandChipSet);
  table.Register(ecPanorama, CommandPanorama);
  table.Register(ecEncounterRate, CommandEncounterRate);
  table.Register(ecTileSubstitution, CommandTileSubstitution);
  table.Register(ecTeleportList, CommandTeleportList);
  table.Register(ecTeleportPermission, CommandTeleportPermission);
  table.Register(ecEscapePoint, CommandEscapePoint);
  table.Register(ecEscapePermission, CommandEscapePermission);
  table.Register(ecSavePermission, CommandSavePermission);
  table.Register(ecMenuPermission, CommandMenuPermission);
}

}  // namespace tessel
