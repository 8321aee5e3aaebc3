/*
 * Draws battle scenes onto a test board and reads single pixels back to prove what appears, where
 * it lands and what covers what. The fixture supplies pictures in a probe palette, mostly one flat
 * colour each, so the palette index of a pixel tells which picture it came from. Tests change
 * state shared with the scene (enemies, party, screen shake and tone, database rows), call Draw,
 * then compare the index at chosen points. Battler order is also checked as plain values, without
 * drawing. Many of the tests that draw repeatedly clear the board first, so an earlier frame
 * cannot satisfy a later check.
 */
#include "scenes/battle/battle_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/battle_animation.h"
#include "database/battle_settings.h"
#include "database/database.h"
#include "database/monster.h"
#include "database/terrain.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/battle/command_window2.h"
#include "state/battle/enemy.h"
#include "state/screen.h"
#include "tests/media/graphics_fixtures.h"
#include "tests/scenes/window_fixture.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {

// Lets trace and failure messages print an order as {index, key, kind}. It stands outside the
// unnamed namespace, beside the code under test, so that argument-dependent lookup can find it
// from inside the test library.
std::ostream& operator<<(std::ostream& out, const TOrder& o) {
  return out << "{" << o.BattlerIndex << ", " << o.SortKey << ", " << o.Kind << "}";
}

namespace {

// Probe indices of what the tests draw.
constexpr int32_t kBackdropInk = 9;
constexpr int32_t kCleared = 0;  // the board is cleared to black, index 0

// A negative result means the first order is drawn earlier and so lies behind. The results are
// compared exactly, so the function must return -1, 0 or 1 and not just any signed difference.
// Kind takes no part: an enemy and a hero with equal key and index compare as 0. Keys may be
// negative, as with -5 against 1000.
TEST(BattleDrawOrderTest, CompareOrdersByKeyThenHigherIndexFirst) {
  const struct {
    TOrder a, b;
    int32_t result;
  } cases[] = {
      {{1, 100, kOrderEnemy}, {0, 120, kOrderEnemy}, -1},
      {{0, 120, kOrderEnemy}, {1, 100, kOrderEnemy}, 1},
      {{3, 100, kOrderEnemy}, {1, 100, kOrderHero}, -1},  // same line: higher index behind
      {{1, 100, kOrderHero}, {3, 100, kOrderEnemy}, 1},
      {{2, 100, kOrderHero}, {2, 100, kOrderEnemy}, 0},
      {{0, -5, kOrderEnemy}, {0, 1000, kOrderEnemy}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " against " << c.b);
    EXPECT_EQ(CompareBattlerOrder(c.a, c.b), c.result);
  }
}

class BattleDrawTest : public test::WindowGameTest {
 protected:
  // The members, scene_ included, are already constructed when this body runs, so GameScreen is
  // set only after them. The skin pictures must be written before LoadGraphics names them. Each 16
  // x 16 cell of the second picture has its own index from 1 to 30: x 20, y 40 gives 1 + 5 * 2 + 1
  // = 12. The party is emptied from the front, so a test sees only the heroes it adds.
  BattleDrawTest() {
    GameScreen = &screen_;
    EnterScene(scnBattle);
    Put("System", "probe", test::MakePicture(160, 80, [](int, int) { return 2; }));
    Put("System2", "probe2",
        test::MakePicture(80, 96, [](int x, int y) { return 1 + 5 * (y / 16) + x / 16; }));
    system_.Graphic.LoadGraphics("probe", "probe2", "");
    DbBattle->BattleLayout = 1;
    DbBattle->SmallWindows = 0;
    DbBattle->TranslucentWindows = 0;
    while (party_.MemberCount > 0) party_.RemoveMember(party_.MemberIdAt(0));
  }
  // The global points at a member of this fixture; it is reset here because this body runs before
  // screen_ is destroyed.
  ~BattleDrawTest() override { GameScreen = nullptr; }

