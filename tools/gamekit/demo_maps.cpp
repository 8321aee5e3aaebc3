// The demo's maps and their events: the village with its inn and shop, the field, the cave
// that the dungeon generator rebuilds, and the sky bridge.

#include <string>
#include <vector>

#include "database/database.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/midi_song.h"
#include "tools/gamekit/script.h"
#include "tools/gamekit/sound_synth.h"

namespace tessel::gamekit {

using namespace demo;

namespace {

// Page directions and teleport facings.
enum TDir : uint8_t { dirUp = 0, dirRight = 1, dirDown = 2, dirLeft = 3 };
// Runs one ahead of TDir because 0 here means keeping the current facing: dirRight is 1 but
// faceRight is 2, and 2 in TDir means down. Page looks take TDir and teleports take TFacing. Both
// are plain integers underneath, so the compiler accepts one in place of the other and the result
// is turned by a quarter.
enum TFacing : int32_t { faceKeep = 0, faceUp = 1, faceRight = 2, faceDown = 3, faceLeft = 4 };
// Page movement types and animation types.
enum TMove : uint8_t {
  mvFixed = 0,
  mvRandom = 1,
  mvUpDown = 2,
  mvLeftRight = 3,
  mvToward = 4,
  mvAway = 5,
  // Works only together with the page's MoveRoute, which Look() leaves alone, so the steps have to
  // be filled in separately, as the child in the village does.
  mvRoute = 6
};
// With anFixedGraphic the direction serves to pick a picture from the sheet: the chests use
// dirDown for closed and dirUp for opened.
enum TAnimate : uint8_t { anWalk = 0, anStep = 1, anFixedGraphic = 4 };
// Event layers.
enum TLayer : uint8_t { lyBelow = 0, lySame = 1, lyAbove = 2 };

// The Japanese texts are Shift_JIS bytes written as hex escapes, so they don't depend on the
// encoding of the source. Adjacent literals are joined before use, and a break may fall inside a
// two-byte character: here the first literal ends with lead byte 0x81 and the next supplies its
// trail byte 0x49. Keep such pairs in order when editing.
constexpr const char* kWelcome1 =  // welcome to Tessel Village!
    "\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x41\x83\x65\x83\x62\x83\x5a\x83\x8b\x91\xba\x82\xd6\x81"
    "\x49";
constexpr const char* kWelcome2 =  // the inn is on the left, the shop on the right
    "\x8f\x68\x89\xae\x82\xcd\x8d\xb6\x81\x41\x93\xb9\x8b\xef\x89\xae\x82\xcd\x89\x45\x82\xc5\x82"
    "\xb7"
    "\x82\xe6\x81\x42";
// kYuki1 and kYuki2 are two lines of one message box; the inn's script joins them with a line
// break, as the village does with the two welcome lines.
constexpr const char* kYuki1 =  // I am Yuki, a travelling shrine maiden
    "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x83\x86\x83\x4c\x81\x42\x97\xb7\x82\xcc\x9b\xde\x8f\x97\x82"
    "\xc5"
    "\x82\xb7\x81\x42";
constexpr const char* kYuki2 =  // may I come with you?
    "\x88\xea\x8f\x8f\x82\xc9\x8d\x73\x82\xc1\x82\xc4\x82\xe0\x82\xa2\x82\xa2\x82\xc5\x82\xb7\x82"
    "\xa9"
    "\x81\x48";
// The order in which kYes and kNo are passed to Choices matters: the inn's script treats choice 0
// as acceptance.
constexpr const char* kYes = "\x82\xcd\x82\xa2";
constexpr const char* kNo = "\x82\xa2\x82\xa2\x82\xa6";
constexpr const char* kYukiNo1 = "\x82\xbb\x82\xa4\x82\xc5\x82\xb7\x82\xa9\x81\x63";  // I see...
constexpr const char* kYukiNo2 =  // call me if you change your mind
    "\x8b\x43\x82\xaa\x95\xcf\x82\xed\x82\xc1\x82\xbd\x82\xe7\x90\xba\x82\xf0\x82\xa9\x82\xaf\x82"
    "\xc4"
    "\x82\xcb\x81\x42";
constexpr const char* kYukiJoined =  // Yuki joined the party!
    "\x83\x86\x83\x4c\x82\xaa\x92\x87\x8a\xd4\x82\xc9\x89\xc1\x82\xed\x82\xc1\x82\xbd\x81\x49";
// 0x5C is also the code of the backslash, so this text comes out right only where it is read
// character by character; a scan over single bytes would take the second byte for a backslash.
constexpr const char*
    kSofa =  // let us rest on the sofa a while (a 0x5C trail byte in the first character)
    "\x83\x5c\x83\x74\x83\x40\x81\x5b\x82\xc5\x8f\xad\x82\xb5\x8b\x78\x82\xe0\x82\xa4\x81\x42";
constexpr const char* kEnding =  // congratulations, the demo ends here
    "\x82\xa8\x82\xdf\x82\xc5\x82\xc6\x82\xa4\x81\x49\x83\x66\x83\x82\x82\xcd\x82\xb1\x82\xb1\x82"
    "\xdc"
    "\x82\xc5\x82\xc5\x82\xb7\x81\x42";

// How a page looks and behaves.
struct TLook {
  const char* Sheet = "";  // empty: an upper tile, or nothing
  // With a sheet this is the character within it; without one it is the upper tile to show, as
  // with ucStairsUp in the cave. Exits and used-up pages leave both fields at their defaults and
  // so show nothing of their own. Designated initializers must name the fields in the order
  // declared here, or the code will not compile.
  int32_t Index = 0;
  uint8_t Direction = dirDown;
  uint8_t Move = mvFixed;
  uint8_t Trigger = etDecisionKey;
  uint8_t Layer = lySame;
  uint8_t Animation = anWalk;
  int32_t Speed = 3;
  int32_t Frequency = 3;
};

// Writes every field of the look, so whatever the caller does not name falls back to the TLook
// default instead of keeping an earlier value or copying the previous page. That is why the
// opened-chest pages repeat the sheet, index and animation. Conditions and move routes are not
// touched. Returning the page lets the call sit directly inside TScript::Into().
TKivEventPageItem& Look(TKivEventPageItem& page, const TLook& look) {
  page.SheetName = look.Sheet;
  page.SheetIndex = look.Index;
  page.Direction = look.Direction;
  page.MoveType = look.Move;
  page.Trigger = look.Trigger;
  page.Layer = look.Layer;
  page.AnimationType = look.Animation;
  page.MoveSpeed = look.Speed;
  page.MoveFrequency = look.Frequency;
  return page;
}

// Relies on AddEvent() having created the event with one page already in it; only further pages
// are added by hand, through PageWhen(). No condition is set on this page, so it is the one that
// applies until a later page's switch comes on.
TKivEventPageItem& FirstPage(TKivEventItem& event) {
  return *event.Pages.ItemAt(0);
}

// A page that holds while switch `id` is ON.
TKivEventPageItem& PageWhen(TKivEventItem& event, int32_t switchId) {
  TKivEventPageItem& page = TGameFolder::AddPage(event);
  // The flag is what makes the switch number count as a condition, so both fields are set
  // together. Page order matters too: the unconditional first page still qualifies when the switch
  // is ON, and the scripts rely on the later page winning over it.
  page.Condition.Flags = ecSwitchA;
  page.Condition.SwitchA = switchId;
  return page;
}

// An exit: stepping on it moves the party to another map.
void Exit(TGameFolder& game, TKivMap& map, int32_t x, int32_t y, int32_t toMap, int32_t toX,
          int32_t toY, int32_t facing) {
  // The layer is lyBelow so that the party can walk onto the tile, which is what sets off the
  // touch trigger. Callers choose a target one tile away from the exit that leads back: the
  // village door at (6, 6) leads to (7, 9) in the inn, whose own exit is at (7, 10). The party
  // therefore never arrives standing on the way back.
  TKivEventItem& exit = game.AddEvent(map, x, y, "Exit");
  TScript()
      .PlaySound(SoundEffectName(seCursor), 60)
      .Teleport(toMap, toX, toY, facing)
      .Into(Look(FirstPage(exit), {.Trigger = etPartyTouch, .Layer = lyBelow}));
}

// All portraits come from one sheet; the fc constant passed beside it selects the face.
std::string Face() {
  return art::kFaces;
}

// ---- Tessel Village ----

const std::vector<std::string> kVillageRows = {
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFF..T....pp......T..FFFFFF",
    "FFF.rrrrr....pp....rrrrrr..FFF", "FF..RRRRR....pp....RRRRRR...FF",
    "FF..eeeee..n.pp....eeeeee...FF", "F...WIJwW....pp....WSZwWW....F",
    "F...WWDWW....pp....WWWDWW..T.F", "F..b..p..b...pp.......p......F",
    "F..ppppppppppppppppppppp.....F", "F......p...cccccc.......B.X..F",
    "F..T...p...ccuucc..l.........F", "F......p...ccuucc....,,,.....F",
    "F.,,...p...cccccc....,,,..T..F", "F......pppppppppppppppppp....F",
    "F..fff.p..~~~==~~~...p.......F", "F......p..~~~==~~~~..p..o....F",
    "F..T...p...~~==~~~...p.......F", "F......p....~==~.....p.......F",
    "F......p.....pp......p..T....F", "FFF....ppppppppppppppp....FFFF",
    "FFFFFF.......pp.......FFFFFFFF", "FFFFFFFFFFFFFpp..FFFFFFFFFFFFF",
};

// Maps each character of the rows to its tiles: the lower tile first, then an upper tile if
// something stands on it, so 'T' is a tree over grass and 'I' half a sign over wall. Characters
// belong to their legend: 'S' is part of the shop sign here but a shelf indoors, and 'c' is cobble
// here but carpet there. A new character in the rows needs an entry here.
TLegend VillageLegend() {
  const int32_t grass = LowerTile(lcGrass), wall = LowerTile(lcHouseWall);
  return {
      {'F', {TerrainTile(tkForest)}},
      {'.', {grass}},
      {',', {LowerTile(lcFlowers)}},
      {'T', {grass, UpperTile(ucTree)}},
      {'p', {TerrainTile(tkPath)}},
      {'c', {TerrainTile(tkCobble)}},
      {'u', {AnimatedTile(akFountain)}},
      {'~', {WaterTile(wkPond)}},
      {'=', {LowerTile(lcBridge)}},
      {'r', {LowerTile(lcRoofRidge)}},
      {'R', {LowerTile(lcRoof)}},
      {'e', {LowerTile(lcRoofEave)}},
      {'W', {wall}},
      {'w', {LowerTile(lcHouseWindow)}},
      {'D', {LowerTile(lcDoorway)}},
      {'I', {wall, UpperTile(ucInnSignLeft)}},
      {'J', {wall, UpperTile(ucInnSignRight)}},
      {'S', {wall, UpperTile(ucShopSignLeft)}},
      {'Z', {wall, UpperTile(ucShopSignRight)}},
      {'n', {grass, UpperTile(ucSign)}},
      {'l', {grass, UpperTile(ucLamp)}},
      {'B', {grass, UpperTile(ucBarrel)}},
      {'X', {grass, UpperTile(ucCrate)}},
      {'o', {grass, UpperTile(ucWell)}},
      {'f', {grass, UpperTile(ucFenceH)}},
      {'b', {grass, UpperTile(ucFlowerBed)}},
  };
}

void Village(TGameFolder& game) {
  // The size has to agree with the drawing: 22 rows of 30 characters. Event positions below are
  // column and row in that drawing, counted from 0, so shifting a row or column means moving the
  // events as well.
  TKivMap& map = game.AddMap(mpVillage, "Tessel Village", 30, 22);
  PaintMap(map, kVillageRows, VillageLegend());
  // Music belongs to the map's node in the map tree, not to the map itself. The village, field,
  // cave and sky bridge all play sgTheme and are told apart by tempo, which the village leaves as
  // it is.
  TKivMapTreeItem& node = game.Node(mpVillage);
  node.MusicMode = mmOwn;
  node.Music.FileName = SongName(sgTheme);
  node.Music.FadeIn = 1000;

  // The opening scene: runs once by itself, then its page without commands stays.
  TKivEventItem& intro = game.AddEvent(map, 1, 1, "Opening");
  // The party starts at (14, 19) and walks up to (14, 17), onto the bridge. The wait for routes
  // holds back the first message until those steps are done. The switch is set as the last
  // command, since it is what retires this page.
  TScript()
      .Add(cmMessageOptions, {0, 2, 0, 0})
      .Add(cmMoveRoute, {kPartyCharacter, 8, 0, 1, 0, 0})  // two steps north
      .Add(cmWaitForRoutes)
      .Face(Face(), fcAlden)
      .Message("Alden: At last, Tessel Village.\nThe elder's letter said to hurry.")
      .Face(Face(), fcMira, true)
      .Message("Mira: He lives by the fountain,\nI think. Let's find him.")
      .NoFace()
      .Add(cmTeleportList, {0, mpVillage, kStartX, kStartY, 0, 0})
      .Switch(swIntroSeen, true)
      .Into(Look(FirstPage(intro), {.Trigger = etAutostart, .Layer = lyBelow}));
  // An autostart page whose condition still holds would begin again as soon as it ended. This page
  // takes over once swIntroSeen is ON; it has no commands and falls back to the decision key
  // trigger, so the scene stays quiet from then on.
  Look(PageWhen(intro, swIntroSeen), {.Layer = lyBelow});

  // The elder asks for help, then speaks of the cave.
  TKivEventItem& elder = game.AddEvent(map, 16, 10, "Elder");
  // First of two pages. It stays in force as long as swTalkedToElder is OFF, so a player who
  // declines gets the same offer at the next talk.
  TScript()
      .Face(Face(), fcElder)
      .Message("Welcome, travellers. I am the elder\nof Tessel.")
      .Message("A golem has woken in the Mossy Cave\nto the south-east. Will you help us?")
      .Choices({"Of course.", "Not today."}, 2,
               [](TScript& s, int32_t choice) {
                 // This C++ test runs while the game is being built, not while it is played: the
                 // callback records the commands for the option whose number it is given. Options
                 // count from 0, so 0 is "Of course." and 1 falls to the else branch.
                 if (choice == 0) {
                   s.Message("Bless you! Take this gold and these\npotions for the road.");
                   s.Gold(200).Item(itPotion, 3).PlaySound(SoundEffectName(seHeal));
                   // Moves the elder to his second page, which holds no gift. Without this the 200
                   // gold and three potions could be collected at every talk.
                   s.Switch(swTalkedToElder, true);
                 } else {
                   s.Message("I understand. Come back when you\nare ready.");
                 }
               })
      .Into(Look(FirstPage(elder), {.Sheet = art::kVillagers, .Index = vcElder}));
  // The second page looks at swGolemDefeated each time he is spoken to, so his words change after
  // the battle without a third page. Both callbacks run at build time, one recording the commands
  // for the true case and one for the false case.
  TScript()
      .Face(Face(), fcElder)
      .If(
          SwitchIs(swGolemDefeated, true),
          [](TScript& s) {
            s.Message("You stilled the golem! The whole\nvillage owes you its thanks.");
          },
          [](TScript& s) {
            s.Message("The Mossy Cave lies south-east,\npast the bridge and the lake.");
          })
      .Into(Look(PageWhen(elder, swTalkedToElder), {.Sheet = art::kVillagers, .Index = vcElder}));

  // A villager who speaks Japanese and wanders about.
  TKivEventItem& woman = game.AddEvent(map, 9, 8, "Villager");
  TScript()
      .Face(Face(), fcWoman)
      .Message(std::string(kWelcome1) + "\n" + kWelcome2)
      .Into(Look(FirstPage(woman), {.Sheet = art::kVillagers, .Index = vcWoman, .Move = mvRandom}));

  // A child running a fixed loop around the flowers.
  TKivEventItem& child = game.AddEvent(map, 20, 12, "Child");
  // The look is applied first and the page kept by reference, because the route and then the
  // script have to go into this same page.
  TKivEventPageItem& run = Look(
      FirstPage(child), {.Sheet = art::kVillagers, .Index = vcChild, .Move = mvRoute, .Speed = 4});
  // The eight steps close a loop: from (20, 12) right to (23, 12), down to (23, 13), left to (20,
  // 13) and up to the start again. The direction numbers double as the route's step codes. A route
  // that repeats has to end where it began, or the child would drift further across the village
  // with every round.
  for (int32_t step : {dirRight, dirRight, dirRight, dirDown, dirLeft, dirLeft, dirLeft, dirUp})
    run.MoveRoute.Add({.Code = step});
  run.MoveRoute.Repeat = 1;
  run.MoveRoute.Skippable = 1;
  TScript().Face(Face(), fcChild).Message("Catch me if you can!").Into(run);

  // A fortune teller: a random number picks the fortune and its effect on the screen.
  TKivEventItem& fortune = game.AddEvent(map, 26, 11, "Fortune teller");
  // The draw gives 1, 2 or 3. A condition splits only two ways, so the second one is nested in the
  // false branch of the first: 1 is great fortune, 2 the slimes, and 3 matches neither test and
  // reaches the clouded stars. The 0 in VariableIs() asks for equality. Raising the upper limit
  // would just send more draws to that last branch.
  TScript()
      .Face(Face(), fcGrandma)
      .RandomVariable(vrFortune, 1, 3)
      .If(
          VariableIs(vrFortune, 0, 1),
          [](TScript& s) {
            s.Message("The stars say: great fortune\nawaits you!");
            // The tint would stay after the talk, so a second command brings all four values back
            // to 100, the same neutral setting the guard uses for day. The wait between them
            // leaves the colour visible for a moment.
            s.Add(cmTintScreen, {140, 130, 80, 100, 5, 1})
                .Wait(10)
                .Add(cmTintScreen, {100, 100, 100, 100, 5, 1});
          },
          [](TScript& s) {
            s.If(
                VariableIs(vrFortune, 0, 2),
                [](TScript& t) {
                  t.Message("The stars say: beware of slimes.");
                  t.Add(cmShakeScreen, {5, 5, 10, 1, 0});
                },
                [](TScript& t) {
                  t.Message("The stars are clouded today...");
                  // Weather also lasts until it is changed, hence the closing {0, 0} after the
                  // wait.
                  t.Add(cmWeather, {1, 1}).Wait(30).Add(cmWeather, {0, 0});
                });
          })
      .Into(Look(FirstPage(fortune),
                 {.Sheet = art::kVillagers, .Index = vcGrandma, .Direction = dirLeft}));

  // A riddle answered with the number input.
  TKivEventItem& quiz = game.AddEvent(map, 4, 12, "Riddler");
  TScript()
      .Face(Face(), fcFarmer)
      .Message("Riddle me this: how many legs has\na spider?")
      .Add(cmNumberInput, {1, vrQuizAnswer})
      .If(
          VariableIs(vrQuizAnswer, 0, 8),
          [](TScript& s) {
            // The outer test checks the answer, this one whether the prize is still to be had. The
            // first correct answer gives the charm and sets swQuizSolved; later ones get only the
            // remark. A wrong answer changes no switch, so the player may try again at once.
            s.If(
                SwitchIs(swQuizSolved, false),
                [](TScript& t) {
                  t.Message("Right! Eight. Take my lucky charm.");
                  t.Item(itLuckyCharm, 1).Switch(swQuizSolved, true);
                },
                [](TScript& t) { t.Message("Eight, yes. You know that one."); });
          },
          [](TScript& s) {
            s.PlaySound(SoundEffectName(seBuzzer)).Message("Not quite! Count again.");
          })
      .Into(Look(FirstPage(quiz),
                 {.Sheet = art::kVillagers, .Index = vcFarmer, .Direction = dirRight}));

  // A bard who plays a tune and then the village music again.
  TKivEventItem& bard = game.AddEvent(map, 3, 9, "Bard");
  // The current music must be memorized before the fanfare starts, or there would be no village
  // tune to go back to. It returns only after the message is closed and the short wait is over.
  TScript()
      .Face(Face(), fcBard)
      .Add(cmMemorizeMusic)
      .PlayMusic(SongName(sgFanfare))
      .Message("~ A song for the brave! ~")
      .Wait(10)
      .Add(cmPlayMemorizedMusic)
      .Into(Look(FirstPage(bard), {.Sheet = art::kVillagers, .Index = vcBard}));

  // The village treasure chest: full, then empty.
  TKivEventItem& chest = game.AddEvent(map, 27, 10, "Chest");
  // The switch makes the find permanent: it selects the second page, where nothing is handed out.
  // The other chests in the demo follow the same pattern, each with a switch of its own.
  TScript()
      .PlaySound(SoundEffectName(seDecision))
      .Item(itAntidote, 1)
      .Message("Found an Antidote!")
      .Switch(swVillageChest, true)
      .Into(Look(FirstPage(chest),
                 {.Sheet = art::kObjects, .Index = ocChest, .Animation = anFixedGraphic}));
  // Keeps the same sheet and index as the full chest; only the direction differs, and that shows
  // the lid open.
  TScript()
      .Message("It's empty.")
      .Into(Look(PageWhen(chest, swVillageChest), {.Sheet = art::kObjects,
                                                   .Index = ocChest,
                                                   .Direction = dirUp,
                                                   .Animation = anFixedGraphic}));

  // The positions are the two 'D' tiles in row 6 of the drawing, at columns 6 and 22.
  Exit(game, map, 6, 6, mpInn, 7, 9, faceUp);
  Exit(game, map, 22, 6, mpShop, 7, 9, faceUp);
  // The road south is two tiles wide, at columns 13 and 14 of the last row, so it needs two exits.
  // Both lead to the same spot on the field.
  Exit(game, map, 13, 21, mpField, 6, 6, faceDown);
  Exit(game, map, 14, 21, mpField, 6, 6, faceDown);

  // The sign by the road, and the map board that shows a picture.
  TKivEventItem& sign = game.AddEvent(map, 11, 4, "Sign");
  // The event has no graphic, since the signpost is already painted at (11, 4) as an 'n' tile. The
  // picture is shown and erased under the same number, 1, and the wait between the two is what
  // keeps it on the screen.
  TScript()
      .Message("Tessel Village\nInn to the west, shop to the east.")
      .Add(cmShowPicture, {1, 0, 160, 110, 0, 100, 0, 1, 100, 100, 100, 100, 0, 0}, art::kWorldMap)
      .Add(cmWait, {0, 1})
      .Add(cmErasePicture, {1})
      .Into(Look(FirstPage(sign), {}));

  // Tobin joins the party, then is gone from the village.
  TKivEventItem& tobin = game.AddEvent(map, 22, 16, "Tobin");
  // The portrait is switched off before the joining message because that line is narration, not
  // speech. Erasing the event takes Tobin off the map at once, while the switch keeps him away on
  // later visits by selecting the page below.
  TScript()
      .Face(Face(), fcTobin)
      .Message("Tobin: The cave? Count me in.\nMy bow could use the work.")
      .JoinParty(hrTobin)
      .NoFace()
      .PlaySound(SoundEffectName(seHeal))
      .Message("Tobin joined the party!")
      .Switch(swTobinJoined, true)
      .Add(cmEraseEvent)
      .Into(
          Look(FirstPage(tobin), {.Sheet = art::kHeroes, .Index = hcTobin, .Direction = dirLeft}));
  // This page has no graphic and no commands, and its layer is lyBelow, so the tile where Tobin
  // stood no longer blocks the way. Yuki, the field slime and the golem leave the same kind of
  // page behind.
  Look(PageWhen(tobin, swTobinJoined), {.Layer = lyBelow});

  // A guard who brings the night (a parallel common event tints the screen) or the day.
  TKivEventItem& guard = game.AddEvent(map, 19, 9, "Guard");
  TScript()
      .Face(Face(), fcGuard)
      .Message("Shall I light the lamps?")
      .Choices({"Make it night.", "Make it day.", "Never mind."}, 3,
               [](TScript& s, int32_t choice) {
                 // Night needs only the switch, since the common event does the tinting. Day needs
                 // two steps in this order: the switch goes OFF first, so the common event stops
                 // asking for a dark screen, and then the tint is set back to 100. The third
                 // option matches neither test and records no commands.
                 if (choice == 0) s.Switch(swNight, true);
                 if (choice == 1)
                   s.Switch(swNight, false).Add(cmTintScreen, {100, 100, 100, 100, 10, 1});
               })
      .Into(Look(FirstPage(guard), {.Sheet = art::kHeroes, .Index = hcGuard}));

  // The save crystal: restores the party through a common event, then offers to save.
  TKivEventItem& crystal = game.AddEvent(map, 17, 18, "Save crystal");
  // The restore comes before the question, so the party is healed whatever the answer, and a saved
  // game holds the healed party.
  TScript()
      .Add(cmCallEvent, {0, ceRestore, 0})
      .Message("The crystal hums softly.\nSave your journey?")
      .Choices({"Save", "Not now"}, 2,
               [](TScript& s, int32_t choice) {
                 if (choice == 0) s.Add(cmSaveScreen);
               })
      .Into(Look(FirstPage(crystal),
                 {.Sheet = art::kObjects, .Index = ocCrystal, .Animation = anStep}));

  // The well counts visits; the first one finds a coin.
  TKivEventItem& well = game.AddEvent(map, 24, 15, "Well");
  // The count goes up before it is tested. It starts at 0 in a new game, so the first visit reads
  // 1 and finds the coin, the second reads 2 and finds water. Testing first would mean comparing
  // with 0 instead.
  TScript()
      .Variable(vrWellVisits, 1, 1)
      .If(
          VariableIs(vrWellVisits, 0, 1),
          [](TScript& s) {
            s.Gold(10).Message("Something glints at the bottom...\nYou found 10 G!");
          },
          [](TScript& s) { s.Message("Just cold, clear water."); })
      .Into(Look(FirstPage(well), {}));

  // A sage who renames a hero.
  TKivEventItem& sage = game.AddEvent(map, 26, 17, "Sage");
  TScript()
      .Face(Face(), fcSage)
      .Message("Names have power. Shall I change one?")
      .Choices({"Alden's", "Mira's", "No, thanks."}, 3,
               [](TScript& s, int32_t choice) {
                 // Options 0 and 1 stand for Alden and Mira; option 2, "No, thanks.", fails the
                 // test and adds no command.
                 if (choice < 2) s.Add(cmNameEntry, {choice == 0 ? hrAlden : hrMira, 0, 1});
               })
      .Into(Look(FirstPage(sage), {.Sheet = art::kHeroes, .Index = hcSage, .Direction = dirLeft}));

  // The fountain heals, and a parallel event makes it sparkle now and then.
  TKivEventItem& fountain = game.AddEvent(map, 13, 11, "Fountain");
  // Calls the same ceRestore as the save crystal, so a change to that common event affects both
  // places.
  TScript()
      .Message("The water shimmers.")
      .Add(cmCallCommonEvent, {ceRestore})
      .Into(Look(FirstPage(fountain), {}));
  // Kept apart from the healing event because a page has a single trigger: the fountain waits for
  // the decision key, while this one runs in parallel. A parallel page starts over when it ends,
  // so the wait of 40 at the top sets the pause between two sparkles.
  TKivEventItem& sparkle = game.AddEvent(map, 14, 10, "Fountain sparkle");
  TScript()
      .Wait(40)
      .Add(cmMapAnimation, {anHeal, kThisEvent, 0, 0})
      .Into(Look(FirstPage(sparkle), {.Trigger = etParallel, .Layer = lyBelow}));
}

// ---- The inn ----

const std::vector<std::string> kInnRows = {
    "VVVVVVVVVVVVVVV", "VHHHHHHHHHHHHHV", "VhhhhShhhhhhhhV", "V...P...b.b.b.V",
    "V.......d.d.d.V", "VCCCC.........V", "V....ccccc....V", "V..tk.ccccc.k.V",
    "V....ccccc....V", "V.............V", "VVVVVVVDVVVVVVV",
};

// Shared by the inn and the shop, so a changed entry shows in both. Furniture is an upper tile
// over wooden floor, and a shelf is an upper tile over the base of the wall. A bed takes two rows,
// 'b' for the head with 'd' right below it.
TLegend InteriorLegend() {
  const int32_t floor = LowerTile(lcWoodFloor);
  return {
      {'V', {LowerTile(lcVoid)}},
      {'H', {LowerTile(lcInnerWall)}},
      {'h', {LowerTile(lcInnerWallBase)}},
      {'S', {LowerTile(lcInnerWallBase), UpperTile(ucShelf)}},
      {'.', {floor}},
      {'s', {LowerTile(lcStoneFloor)}},
      {'c', {TerrainTile(tkCarpet)}},
      {'C', {floor, UpperTile(ucCounter)}},
      {'P', {floor, UpperTile(ucPot)}},
      {'b', {floor, UpperTile(ucBedHead)}},
      {'d', {floor, UpperTile(ucBedFoot)}},
      {'t', {floor, UpperTile(ucTable)}},
      {'k', {floor, UpperTile(ucChair)}},
      {'B', {floor, UpperTile(ucBarrel)}},
      {'D', {LowerTile(lcDoorway)}},
  };
}

void Inn(TGameFolder& game) {
  // The last argument places the inn under the village in the map tree; the shop is added the same
  // way. Neither sets anything on its own node.
  TKivMap& map = game.AddMap(mpInn, "Inn", 15, 11, mpVillage);
  PaintMap(map, kInnRows, InteriorLegend());

  // Stands at (2, 4), behind the counter drawn in row 5 from column 1 to 4.
  TKivEventItem& keeper = game.AddEvent(map, 2, 4, "Innkeeper");
  // The first callback is the greeting after a stay, the second the reply when the player
  // declines.
  TScript()
      .Inn(
          0, 20,
          [](TScript& s) { s.Face(Face(), fcInnkeeper).Message("Good morning! Safe travels."); },
          [](TScript& s) { s.Face(Face(), fcInnkeeper).Message("Come back any time."); })
      .Into(Look(FirstPage(keeper), {.Sheet = art::kVillagers, .Index = vcInnkeeper}));

  TKivEventItem& yuki = game.AddEvent(map, 9, 8, "Yuki");
  TScript()
      .Face(Face(), fcYuki)
      .Message(std::string(kYuki1) + "\n" + kYuki2)
      .Choices({kYes, kNo}, 2,
               [](TScript& s, int32_t choice) {
                 if (choice == 0) {
                   // Joining and the switch go together: the switch selects the empty page below,
                   // so Yuki cannot stand in the inn and walk with the party after the map is
                   // entered again. When refused she sets nothing and can be asked again.
                   s.JoinParty(hrYuki).Switch(swYukiJoined, true);
                   s.NoFace().Message(kYukiJoined).Add(cmEraseEvent);
                 } else {
                   s.Message(std::string(kYukiNo1) + "\n" + kYukiNo2);
                 }
               })
      .Into(Look(FirstPage(yuki), {.Sheet = art::kHeroes, .Index = hcYuki, .Direction = dirLeft}));
  Look(PageWhen(yuki, swYukiJoined), {.Layer = lyBelow});

  // Has no graphic of its own; it gives a voice to the 'k' tile painted at column 12 of row 7.
  TKivEventItem& sofa = game.AddEvent(map, 12, 7, "Sofa");
  TScript().Message(kSofa).Into(Look(FirstPage(sofa), {}));

  Exit(game, map, 7, 10, mpVillage, 6, 7, faceDown);
}

// ---- The shop ----

const std::vector<std::string> kShopRows = {
    "VVVVVVVVVVVVVVV", "VHHHHHHHHHHHHHV", "VhShShhhhhShShV", "V..P......B...V",
    "V.............V", "V.CCC.....CCC.V", "V.............V", "V....sssss....V",
    "V....sssss....V", "V.............V", "VVVVVVVDVVVVVVV",
};

void Shop(TGameFolder& game) {
  TKivMap& map = game.AddMap(mpShop, "Shop", 15, 11, mpVillage);
  PaintMap(map, kShopRows, InteriorLegend());

  TKivEventItem& merchant = game.AddEvent(map, 3, 4, "Merchant");
  // Consumables are sold here and equipment by the armourer on the other side of the room. The
  // lucky charm and the Ember Tome are on neither list: the riddler and the island chest give
  // those.
  TScript()
      .Shop(0, 0, {itPotion, itEther, itAntidote, itFeather, itSmokeBomb},
            [](TScript& s) { s.Face(Face(), fcMerchant).Message("Pleasure doing business!"); })
      .Into(Look(FirstPage(merchant), {.Sheet = art::kVillagers, .Index = vcMerchant}));

  TKivEventItem& smith = game.AddEvent(map, 11, 4, "Armourer");
  TScript()
      .Shop(1, 1,
            {itBronzeSword, itOakStaff, itShortBow, itIronSpear, itWoodenShield, itLeatherVest,
             itLeatherCap})
      .Into(Look(FirstPage(smith), {.Sheet = art::kHeroes, .Index = hcKnight}));

  Exit(game, map, 7, 10, mpVillage, 22, 7, faceDown);
}

// ---- The Greenreach field ----

const std::vector<std::string> kFieldRows = {
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFMMMMMMMMMM",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFMMMMMMMMMM",
    "FFFFFFFF....FFFFFFFFF...FFFFFFFFF....FFFFMMMMMMMMM",
    "..FFF..........FFF.........FFF..........FMMMMMMMMM",
    ".....rr........T.........................MMMMMMMMM",
    ".....WD....................T.....m.......MMMMMMMMM",
    "......p...T...................mmmmmmm...MMMMMMMMMM",
    "......p......................mmmmmmmmm..MMMMMMMMMM",
    "...T..p.n.....T.............mmmmmmmmmmm.MMMMMMMMMM",
    "......pppppppppppppppppppppppppmmmmmmm.MMMMMMMMMMM",
    "..........mmmmm...............pmmmmmm..MMMMMMMMMMM",
    ".........mmmmmmm..............p..m.....MMMMMMMMMMM",
    "........mmmmmmmmm.............p........MMMMMMMMMMM",
    ".........mmmmmmm......s.......p.........MMMMMMMMMM",
    "..........mmmmm...sssssssss...p....T....MMMMMMMMMM",
    "..T.............ss~~~~~~~~~ss.p.........MMMMMMMMMM",
    "...............ss~~~~~~~~~~~ssp..........MMMMMMMMM",
    "..............ss~~~~~~~~~~~~~ss..........MMMMMMMMM",
    "..............s~~ss~~~ddd~~~~~s..........MMMMMMMMM",
    ".............ss~ssss~ddddd~~~~ss.........MMMMMMMMM",
    "..............s~~ss~~ddddd~~~~s.........MMMMMMMMMM",
    ".........F....ss~~~~~~ddd~~~~ss.........MMMMMMMMMM",
    "....FFFFFFFFFFFss~~~~~~~~~~~ssp.........MMMMMMMMMM",
    "...FFFFFFFFFFFFFss~~~~~~~~~ss.p........MMMMMMMMMMM",
    ".FFFFFFFFFFFFFFFFFsssssssss...pppppppppCMMMMMMMMMM",
    "FFFFFFFFFFFFFFFFFFF...s................MMMMMMMMMMM",
    "FFFFFFFFFFFFFFFFFFF....................MMMMMMMMMMM",
    "FFFFFFFFFFFFFFFFFFF.....................MMMMMMMMMM",
    "FFFFFFFFFFFFFFFFFFFF.............T......MMMMMMMMMM",
    "FFFFFFFFFFFFFFFFFFF.k...................MMMMMMMMMM",
    "FFFFFFFFFFFFFFFFFkkkkkkk.................MMMMMMMMM",
    "FFFFFFFFFFFFFFFFkkkkkkkkk...........T....MMMMMMMMM",
    ".FFFFFFFFFFFFFFFFkkkkkkk.................MMMMMMMMM",
    "...FFFFFFFFFFFFF....k....................MMMMMMMMM",
    "....FFFFFFFFFFF.........................MMMMMMMMMM",
    ".........F..............................MMMMMMMMMM",
};

// The column and row of the 'C' tile in the drawing. The entrance event, the escape point and the
// cave's stairs are all derived from this pair, so it has to follow the tile if the drawing
// changes.
constexpr int32_t kCaveMouthX = 39, kCaveMouthY = 24;
// A lake tile right beside the eastern beach, whose sand begins at column 30 in that row, so the
// party can step aboard from the shore.
constexpr int32_t kBoatX = 29, kBoatY = 19;

void Field(TGameFolder& game) {
  TKivMap& map = game.AddMap(mpField, "Greenreach", 50, 36);
  const int32_t grass = LowerTile(lcGrass);
  PaintMap(map, kFieldRows,
           {{'.', {grass}},
            {'F', {TerrainTile(tkForest)}},
            {'M', {TerrainTile(tkHills)}},
            {'m', {TerrainTile(tkMeadow)}},
            {'p', {TerrainTile(tkPath)}},
            {'s', {TerrainTile(tkBeach)}},
            {'~', {WaterTile(wkLake)}},
            {'d', {WaterTile(wkDeep)}},
            {'k', {TerrainTile(tkMarsh)}},
            {'T', {grass, UpperTile(ucTree)}},
            {'n', {grass, UpperTile(ucSign)}},
            {'r', {LowerTile(lcRoofRidge)}},
            {'W', {LowerTile(lcHouseWall)}},
            {'D', {LowerTile(lcDoorway)}},
            {'C', {LowerTile(lcCaveMouth)}}});
  map.PanoramaEnabled = 1;
  map.PanoramaName = art::kSky;
  TKivMapTreeItem& node = game.Node(mpField);
  node.MusicMode = mmOwn;
  node.Music.FileName = SongName(sgTheme);
  node.Music.Tempo = 90;
  // Takes the battle background from the terrain the party stands on, in contrast to the cave,
  // which names one picture for the whole map.
  node.BackdropMode = bmTerrain;
  node.EncounterSteps = 30;
  for (int32_t troop : {trSlimes, trBats, trMushrooms}) node.Encounters.Append()->TroopId = troop;
  // The rectangle is given as left, top, right and bottom, not as a size: it covers the forest in
  // the lower left corner down to 36, the height of the map. The area is a tree node with its own
  // troops and interval, 20 steps against the field's 30, and takes its id from the same list as
  // the maps.
  TKivMapTreeItem& woods = game.AddArea(mpDeepWoods, "Deep Woods", mpField, {0, 22, 20, 36});
  for (int32_t troop : {trWolves, trSlimes}) woods.Encounters.Append()->TroopId = troop;
  woods.EncounterSteps = 20;

  // Only the boat is placed here. The party's own start is set at the end of BuildDemoMaps().
  TKivMapStartPosition& start = game.Tree().StartPosition;
  start.BoatMapId = mpField;
  start.BoatX = kBoatX;
  start.BoatY = kBoatY;

  Exit(game, map, 6, 5, mpVillage, kStartX, 20, faceUp);

  TKivEventItem& sign = game.AddEvent(map, 8, 8, "Signpost");
  TScript().Message("North: Tessel Village\nEast: the Mossy Cave").Into(Look(FirstPage(sign), {}));

  // A sailor by the boat; he checks what the party stands on.
  TKivEventItem& sailor = game.AddEvent(map, 31, 18, "Sailor");
  // The party's position must be stored first, because the terrain lookup reads its coordinates
  // from vrReturnX and vrReturnY. Someone talking from (30, 18) stands on the beach and hears
  // about sand; from (32, 18), which is grass, the other line is spoken. The cave's gate uses the
  // same three variables but fills them again right before it needs them.
  TScript()
      .Face(Face(), fcSailor)
      .Message("Need a boat? She's moored right\nthere. Just step aboard!")
      .Add(cmMemorizePlace, {vrReturnMap, vrReturnX, vrReturnY})
      .Add(cmTerrainAt, {1, vrReturnX, vrReturnY, vrTerrainHere})
      .If(
          VariableIs(vrTerrainHere, 0, dtBeach),
          [](TScript& s) { s.Message("Sand between your toes, eh?"); },
          [](TScript& s) { s.Message("Fine weather for sailing."); })
      .Into(Look(FirstPage(sailor),
                 {.Sheet = art::kHeroes, .Index = hcSailor, .Direction = dirLeft}));

  // The chest on the island, reached by boat.
  TKivEventItem& chest = game.AddEvent(map, 17, 19, "Island chest");
  TScript()
      .PlaySound(SoundEffectName(seDecision))
      .Item(itEmberTome, 1)
      .Message("Found the Ember Tome!")
      .Switch(swIslandChest, true)
      .Into(Look(FirstPage(chest),
                 {.Sheet = art::kObjects, .Index = ocChest, .Animation = anFixedGraphic}));
  Look(PageWhen(chest, swIslandChest),
       {.Sheet = art::kObjects, .Index = ocChest, .Direction = dirUp, .Animation = anFixedGraphic});

  // A slime that comes for the party and starts a battle when it touches it.
  TKivEventItem& slime = game.AddEvent(map, 24, 11, "Slime");
  // The callback is the outcome of a victory. Only then does swFieldSlime come ON and the empty
  // page below take over; after any other outcome the slime is still there and still follows the
  // party.
  TScript()
      .Battle(trSlimes, 1, false, [](TScript& s) { s.Switch(swFieldSlime, true); })
      .Into(Look(FirstPage(slime), {.Sheet = art::kObjects,
                                    .Index = ocSlime,
                                    .Move = mvToward,
                                    .Trigger = etEventTouch,
                                    .Frequency = 4}));
  Look(PageWhen(slime, swFieldSlime), {.Layer = lyBelow});

  // Into the cave: its entrance is where an escape leads back to.
  TKivEventItem& mouth = game.AddEvent(map, kCaveMouthX, kCaveMouthY, "Cave mouth");
  // Written out instead of using Exit() because the escape point has to be recorded before the
  // party leaves. That point is (38, 24), one tile west of the mouth, so an escape does not end on
  // the entrance itself. The target (5, 7) is likewise next to the stairs at (4, 6), not on them.
  TScript()
      .Add(cmEscapePoint, {mpField, kCaveMouthX - 1, kCaveMouthY, 0, 0})
      .PlaySound(SoundEffectName(seCursor), 60)
      .Teleport(mpCave, 5, 7, faceDown)
      .Into(Look(FirstPage(mouth), {.Trigger = etPartyTouch, .Layer = lyBelow}));
}

// ---- The Mossy Cave ----

const std::vector<std::string> kCaveRows = {
    "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
    "RRWWWWWWWRRRRRRRRRRRRRRRRRWWWWWWWWWRRRRR", "RRwwwwwwwRRRRRRRRRRRRRRRRRwwwwwwwwwRRRRR",
    "RR.......RRRRRRRRRRRRRRRRR.........RRRRR", "RR.......RRRRRRRRRRRRRRRRR.........RRRRR",
    "RR.................................RRRRR", "RR.......RRRRRRRRRRR.RRRRR.........RRRRR",
    "RR.......RRRRRRRRRRR.RRRRR.........RRRRR", "RRRRRRRRRRRRRRRRRRRR.RRRRRRRRRRRRRRRRRRR",
    "RRRRRRRRRRRRRRRRRRRR.RRRRRRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRRWWWW.WWWWRRRRRRRRRRRRRRR",
    "RRRRRRRRRRRRRRRRwwww.wwwwRRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRR.........RRRRRRRRRRRRRRR",
    "RRRRRRRRRRRRRRRR.........RRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRR.........RRRRRRRRRRRRRRR",
    "RRRRRRRRRRRRRRRR..................RRRRRR", "RRRRRRRRRRRRRRRR.........RRRRRRRR.RRRRRR",
    "RRRRRRRRRRRRRRRR.........RRRRRRRR.RRRRRR", "RRRRWWWWWWWWWRRR.RRRRRRRRRRRRRWWW.WWWRRR",
    "RRRRwwwwwwwwwRRR.RRRRRRRRRRRRRwww.wwwRRR", "RRRR.........RRR.RRRRRRRRRRRRR.......RRR",
    "RRRR.........RRR.RRRRRRRRRRRRR.......RRR", "RRRR.............RRRRRRRRRRRRR.......RRR",
    "RRRR.........RRRRRRRRRRRRRRRRR.......RRR", "RRRR.........RRRRRRRRRRRRRRRRR.......RRR",
    "RRRR.........RRRRRRRRRRRRRRRRR.......RRR", "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
    "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
};

void Cave(TGameFolder& game) {
  TKivMap& map = game.AddMap(mpCave, "Mossy Cave", 40, 30);
  PaintMap(map, kCaveRows,
           {{'R', {TerrainTile(tkRock)}},
            {'W', {LowerTile(lcCaveWallTop)}},
            {'w', {LowerTile(lcCaveWall)}},
            {'.', {LowerTile(lcCaveFloor)}}});
  // The stored layers are a sample: the dungeon generator builds new ones on every visit.
  map.GeneratorEnabled = 1;
  map.GeneratorMode = 1;  // rooms joined by passages
  map.PassageWidth = 0;
  map.RoomWidth = 5;
  map.RoomHeight = 3;
  map.ClosedEdges = 1;
  map.TallWalls = 1;
  map.FloorAEnabled = 1;
  map.FloorBEnabled = 1;
  map.Block2Enabled = 1;
  map.Block3Enabled = 1;
  // The order is the meaning here, as the generator gets these tiles by position only: first six
  // single lower tiles, then three blocks of four upper tiles, each as top left, top right, bottom
  // left, bottom right. That makes 6 + 3 * 4 = 18, with the crystals starting at index 10.
  // Swapping two entries would build the cave from the wrong pieces without any error.
  const int32_t tiles[18] = {TerrainTile(tkRock),
                             LowerTile(lcCaveWall),
                             LowerTile(lcCaveWallTop),
                             LowerTile(lcCaveFloor),
                             LowerTile(lcCavePebbles),
                             LowerTile(lcCaveMoss),
                             UpperTile(ucRocksTopLeft),
                             UpperTile(ucRocksTopRight),
                             UpperTile(ucRocksBottomLeft),
                             UpperTile(ucRocksBottomRight),
                             UpperTile(ucCrystalsTopLeft),
                             UpperTile(ucCrystalsTopRight),
                             UpperTile(ucCrystalsBottomLeft),
                             UpperTile(ucCrystalsBottomRight),
                             UpperTile(ucPuddleTopLeft),
                             UpperTile(ucPuddleTopRight),
                             UpperTile(ucPuddleBottomLeft),
                             UpperTile(ucPuddleBottomRight)};
  // The bound repeats the array's size and has to change with it. Tile numbers are narrowed to 16
  // bits for storage, so they must stay below 65536.
  for (int32_t i = 0; i < 18; ++i)
    map.GeneratorTiles[static_cast<size_t>(i)] = static_cast<uint16_t>(tiles[i]);

  TKivMapTreeItem& node = game.Node(mpCave);
  node.MusicMode = mmOwn;
  node.Music.FileName = SongName(sgTheme);
  node.Music.Tempo = 80;
  node.Music.Volume = 70;
  node.BackdropMode = bmOwn;
  node.BackdropName = art::kCavern;
  // Teleporting and saving are ruled out in the cave, but nothing here rules out escape, for which
  // the entrance has just recorded its point.
  node.TeleportPermission = npForbidden;
  node.SavePermission = npForbidden;
  // Encounters come at an interval between those of the open field (30) and the Deep Woods (20).
  node.EncounterSteps = 24;
  for (int32_t troop : {trCaveBats, trMushrooms}) node.Encounters.Append()->TroopId = troop;

  // Not an Exit() because it has something to show: with no sheet given, the index names an upper
  // tile, the stairs. It leads to the tile west of the cave mouth, facing away from it, so the
  // party does not walk straight back in.
  TKivEventItem& stairs = game.AddEvent(map, 4, 6, "Stairs up");
  TScript()
      .Teleport(mpField, kCaveMouthX - 1, kCaveMouthY, faceLeft)
      .Into(Look(FirstPage(stairs),
                 {.Index = ucStairsUp, .Trigger = etPartyTouch, .Layer = lyBelow}));

  // The generator makes a new layout on every visit, but the switch outlasts it, so a chest once
  // emptied stays empty.
  TKivEventItem& chest = game.AddEvent(map, 30, 6, "Chest");
  TScript()
      .PlaySound(SoundEffectName(seDecision))
      .Item(itEther, 2)
      .Item(itIronSpear, 1)
      .Message("Found two Ethers and an Iron Spear!")
      .Switch(swCaveTreasure, true)
      .Into(Look(FirstPage(chest),
                 {.Sheet = art::kObjects, .Index = ocChest, .Animation = anFixedGraphic}));
  Look(PageWhen(chest, swCaveTreasure),
       {.Sheet = art::kObjects, .Index = ocChest, .Direction = dirUp, .Animation = anFixedGraphic});

  // Unlike the chests this find has no switch and no second page; erasing the event is all that
  // stops it from being taken again. It lies below the party, who can stand on it and press the
  // decision key.
  TKivEventItem& glint = game.AddEvent(map, 8, 24, "Glint");
  TScript()
      .Gold(150)
      .Message("Found 150 G among the pebbles!")
      .Add(cmEraseEvent)
      .Into(Look(
          FirstPage(glint),
          {.Sheet = art::kObjects, .Index = ocSparkle, .Layer = lyBelow, .Animation = anStep}));

  TKivEventItem& golem = game.AddEvent(map, 20, 15, "Golem");
  TScript()
      .Message("The stone figure stirs...")
      .Add(cmShakeScreen, {6, 6, 10, 1, 0})
      .Add(cmFlashScreen, {31, 10, 10, 20, 5, 1, 0})
      .Battle(trGolem, 0, false,
              [](TScript& s) {
                s.Message("The golem crumbles. Something\nglitters in the dust.");
                // Three things hang on this switch: the golem's empty page, the gate's visible
                // page and the elder's thanks. It is set only in the victory callback, so a battle
                // that ends otherwise can be fought again.
                s.Switch(swGolemDefeated, true);
              })
      .Into(Look(FirstPage(golem), {.Sheet = art::kObjects, .Index = ocStatue}));
  Look(PageWhen(golem, swGolemDefeated), {.Layer = lyBelow});

  TKivEventItem& portal = game.AddEvent(map, 33, 24, "Gate");
  // The first page shows nothing and does nothing, so the gate cannot be seen or used until the
  // golem is defeated. The switch decides whether the gate appears, the Star Key whether it opens.
  Look(FirstPage(portal), {.Layer = lyBelow});
  TScript()
      .If(
          HasItem(itStarKey),
          [](TScript& s) {
            s.Message("The Star Key glows. The gate\nopens upward...");
            // Must come before the teleport, so that the variables hold the place in the cave and
            // not the arrival point on the bridge. The statue there reads them for the way back.
            s.Add(cmMemorizePlace, {vrReturnMap, vrReturnX, vrReturnY});
            // Arrives on the left cloud at the height of the bridge, which runs from column 5 to
            // 13 in row 7, and faces it.
            s.Teleport(mpSkyBridge, 2, 7, faceRight);
          },
          [](TScript& s) { s.Message("A swirling gate. It will not open\nwithout a key."); })
      .Into(Look(PageWhen(portal, swGolemDefeated),
                 {.Sheet = art::kObjects, .Index = ocPortal, .Animation = anStep}));
}

// ---- The Sky Bridge ----

const std::vector<std::string> kSkyRows = {
    "oooooooooooooooooooo", "oooocccccooooooooooo", "oooocccccooooooooooo", "ooooooooooooooooccoo",
    "occcoooooooooocccccc", "cccccooooooooocccccc", "ccccccooooooocccuucc", "ccccc=========ccuucc",
    "ccccccoooooooccccccc", "cccccooooooooocccccc", "occcoooooooooocccccc", "ooooooooooooooooccoo",
    "ooooooooooocccccoooo", "ooooooooooocccccoooo", "oooooooooooooooooooo",
};

void SkyBridge(TGameFolder& game) {
  TKivMap& map = game.AddMap(mpSkyBridge, "Sky Bridge", 20, 15);
  PaintMap(map, kSkyRows,
           {{'o', {LowerTile(lcSky)}},
            {'c', {TerrainTile(tkCloud)}},
            {'=', {LowerTile(lcBridge)}},
            {'u', {AnimatedTile(akRune)}}});
  // Looping in both directions makes the picture repeat, so the steady sideways scroll never runs
  // past its edge. Only the horizontal direction scrolls by itself.
  map.PanoramaEnabled = 1;
  map.PanoramaName = art::kSky;
  map.PanoramaLoopX = 1;
  map.PanoramaLoopY = 1;
  map.PanoramaAutoScrollX = 1;
  map.PanoramaSpeedX = 2;
  TKivMapTreeItem& node = game.Node(mpSkyBridge);
  node.MusicMode = mmOwn;
  node.Music.FileName = SongName(sgTheme);
  node.Music.Tempo = 110;
  node.SavePermission = npForbidden;

  TKivEventItem& statue = game.AddEvent(map, 17, 5, "Statue");
  // The experience comes before the choices, so the party receives it whichever answer is picked.
  TScript()
      .Message("The statue speaks: you have walked\nevery tile of Tessel.")
      .Message(kEnding)
      .Add(cmExperience, {0, 0, 0, 0, 50, 1})
      .Choices({"Back to the cave.", "Back to the title.", "Stay a while."}, 3,
               [](TScript& s, int32_t choice) {
                 // The first three parameters are numbers of variables, the ones the gate filled,
                 // while faceDown is passed as a plain value.
                 if (choice == 0)
                   s.Add(cmTeleportByVariables, {vrReturnMap, vrReturnX, vrReturnY, faceDown});
                 // Only sets the switch; this script has no command that leads to the title by
                 // itself.
                 if (choice == 1) s.Switch(swEnding, true);
                 if (choice == 2) s.Message("The wind is gentle up here.");
               })
      .Into(Look(FirstPage(statue), {.Sheet = art::kObjects, .Index = ocStatue}));
}

}  // namespace

// The village comes first, so it is already in the tree when the inn and the shop name it as their
// parent. Exits may point to maps added later, since they carry only the fixed ids from the TMap
// list.
void BuildDemoMaps(TGameFolder& game) {
  Village(game);
  Inn(game);
  Shop(game);
  Field(game);
  Cave(game);
  SkyBridge(game);
  // The start must stay on a walkable tile with two free tiles above it, because the opening scene
  // walks the party north from there.
  game.SetStart(kStartMap, kStartX, kStartY);
}

}  // namespace tessel::gamekit
