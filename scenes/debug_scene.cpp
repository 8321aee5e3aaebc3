/*
 * Runs an editor for game switches and variables built from three windows: ranges at the left,
 * entries at the right and a number box for a variable. The first Update after a reset calls
 * Start, which restores the last mode, group and cursor from the program-wide Debug values. Each
 * frame then updates the windows and passes the keys to the handler of the first active one, and
 * the handlers move control on by changing which window is active. Leave stores the entry cursor,
 * resets the scene and sets the scene code to continue with.
 */
#include "scenes/debug_scene.h"

#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "state/battle/enemy.h"
#include "state/map/map.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr TRect kLeftRect{0, 32, 96, 208};
constexpr TRect kRightRect{96, 32, 320, 208};

bool Triggered(int32_t input) {
  return MainInput && (MainInput->Trigger & InputBit(input)) != 0;
}

bool Repeated(int32_t input) {
  return MainInput && (MainInput->Repeat & InputBit(input)) != 0;
}

// Returns a reference, so callers also store the chosen group through it.
int32_t& GroupOf(uint8_t mode) {
  return mode == dmSwitches ? DebugSwitchGroup : DebugVariableGroup;
}

uint8_t OtherMode(uint8_t mode) {
  return mode == dmSwitches ? dmVariables : dmSwitches;
}

// The last page of a mode's lists.
int32_t LastPage(uint8_t mode) {
  // Subtracting one keeps a count that exactly fills its pages from adding an empty page.
  return (DebugEntryCount(mode) - 1) / (kDebugGroupSize * kDebugPageGroups);
}

void Play(const TKivSound& sound) {
  GameSystem->PlaySound(sound);
}

}  // namespace

TKivDebugScene* DebugScene = nullptr;
uint8_t DebugMode = dmSwitches;
int32_t DebugSwitchGroup = 0;
int32_t DebugVariableGroup = 0;
int32_t DebugListIndex = 0;

TKivDebugScene::TKivDebugScene() {
  // A later instance does not replace the first, and the destructor clears the pointer only for
  // the instance that holds it.
  if (!DebugScene) DebugScene = this;
}

TKivDebugScene::~TKivDebugScene() {
  if (DebugScene == this) DebugScene = nullptr;
}

void TKivDebugScene::Reset() {
  TKivScene::Reset();
  DebugStarted = false;
  LeftWindow.Close();
  RightWindow.Close();
  ValueWindow.Close();
}

void TKivDebugScene::Start() {
  DebugStarted = true;
  if (DebugMode != dmVariables) DebugMode = dmSwitches;
  LeftWindow.Mode = RightWindow.Mode = DebugMode;
  LeftWindow.Group = RightWindow.Group = GroupOf(DebugMode);
  LeftWindow.Open(kLeftRect, false);
  // The group number covers all pages, while the cursor needs the row within its page, hence the
  // remainder.
  LeftWindow.SetIndex(GroupOf(DebugMode) % kDebugPageGroups);
  LeftWindow.SetActive(true);
  LeftWindow.Refresh();
  RightWindow.Open(kRightRect, false);
  RightWindow.SetIndex(DebugListIndex);
  RightWindow.Refresh();
}

// The left cursor is not moved here, so callers pass a group that lies on the cursor's row.
// Otherwise the next UpdateRanges would see a mismatch and change the group back to that row.
void TKivDebugScene::ShowGroup(uint8_t mode, int32_t group) {
  DebugMode = mode;
  GroupOf(mode) = group;
  LeftWindow.Mode = RightWindow.Mode = mode;
  LeftWindow.Group = RightWindow.Group = group;
  LeftWindow.Refresh();
  RightWindow.Refresh();
}

void TKivDebugScene::Update() {
  if (!DebugStarted) Start();
  LeftWindow.Update();
  RightWindow.Update();
  ValueWindow.Update();
  // One handler at most runs per frame, so the decision key that opens the value editor is not
  // also taken as its confirmation.
  if (LeftWindow.Active)
    UpdateRanges();
  else if (RightWindow.Active)
    UpdateEntries();
  else if (ValueWindow.Active)
    UpdateValue();
}