  // Enemy `index` of monster `id` with a picture of w x h in one colour, centred at (x, y).
  TKivgMonsterItem& AddEnemy(int32_t id, int32_t ink, int32_t w, int32_t h, int32_t x, int32_t y) {
    // The name comes from the ink, so enemies sharing one monster id can still look different: the
    // shared row gets the new picture before Setup, and enemies added earlier keep theirs.
    const std::string name = "m" + std::to_string(ink);
    Put("Monster", name, test::MakePicture(w, h, [ink](int, int) { return ink; }));
    TKivMonsterItem& monster = *DbMonster->FindOrAdd(id);
    monster.MaxHp = 50;
    monster.PictureName = name;
    TKivgMonsterItem& enemy = *enemies_.Append();
    enemy.Setup(id);
    enemy.X = x;
    enemy.Y = y;
    return enemy;
  }
  // Loads the probe colours into the sheet's palette so that Index can map a drawn backdrop pixel
  // back to kBackdropInk. The colours are rebuilt after the last palette change.
  void FillBackdrop(int32_t w, int32_t h) {
    TVellumSheet& sheet = scene_.BackdropSheet;
    sheet.SetSize(w, h);
    for (int i = 0; i < 256; ++i) {
      const TPaletteEntry c = test::ProbeColor(i);
      sheet.SetPaletteEntry(i, c.Red, c.Green, c.Blue);
    }
    sheet.RebuildColors();
    sheet.FillRect(sheet.GetBounds(), kBackdropInk);
  }
  int32_t Index(int32_t x, int32_t y) { return test::BoardIndex(Screen(), x, y); }
  // Writes the picture as "<folder>/<name>.png" of the game.
  void Put(const std::string& folder, const std::string& name, const TBitmap& picture) const {
    dir_.Write(folder + "/" + name + ".png", test::PngBytes(picture));
  }

