/*
 * Runs short event scripts in a test world and checks what the settings commands leave behind in
 * the global game objects. Each test builds a fresh TScriptWorld, adds lines to a TScript as a
 * command code, an operand list and sometimes a text, and passes both to RunLines, which returns
 * once the interpreter has gone idle. The checks therefore see the combined result of a whole
 * script, and a later line acts on what earlier ones left. Lines with operands that name nothing
 * are mixed in among the valid ones to pin down that they change nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/database.h"
#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "state/teleport.h"
#include "tests/state/script_world.h"
#include "tools/gamekit/art.h"

namespace tessel::test {
namespace {

using gamekit::TScript;

// Command codes as they stand in a script line. The enum is unscoped with a fixed underlying type,
// so a code converts to int32_t without a cast.
enum : int32_t {
  kHeroName = 10610,
  kHeroTitle = 10620,
  kWalkingGraphic = 10630,
  kFaceGraphic = 10640,
  kVehicleGraphic = 10650,
  kSystemMusic = 10660,
  kSystemSound = 10670,
  kTransition = 10690,
  kChipSet = 11710,
  kPanorama = 11720,
  kEncounterRate = 11740,
  kTileSubstitution = 11750,
  kTeleportList = 11810,
  kTeleportPermission = 11820,
  kEscapePoint = 11830,
  kEscapePermission = 11840,
  kSavePermission = 11930,
  kMenuPermission = 11960,
};

// Runs `script` on the main interpreter until it ends.
void RunLines(TScriptWorld& w, const TScript& script) {
  w.Run(script);
  w.ExecuteUntilIdle();
  // A script still waiting would leave its later lines unexecuted, so this reports the cause
  // before the caller's own checks fail on stale values. It does not stop the test.
  EXPECT_FALSE(w.Scripter.IsRunning());
}

TEST(SettingCommands, HeroLooksChangeTheHeroAndTheLeadersCharacter) {
  TScriptWorld w;
  TScript s;
  s.Add(kHeroName, {1}, "Ria")
      .Add(kHeroTitle, {1}, "Smith")
      .Add(kWalkingGraphic, {1, 3, 1}, gamekit::art::kHeroes)
      .Add(kFaceGraphic, {1, 2}, gamekit::art::kFaces)
      // A hero the game lacks changes nothing and raises nothing.
      .Add(kHeroName, {9}, "Nobody")
      .Add(kFaceGraphic, {0, 1}, gamekit::art::kFaces);
  RunLines(w, s);
  // Hero 1 leads the party, so its walking graphic has to reach GameParty as well as the hero
  // record.
  const TKivgPlayerItem& hero = GameHeroes->Get(1);
  EXPECT_EQ(hero.GetName(), "Ria");
  EXPECT_EQ(hero.GetTitle(), "Smith");
  EXPECT_EQ(hero.GetCharSetName(), gamekit::art::kHeroes);
  EXPECT_EQ(hero.GetCharSetIndex(), 3);
  // The last face line names hero 0 with index 1; an index still at 2 shows it was not applied to
  // hero 1 instead.
  EXPECT_EQ(hero.GetFaceIndex(), 2);
  EXPECT_EQ(GameParty->SpriteName, gamekit::art::kHeroes);
  EXPECT_EQ(GameParty->SpriteIndex, 3);
}

TEST(SettingCommands, VehicleGraphicOverridesTheNamedVehicleOnly) {
  TScriptWorld w;
  TScript s;
  // Operand 1 names the ship. Operand 3 matches no vehicle, so the ship must keep the first line's
  // graphic and index 5.
  s.Add(kVehicleGraphic, {1, 5}, gamekit::art::kHeroes).Add(kVehicleGraphic, {3, 6}, "Other");
  RunLines(w, s);
  EXPECT_EQ(GameShip->GraphicNameOverride, gamekit::art::kHeroes);
  EXPECT_EQ(GameShip->GraphicIndexOverride, 5);
  // Storing the override is not enough: the sprite in use has to change too.
  EXPECT_EQ(GameShip->SpriteName, gamekit::art::kHeroes);
  EXPECT_EQ(GameShip->SpriteIndex, 5);
  EXPECT_TRUE(GameBoat->GraphicNameOverride.empty());
  EXPECT_TRUE(GameAirship->GraphicNameOverride.empty());
}

TEST(SettingCommands, SystemMusicSoundAndTransitionsByRole) {
  TScriptWorld w;
  // A reference to the database record itself, read again at the end to build a line that matches
  // it field by field.
  const TKivMusic& own = DbSystem->BattleMusic;
  TScript s;
  // The operands are role, fade-in, volume, tempo and balance; the sound lines further down have
  // no fade-in, so their volume comes second.
  s.Add(kSystemMusic, {6, 100, 90, 110, 40}, "Lament")     // game over
      .Add(kSystemMusic, {7, 0, 100, 100, 50}, "Nowhere")  // no role: nothing
      .Add(kSystemMusic, {0, 0, 100, 100, 50}, "Clash")
      .Add(kSystemSound, {3, 80, 120, 30}, "Bzz")
      .Add(kSystemSound, {12, 80, 120, 30}, "Nowhere")
      .Add(kTransition, {5, 7})
      .Add(kTransition, {6, 9});
  RunLines(w, s);
  const TKivMusic& over = GameSystem->GetGameOverMusic();
  EXPECT_EQ(over.FileName, "Lament");
  EXPECT_EQ(over.FadeIn, 100);
  EXPECT_EQ(over.Volume, 90);
  EXPECT_EQ(over.Tempo, 110);
  EXPECT_EQ(over.Balance, 40);
  EXPECT_EQ(GameSystem->GetBattleMusic().FileName, "Clash");
  // An empty file name means the role has no override. The loop would catch a line written to a
  // neighbouring role.
  for (int32_t role = mrTitle; role < kMusicRoles; ++role) {
    if (role == mrGameOver || role == mrBattle) continue;
    EXPECT_TRUE(GameSystem->MusicOverrides[static_cast<size_t>(role)].FileName.empty()) << role;
  }
  const TKivSound& buzzer = GameSystem->GetSound(srBuzzer);
  EXPECT_EQ(buzzer.FileName, "Bzz");
  EXPECT_EQ(buzzer.Volume, 80);
  EXPECT_EQ(buzzer.Tempo, 120);
  EXPECT_EQ(buzzer.Balance, 30);
  // The later line for place 6 carries 9, so 7 here also shows that it did not spill into place 5.
  EXPECT_EQ(GameSystem->GetBattleEndShowTransition(), 7);

  // The database's own battle music drops the override.
  TScript back;
  // The fade-in, volume, tempo and balance are copied along with the file name, so the line
  // describes exactly the database's record.
  back.Add(kSystemMusic, {0, own.FadeIn, own.Volume, own.Tempo, own.Balance}, own.FileName);
  RunLines(w, back);
  EXPECT_TRUE(GameSystem->MusicOverrides[mrBattle].FileName.empty());
}

TEST(SettingCommands, MapOverridesTakeTheLinesValues) {
  // The callback works on the game's folder while the world is being built, so the picture is in
  // place before a script line names it.
  TScriptWorld w([](gamekit::TGameFolder& game) {
    gamekit::WritePicture(game.Folder(), "Panorama", gamekit::art::kSky);
  });
  TScript s;
  s.Add(kChipSet, {1})
      .Add(kPanorama, {1, 0, 1, 4, 0, 2}, gamekit::art::kSky)
      .Add(kEncounterRate, {40});
  RunLines(w, s);
  EXPECT_EQ(GameMap->ChipSetId(), 1);
  EXPECT_EQ(GameMap->GetPanoramaName(), gamekit::art::kSky);
  // The panorama operands are the two loop flags, then scroll flag and speed for each axis: {1, 0,
  // 1, 4, 0, 2} gives horizontal speed 4 and vertical speed 2, the latter kept although its scroll
  // flag is 0.
  EXPECT_EQ(GameMap->GetPanoramaLoopX(), 1);
  EXPECT_EQ(GameMap->GetPanoramaLoopY(), 0);
  EXPECT_EQ(GameMap->GetPanoramaAutoX(), 1);
  EXPECT_EQ(GameMap->GetPanoramaSpeedX(), 4);
  EXPECT_EQ(GameMap->GetPanoramaSpeedY(), 2);
  EXPECT_EQ(GameMap->EncounterRate(), 40);
}

// The tables start with entries holding their own number, and the command searches by the number
// held, not by position. When {0, 7, 9} runs, entries 5, 6 and 7 hold 7, so all three become 9.
TEST(SettingCommands, TileSubstitutionReplacesEveryEntryOfItsLayer) {
  TScriptWorld w;
  TScript s;
  s.Add(kTileSubstitution, {0, 5, 7})        // entry 5 holds 5: now 7
      .Add(kTileSubstitution, {0, 6, 7})     // entry 6 too: two entries hold 7
      .Add(kTileSubstitution, {0, 7, 9})     // both become 9
      .Add(kTileSubstitution, {1, 3, 4})     // the upper layer
      .Add(kTileSubstitution, {2, 8, 1})     // no such layer
      .Add(kTileSubstitution, {0, 10, 300})  // outside the table: nothing, not 300 & 255
      .Add(kTileSubstitution, {0, -1, 2});
  RunLines(w, s);
  const TKivSubstTable& lower = GameMap->LowerSubst;
  const TKivSubstTable& upper = GameMap->UpperSubst;
  EXPECT_EQ(lower[5], 9);
  EXPECT_EQ(lower[6], 9);
  EXPECT_EQ(lower[7], 9);
  EXPECT_EQ(std::count(lower.begin(), lower.end(), 9), 4);  // with its own entry 9
  EXPECT_EQ(lower[8], 8);
  // Cut to its low byte, 300 would be 44; entry 10 must still hold 10.
  EXPECT_EQ(lower[10], 10);
  // Unchanged here, since {1, 3, 4} was for the upper layer. Likewise upper[8] shows that layer 2
  // was not taken for the upper one.
  EXPECT_EQ(lower[3], 3);
  EXPECT_EQ(upper[3], 4);
  EXPECT_EQ(upper[8], 8);
}

TEST(SettingCommands, TeleportListAddsReplacesAndRemovesButNeverTheEscapePoint) {
  TScriptWorld w;
  TKivgTeleport teleports;
  TScript s;
  // The operands are map, x, y, whether a switch is set, and its id. List lines put a mode in
  // front: 0 adds or replaces, 1 removes.
  s.Add(kEscapePoint, {2, 3, 4, 1, 17})
      .Add(kTeleportList, {0, 5, 1, 2, 0, 0})
      .Add(kTeleportList, {0, 5, 8, 9, 1, 12})  // the same map: replaced
      .Add(kTeleportList, {0, 6, 1, 1, 0, 0})
      .Add(kTeleportList, {1, 6})
      .Add(kTeleportList, {0, 0, 7, 7, 0, 0})  // map 0: the escape point stays
      .Add(kTeleportList, {1, 0});
  RunLines(w, s);
  const TKivgTeleportItem& escape = GameTeleports->EscapePoint();
  EXPECT_EQ(escape.TeleportMap, 2);
  EXPECT_EQ(escape.TeleportX, 3);
  EXPECT_EQ(escape.TeleportY, 4);
  EXPECT_EQ(escape.TeleportSetsSwitch, 1);
  EXPECT_EQ(escape.TeleportSwitch, 17);
  // Replacing map 5 must not add a second entry, and map 6 was added and then removed.
  EXPECT_EQ(GameTeleports->Count(), 2);  // the escape point and map 5
  const TKivgTeleportItem* five = GameTeleports->Find(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->TeleportX, 8);
  EXPECT_EQ(five->TeleportY, 9);
  EXPECT_EQ(five->TeleportSetsSwitch, 1);
  EXPECT_EQ(five->TeleportSwitch, 12);
  EXPECT_EQ(GameTeleports->Find(6), nullptr);
}

// Both values are tried in turn, so a command that ignored its operand would fail one half
// whatever the flags held at first.
TEST(SettingCommands, PermissionsTakeTheirOperand) {
  TScriptWorld w;
  TScript forbid;
  forbid.Add(kTeleportPermission, {0})
      .Add(kEscapePermission, {0})
      .Add(kSavePermission, {0})
      .Add(kMenuPermission, {0});
  RunLines(w, forbid);
  EXPECT_EQ(GameSystem->TeleportAllowed, 0);
  EXPECT_EQ(GameSystem->EscapeAllowed, 0);
  EXPECT_EQ(GameSystem->SaveAllowed, 0);
  EXPECT_EQ(GameSystem->MenuAllowed, 0);
  TScript allow;
  allow.Add(kTeleportPermission, {1})
      .Add(kEscapePermission, {1})
      .Add(kSavePermission, {1})
      .Add(kMenuPermission, {1});
  RunLines(w, allow);
  EXPECT_EQ(GameSystem->TeleportAllowed, 1);
  EXPECT_EQ(GameSystem->EscapeAllowed, 1);
  EXPECT_EQ(GameSystem->SaveAllowed, 1);
  EXPECT_EQ(GameSystem->MenuAllowed, 1);
}

}  // namespace
}  // namespace tessel::test
