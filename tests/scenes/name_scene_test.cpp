/*
 * These tests drive the name entry scene one frame at a time with simulated input and check the
 * grid, the entered name, the cursor and the scene code. The fixture makes name entry the current
 * scene and asks for hero 1. The first frame, usually without input, starts the scene, so a test
 * sets the page, the hero's name or the show-current flag before it. After that frame a test
 * places the cursor with SetCell and presses a key. Sounds go to a log whose last entry tells how
 * a key was answered.
 */
#include "scenes/name_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exception.h"
#include "tests/scenes/sound_log.h"
#include "tests/scenes/window_fixture.h"

namespace tessel {
namespace {

// Two-byte forms of the grid: full-width A, B and a, the blank.
const std::string kWideA = "\x82\x60";
const std::string kWideB = "\x82\x61";
const std::string kWideLowerA = "\x82\x81";
const std::string kWideBlank = "\x81\x40";

// An empty string marks a place that holds nothing: the ones beside a label, such as columns 7 and
// 9 of row 8, and any position outside the pages, columns or rows. The blank is different, a real
// two-byte character that can be entered.
TEST(NameGrid, EntriesLabelsAndEmptyPlaces) {
  const struct {
    int32_t page, column, row;
    std::string entry;
  } cases[] = {
      {0, 0, 0, kWideA},     {0, 1, 0, kWideB},     {0, 5, 0, kWideLowerA}, {0, 1, 5, kWideBlank},
      {0, 9, 6, "\x82\x58"}, {0, 0, 7, kWideBlank}, {0, 6, 8, "<Symbol>"},  {0, 7, 8, ""},
      {0, 8, 8, "<Done>"},   {0, 9, 8, ""},         {1, 6, 8, "<Letter>"},  {1, 8, 8, "<Done>"},
      {1, 7, 8, ""},         {1, 9, 8, ""},         {1, 0, 0, "\x81\x49"},  {1, 5, 0, "$F"},
      {1, 9, 1, kWideBlank}, {1, 3, 5, "\x81\x5F"}, {1, 5, 5, "$C"},        {1, 3, 7, "$z"},
      {1, 4, 7, kWideBlank}, {2, 0, 0, ""},         {-1, 0, 0, ""},         {0, 10, 0, ""},
      {0, 0, 9, ""},         {0, -1, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NameGridEntry(c.page, c.column, c.row), c.entry)
        << c.page << " " << c.column << " " << c.row;
  // Every character cell is two bytes: a double-byte character or a glyph pair.
  for (int32_t p = 0; p < kNamePages; ++p)
    for (int32_t r = 0; r < kNameRows; ++r)
      for (int32_t c = 0; c < kNameColumns; ++c) {
        const std::string& entry = NameGridEntry(p, c, r);
        if (entry.empty() || entry[0] == '<') continue;
        ASSERT_EQ(entry.size(), 2u) << p << " " << c << " " << r;
        // The cast matters because char may be signed: 0x82 would then be negative and fail the
        // comparison with 0x81.
        EXPECT_TRUE(entry[0] == '$' || static_cast<uint8_t>(entry[0]) >= 0x81)
            << p << " " << c << " " << r;
      }
}

class NameSceneTest : public test::WindowGameTest {
 protected:
  // log_ is declared before sounds_, so it already exists when sounds_ receives it here.
  NameSceneTest()
      : sounds_(system_, log_, [this](const std::string& f) { AddResource("Sound", f); }) {
    EnterScene(scnNameEntry);
    scene_.NameHeroId = 1;
  }

  // One frame with `input` newly pressed (or none, -1); repeats cleared.
  void Frame(int32_t input = -1) {
    // The key is released after the update so that the next frame does not see the same press
    // again.
    Press(input);
    scene_.Update();
    Release();
  }
  // One frame with the repeat pulse of `input`.
  void Move(int32_t input) {
    // Clearing Trigger leaves the repeat pulse as the sole input, so a move seen here comes from
    // the repeat and not from a press.
    input_.Trigger = 0;
    Repeat(input);
    scene_.Update();
    Repeat(-1);
  }
  const std::string& Name() const { return scene_.NameView.EnteredName; }

  test::TSoundLog log_;
  test::TMenuSounds sounds_;
  TKivNameScene scene_;
};

TEST_F(NameSceneTest, SixCellsFillTheNameAndMoveToDoneASeventhGetsTheBuzzer) {
  Frame();
  // The column is checked before each press: the cursor stays on the first character for all six
  // and jumps to Done only after the last one. Six cells of two bytes make 12 bytes.
  for (int32_t i = 0; i < kNameCells; ++i) {
    EXPECT_EQ(scene_.NameInput.GridColumn, 0);
    Frame(kInputDecision);
    EXPECT_EQ(log_.Last(), "decision");
  }
  EXPECT_EQ(Name().size(), kNameMaxBytes);
  EXPECT_EQ(scene_.NameInput.GridColumn, kNameDoneColumn);
  EXPECT_EQ(scene_.NameInput.GridRow, kNameLabelRow);
  EXPECT_EQ(scene_.NameInput.ItemWidth, 36);
  // The cursor has to leave Done first, or the decision would finish the name instead of trying a
  // seventh cell. The cursor is 36 wide on the label and 12 on a character.
  scene_.NameInput.SetCell(1, 0);
  EXPECT_EQ(scene_.NameInput.ItemWidth, 12);
  Frame(kInputDecision);
  EXPECT_EQ(log_.Last(), "buzzer");
  EXPECT_EQ(Name().size(), kNameMaxBytes);
  // The view's cursor sits behind the sixth cell.
  EXPECT_EQ(scene_.NameView.ItemLeft, 48 + 6 * 16);
}

TEST_F(NameSceneTest, CancelRemovesACellAndOnAnEmptyNameOnlySounds) {
  Frame();
  Frame(kInputCancel);
  EXPECT_EQ(log_.Last(), "cancel");
  EXPECT_EQ(Name(), "");
  Frame(kInputDecision);
  scene_.NameInput.SetCell(1, 0);
  Frame(kInputDecision);
  EXPECT_EQ(Name(), kWideA + kWideB);
  // One cancel takes away a whole cell of two bytes: the four bytes of A and B become the two of
  // A.
  Frame(kInputCancel);
  EXPECT_EQ(Name(), kWideA);
}

TEST_F(NameSceneTest, DoneOnAnEmptyNameRestoresTheCurrentOneAndStays) {
  Hero().SetName(kWideA + kWideB);
  Frame();
  // The hero has a name, but the field starts empty because the show-current flag is not set.
  EXPECT_EQ(Name(), "");
  scene_.NameInput.SetCell(kNameDoneColumn, kNameLabelRow);
  Frame(kInputDecision);
  EXPECT_EQ(Name(), kWideA + kWideB);
  EXPECT_TRUE(scene_.Started());
  EXPECT_EQ(GameSystem->SceneCode, scnNameEntry);
}

TEST_F(NameSceneTest, CursorMovesWrapAndStepOverEmptyPlaces) {
  // Column 7 of row 8 is empty, so right from 6 lands on 8. Right from 8 skips the empty 9 and
  // wraps to 0. Moving down onto an empty place shifts left to the label: column 9 gives 8 and
  // column 7 gives 6.
  const struct {
    int32_t column, row, input;
    int32_t toColumn, toRow;
  } cases[] = {
      {6, 8, kInputRight, 8, 8}, {8, 8, kInputRight, 0, 8}, {9, 7, kInputDown, 8, 8},
      {8, 8, kInputLeft, 6, 8},  {0, 8, kInputLeft, 8, 8},  {0, 0, kInputUp, 0, 8},
      {9, 0, kInputRight, 0, 0}, {7, 0, kInputDown, 7, 1},  {7, 7, kInputDown, 6, 8},
  };
  Frame();
  for (const auto& c : cases) {
    scene_.NameInput.SetCell(c.column, c.row);
    // Without this, the sound of the previous case could satisfy the check below.
    log_.Played.clear();
    Move(c.input);
    EXPECT_EQ(scene_.NameInput.GridColumn, c.toColumn) << c.column << " " << c.row;
    EXPECT_EQ(scene_.NameInput.GridRow, c.toRow) << c.column << " " << c.row;
    EXPECT_EQ(log_.Last(), "cursor");
  }
}

TEST_F(NameSceneTest, CurrentNameIsCutBeforeItsFirstSingleByteCell) {
  // "$F" counts as one cell, but "$" before a double-byte character forms no glyph pair, so the
  // cut falls at the very start. The last name has seven cells and is kept whole, while the view's
  // cursor stops behind the sixth, at 48 + 6 * 16 = 144.
  const struct {
    std::string current, shown;
  } cases[] = {
      {"Hero", ""},
      {kWideA + "Bo", kWideA},
      {"$F" + kWideA, "$F" + kWideA},
      {"$" + kWideA, ""},
      {kWideA + kWideB + kWideA + kWideB + kWideA + kWideB + kWideA, "(all)"},
  };
  for (const auto& c : cases) {
    Hero().SetName(c.current);
    // Each case starts the scene anew, so the hero and the flag are set again after the reset.
    scene_.Reset();
    scene_.NameHeroId = 1;
    scene_.NameShowCurrent = true;
    Frame();
    EXPECT_EQ(Name(), c.shown == "(all)" ? c.current : c.shown) << c.current;
    EXPECT_LE(scene_.NameView.ItemLeft, 48 + 6 * 16);
  }
}

TEST_F(NameSceneTest, AGlyphCellIsEnteredAndStored) {
  scene_.NamePage = 1;
  Frame();
  EXPECT_EQ(scene_.NameInput.GridPage, 1);
  scene_.NameInput.SetCell(5, 0);
  Frame(kInputDecision);
  EXPECT_EQ(Name(), "$F");
  scene_.NameInput.SetCell(kNameDoneColumn, kNameLabelRow);
  Frame(kInputDecision);
  // Done writes the name to the hero, returns to the field and clears the request, so the hero id
  // is 0 again.
  EXPECT_EQ(Hero().GetName(), "$F");
  EXPECT_EQ(GameSystem->SceneCode, scnField);
  EXPECT_FALSE(scene_.Started());
  EXPECT_EQ(scene_.NameHeroId, 0);
}

TEST_F(NameSceneTest, PageSwitchAndAPageOutsideTheGridOpensPageZero) {
  scene_.NamePage = 5;
  Frame();
  EXPECT_EQ(scene_.NameInput.GridPage, 0);
  scene_.NameInput.SetCell(kNamePageColumn, kNameLabelRow);
  Frame(kInputDecision);
  EXPECT_EQ(scene_.NameInput.GridPage, 1);
  // No SetCell is needed here: the cursor is still on the page label after the switch, so a second
  // decision goes back to page 0.
  Frame(kInputDecision);
  EXPECT_EQ(scene_.NameInput.GridPage, 0);
  EXPECT_EQ(Name(), "");
}

TEST_F(NameSceneTest, AMissingHeroOrFaceSetRaises) {
  scene_.NameHeroId = 99;
  EXPECT_THROW(scene_.Update(), Exception);
  // The reset gives the second half a fresh start with a valid hero, so the exception there comes
  // from the face alone.
  scene_.Reset();
  scene_.NameHeroId = 1;
  Hero().SetFace("NoSuchFace", 0);
  EXPECT_THROW(scene_.Update(), Exception);
}

}  // namespace
}  // namespace tessel