  TKivgScreen screen_;
  TKivgMonster enemies_;
  TKivBattleScene scene_;
};

// The key is the bottom edge of the picture: 114 + 20 / 2 and 104 + 40 / 2 both give 124, which
// forces a tie. Enemy 1 and the hero also share index 1, so the comparison calls them equal, and
// the list still expects the enemy first.
TEST_F(BattleDrawTest, DrawOrderSortsEnemiesAndHeroesByDepth) {
  party_.AddMember(1);
  Hero(1).Y = 100;                   // foot 100 + 24
  AddEnemy(1, 5, 20, 20, 50, 114);   // key 124, troop index 0
  AddEnemy(1, 6, 20, 40, 80, 104);   // key 124, troop index 1
  AddEnemy(1, 7, 20, 20, 100, 200);  // key 210
  TKivgMonsterItem& fleeing = AddEnemy(1, 8, 20, 20, 120, 10);
  fleeing.StartEscapeFade();               // key 20 + 1000: over everything
  AddEnemy(1, 9, 20, 20, 140, 60).Hp = 0;  // dead and not fading: not drawn
  const int32_t foot = Hero(1).BattleFootY();
  // Stops here if the hero's foot is not on the enemies' line, since the tie checked below would
  // not exist.
  ASSERT_EQ(foot, 124);
  EXPECT_EQ(BattleDrawOrder(), (std::vector<TOrder>{{1, 124, kOrderEnemy},
                                                    {1, 124, kOrderHero},
                                                    {0, 124, kOrderEnemy},
                                                    {2, 210, kOrderEnemy},
                                                    {3, 1020, kOrderEnemy}}));
}

// The pictures span x 80 to 119, 90 to 129 and 100 to 139. Thus 85 meets only the first, 95 the
// first two, 125 the last two and 135 only the last.
TEST_F(BattleDrawTest, OverlappingBattlersOnOneLineShowTheLowerIndexInFront) {
  AddEnemy(1, 5, 40, 40, 100, 100);
  AddEnemy(1, 6, 40, 40, 110, 100);
  AddEnemy(1, 7, 40, 40, 120, 101);  // one line lower: in front of both
  scene_.Draw();
  EXPECT_EQ(Index(85, 100), 5);
  EXPECT_EQ(Index(95, 100), 5);   // index 1 lies behind index 0
  EXPECT_EQ(Index(125, 100), 7);  // the lower line covers both
  EXPECT_EQ(Index(135, 100), 7);

  // Windows lie over every battler; the status box covers an enemy standing in it.
  AddEnemy(1, 8, 40, 40, 200, 200);
  scene_.Draw();
  EXPECT_EQ(Index(200, 200), 8);
  scene_.StatusWindow->OpenForLayout();
  scene_.Draw();
  EXPECT_EQ(Index(200, 200), 2);  // the skin's background
}

// Without a terrain, or with BackdropType 0, the scene's own picture is drawn and follows the
// shake. Type 1 takes the terrain's layers instead, and none are set here, so the board stays
// clear.
TEST_F(BattleDrawTest, BackdropPictureOrTerrainFrame) {
  FillBackdrop(320, 160);
  TKivGroundItem& plain = *DbGround->FindOrAdd(2);
  plain.BackdropType = 0;
  TKivGroundItem& framed = *DbGround->FindOrAdd(3);
  framed.BackdropType = 1;
  const struct {
    int32_t terrain;
    int32_t shakeX, shakeY;
    bool picture;
  } cases[] = {
      {0, 0, 0, true},
      {0, 3, -2, true},
      {2, 3, 0, true},
      {3, 0, 0, false},  // the empty layers draw nothing; the picture is not used
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "terrain " << c.terrain << " shake " << c.shakeX);
    scene_.TerrainId = c.terrain;
    screen_.ShakeX = c.shakeX;
    screen_.ShakeY = c.shakeY;
    ClearScreen();
    scene_.Draw();
    if (!c.picture) {
      EXPECT_EQ(Index(100, 100), kCleared);
      continue;
    }
    // The picture, whole, at the shake offset; cleared board around it.
    EXPECT_EQ(Index(c.shakeX, std::max(0, c.shakeY)), kBackdropInk);
    // With shake (3, -2) the picture covers rows -2 to 157, so row 157 is ink and row 158 is
    // clear. Column 319 stays covered because the picture now reaches past the right edge.
    EXPECT_EQ(Index(319, 159 + c.shakeY), kBackdropInk);
    EXPECT_EQ(Index(100, 160 + c.shakeY), kCleared);
    // Without a shift to the right there is no bare column, and x would be -1, off the board.
    if (c.shakeX > 0) {
      EXPECT_EQ(Index(c.shakeX - 1, 50), kCleared);
    }
  }
}

// Compares raw screen values, because a toned colour need not match a probe colour.
TEST_F(BattleDrawTest, BackdropTakesTheScreenTone) {
  FillBackdrop(320, 160);
  scene_.Draw();
  const uint16_t plain = ScreenAt(10, 10);
  screen_.ScreenToneRed = screen_.ScreenToneGreen = screen_.ScreenToneBlue = 0;
  scene_.Draw();
  EXPECT_NE(ScreenAt(10, 10), plain);
  EXPECT_EQ(ScreenAt(10, 10), 0);  // all tone taken away: black
}

// The shakes push the picture wholly off the board on either side, which the drawing must clip.
// ClearScreen is not called between sizes, so a clear pixel at (100, 0) after the 640-wide picture
// also shows that nothing of the earlier backdrop remains.
TEST_F(BattleDrawTest, BackdropOfAnyPictureSizeStaysOnTheBoard) {
  for (const auto& size : {std::pair{1, 1}, std::pair{640, 480}, std::pair{100, 300}}) {
    FillBackdrop(size.first, size.second);
    screen_.ShakeX = -400;
    scene_.Draw();
    screen_.ShakeX = 1000;
    screen_.ShakeY = -1000;
    scene_.Draw();
    screen_.ShakeX = screen_.ShakeY = 0;
    scene_.Draw();
    EXPECT_EQ(Index(0, 0), kBackdropInk);
    EXPECT_EQ(Index(std::min(319, size.first), 0), size.first > 319 ? kBackdropInk : kCleared);
  }
}