void TKivDebugScene::UpdateRanges() {
  const uint8_t mode = DebugMode;
  const int32_t group = GroupOf(mode);
  const int32_t row = LeftWindow.Index;
  const int32_t page = group / kDebugPageGroups;
  // The window's own update has moved the cursor; the page stays the same, so only the entries
  // need redrawing.
  if (row != group % kDebugPageGroups) {
    GroupOf(mode) = page * kDebugPageGroups + row;
    RightWindow.Group = GroupOf(mode);
    LeftWindow.Group = GroupOf(mode);
    RightWindow.Refresh();
  }
  if (Repeated(kInputRight)) {
    Play(GameSystem->GetCursorSound());
    // The pages of both modes form a ring: right on the last switch page leads to the first
    // variable page, and left on the first switch page to the last variable page, each on the same
    // row.
    if (page < LastPage(mode))
      ShowGroup(mode, GroupOf(mode) + kDebugPageGroups);
    else
      ShowGroup(OtherMode(mode), row);
  } else if (Repeated(kInputLeft)) {
    Play(GameSystem->GetCursorSound());
    if (page > 0)
      ShowGroup(mode, GroupOf(mode) - kDebugPageGroups);
    else
      ShowGroup(OtherMode(mode), LastPage(OtherMode(mode)) * kDebugPageGroups + row);
  }
  if (Triggered(kInputDecision)) {
    Play(GameSystem->GetDecisionSound());
    LeftWindow.SetActive(false);
    RightWindow.SetActive(true);
  } else if (Triggered(kInputCancel)) {
    Play(GameSystem->GetCancelSound());
    Leave();
  }
}

void TKivDebugScene::UpdateEntries() {
  const int32_t id = RightWindow.EntryId(RightWindow.Index);
  if (Triggered(kInputDecision)) {
    // The last group can reach past the count: with 25 entries in groups of ten, 26 to 30 do
    // nothing when chosen.
    if (id > DebugEntryCount(DebugMode)) return;
    Play(GameSystem->GetDecisionSound());
    if (DebugMode == dmSwitches) {
      // The exclusive or flips the switch between 0 and 1.
      GameSystem->SetSwitch(id, GameSystem->GetSwitch(id) ^ 1);
      RightWindow.Refresh();
    } else {
      RightWindow.SetActive(false);
      // The cursor stays visible to mark the variable being edited, and UpdateValue finds its id
      // again from this row.
      RightWindow.SetCursorVisible(true);
      ValueWindow.OpenEditor(GameSystem->GetVariable(id));
    }
  } else if (Triggered(kInputCancel)) {
    Play(GameSystem->GetCancelSound());
    LeftWindow.SetActive(true);
    RightWindow.SetCursorVisible(false);
  }
}

void TKivDebugScene::UpdateValue() {
  if (Triggered(kInputDecision)) {
    Play(GameSystem->GetDecisionSound());
    ValueWindow.Close();
    // The value is read after the box has closed, so Close must leave Value intact.
    GameSystem->SetVariable(RightWindow.EntryId(RightWindow.Index), ValueWindow.Value);
    LeftWindow.Refresh();
    RightWindow.Refresh();
    RightWindow.SetActive(true);
  } else if (Triggered(kInputCancel)) {
    Play(GameSystem->GetCancelSound());
    // The edited number is dropped and the variable keeps its value.
    ValueWindow.Close();
    RightWindow.SetActive(true);
  }
}

void TKivDebugScene::Leave() {
  // Saved before Reset closes the list, so that Start can put the cursor back.
  DebugListIndex = RightWindow.Index;
  Reset();
  GameSystem->SceneCode = GameEnemies && GameEnemies->Count() > 0 ? scnBattle : scnField;
  // Switches and variables may have changed the conditions of the map's event pages.
  if (GameMap) GameMap->Events.RefreshPages();
}

void TKivDebugScene::Draw() {
  TVellumBoard& board = MainDraw->Board();
  // True until the first Update and again after Leave, when only an empty board is shown.
  if (!DebugStarted) {
    board.Clear();
    return;
  }
  const TPaletteEntry back = GameSystem->Graphic.GetBackColor();
  board.FillRect(TRect{0, 0, kScreenWidth, kScreenHeight}, back.Red, back.Green, back.Blue);
  LeftWindow.Draw();
  RightWindow.Draw();
  // Drawn last so that the editor lies over the lists.
  ValueWindow.Draw();
}

}  // namespace tessel