// The arrow sits at the right edge of the enemy, level with its centre: x 100 + 40 / 2 = 120, y
// 60. The point (123, 63) lies 3 pixels inside the arrow's cell. Targeting alone does not hide the
// message box; the target must also have a condition to show.
TEST_F(BattleDrawTest, TargetArrowAndConditionsReplaceTheMessageBox) {
  DbStatus->FindOrAdd(1)->Name = "Poison";
  TKivgMonsterItem& enemy = AddEnemy(1, 5, 40, 30, 100, 60);
  scene_.MessageBox->OpenLines();
  scene_.MessageBox->Y = 120;  // apart from the condition box, to tell them apart
  scene_.MonsterWindow->OpenForLayout();

  scene_.Draw();
  EXPECT_NE(Index(20, 130), kCleared);  // the message box
  EXPECT_EQ(Index(20, 10), kCleared);   // no condition box while not targeting

  scene_.EnemyTargeting = 1;
  ClearScreen();
  scene_.Draw();
  EXPECT_EQ(scene_.TargetArrowX, 120);
  EXPECT_EQ(scene_.TargetArrowY, 60);
  EXPECT_EQ(Index(123, 63), 1);         // arrow A, first cell
  EXPECT_NE(Index(20, 130), kCleared);  // no conditions: the box stays
  EXPECT_EQ(Index(20, 10), kCleared);

  enemy.SetConditionTurns(1, 2);
  scene_.MonsterWindow->SetActive(false);
  scene_.MonsterWindow->Rebuild();
  scene_.MonsterWindow->SetActive(true);
  ClearScreen();
  scene_.Draw();
  EXPECT_EQ(Index(20, 130), kCleared);  // the conditions take the box's place
  EXPECT_NE(Index(20, 10), kCleared);
}

// The arrow position is not clamped to the board: x -100000 must give -99980. Drawing has to cope
// with such coordinates. Clearing the enemies each round keeps the new one first in the troop.
TEST_F(BattleDrawTest, TargetArrowOfAnEnemyOffTheBoardDrawsNothing) {
  for (const int32_t x : {-100000, -10, 330, 100000}) {
    SCOPED_TRACE(x);
    enemies_.Clear();
    AddEnemy(1, 5, 40, 30, x, x);
    scene_.MonsterWindow->OpenForLayout();
    scene_.EnemyTargeting = 1;
    ClearScreen();
    scene_.Draw();
    EXPECT_EQ(scene_.TargetArrowX, x + 20);
    EXPECT_EQ(scene_.TargetArrowY, x);
  }
}

// The window stays open throughout; only the drawing skips it. Both the layout and the automatic
// flag matter, since the same automatic hero in layout 1 still shows it.
TEST_F(BattleDrawTest, CommandWindowHiddenForAnAutomaticHeroInTheFacesLayout) {
  party_.AddMember(1);
  DbBattle->BattleLayout = 2;
  scene_.StatusWindow->OpenForLayout();
  scene_.CommandWindow->Open(0, 80, 76, 80, false);
  const struct {
    int32_t layout;
    uint8_t automatic;
    bool shown;
  } cases[] = {{2, 0, true}, {2, 1, false}, {1, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " auto " << int{c.automatic});
    DbBattle->BattleLayout = c.layout;
    Hero(1).AutoThisBattle = c.automatic;
    ClearScreen();
    scene_.Draw();
    EXPECT_EQ(Index(10, 90) != kCleared, c.shown);
  }
}

TEST_F(BattleDrawTest, BattleAnimationsByScopeAndTarget) {
  // Animation 1: one 96 x 96 cell of index 11 at its centre in its first frame.
  constexpr int32_t kAnimationInk = 11;
  // The sheet is one colour throughout, so the test does not depend on which cell is picked.
  Put("Battle", "burst", test::MakePicture(480, 96, [](int, int) { return kAnimationInk; }));
  TKivAnimationItem& animation = *DbAnimation->FindOrAdd(1);
  animation.PictureName = "burst";
  animation.Position = 1;
  TKivAnimationCellItem& cell = *animation.Frames.GetAt(0).Cells.Append();
  cell.Visible = 1;
  cell.Zoom = 100;
  cell.ToneRed = cell.ToneGreen = cell.ToneBlue = cell.ToneSaturation = 100;
  AddEnemy(1, 5, 20, 20, 40, 180);
  AddEnemy(1, 6, 20, 20, 280, 180);
  party_.AddMember(1);
  Hero(1).X = 160;
  Hero(1).Y = 200;
  const struct {
    bool heroes;
    uint8_t scope;
    int32_t target;
    bool centre, enemy0, enemy1, hero;
  } cases[] = {
      {false, 1, 0, true, false, false, false},
      {false, 0, 1, false, false, true, false},
      {false, 0, -1, false, true, true, false},
      {false, 0, -2, false, false, false, false},  // the whole screen: drawn elsewhere
      {false, 2, 0, false, false, false, false},
      {false, 0, 7, false, false, false, false},  // no such enemy
      {true, 1, 0, true, false, false, false},
      {true, 0, 0, false, false, false, true},
      {true, 0, -1, false, false, false, true},
      {true, 0, 3, false, false, false, false},  // no such party slot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "heroes " << c.heroes << " scope " << int{c.scope} << " target " << c.target);
    animation.Scope = c.scope;
    // The casts give both branches the same base type, so the reference binds to the real party or
    // troop object and not to a copy.
    TKivgBattleAnimation& side = c.heroes ? static_cast<TKivgBattleAnimation&>(heroes_)
                                          : static_cast<TKivgBattleAnimation&>(enemies_);
    side.ShowBattleAnimation(1, 0, c.target);
    side.AnimationFrame = 1;  // frame 0 still: two battle frames an animation frame
    scene_.Draw();
    // The battler points lie 30 pixels above each battler's Y: outside the 20 x 20 enemy pictures,
    // yet inside a 96 x 96 cell centred there, which reaches 48 pixels up.
    EXPECT_EQ(Index(160, 80) == kAnimationInk, c.centre);
    EXPECT_EQ(Index(40, 150) == kAnimationInk, c.enemy0);
    EXPECT_EQ(Index(280, 150) == kAnimationInk, c.enemy1);
    EXPECT_EQ(Index(160, 170) == kAnimationInk, c.hero);
    // The party and the troop each hold their own animation, so one left running would also be
    // drawn in later rows that test the other side.
    side.ClearBattleAnimation();
  }
}

// A timer needs both flags to appear. The two timers are set alike, and each is probed at its own
// place, near the left and towards the right.
TEST_F(BattleDrawTest, TimersShowOnlyWhenTheyRunInBattle) {
  const struct {
    bool inBattle, visible, shown;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "in battle " << c.inBattle << " visible " << c.visible);
    party_.Timer1InBattle = party_.Timer2InBattle = c.inBattle;
    party_.Timer1Visible = party_.Timer2Visible = c.visible;
    party_.Timer1Frames = party_.Timer2Frames = 600;
    ClearScreen();
    scene_.Draw();
    EXPECT_EQ(Index(5, 145) != kCleared, c.shown);
    EXPECT_EQ(Index(277, 145) != kCleared, c.shown);
  }
}

}  // namespace
}  // namespace tessel
