/*
 * Runs the in-game menu as a state machine: Update starts the menu when needed and passes the
 * frame to the handler for MenuState, while Draw picks the windows for the same state. OpenScreen
 * and the Back methods switch screens between a fade-out and a fade-in. Item and skill handlers
 * share UsedItemId and UsedSkillId; an item id of 0 means that the chosen hero pays with SP,
 * otherwise the item is spent. Leave resets the scene and sets the scene code for the field;
 * travel, saving and the game reset follow after it.
 */
#include "scenes/menu/menu_scene.h"

#include <algorithm>

#include "database/battle_animation.h"
#include "database/database.h"
#include "database/item.h"
#include "database/skill.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/text/format.h"
#include "scenes/field/field_scene.h"
#include "scenes/menu/menu_common.h"
#include "scenes/save_file_scene.h"
#include "state/battle/hero.h"
#include "state/finite_value.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/party_info.h"
#include "state/system.h"
#include "state/teleport.h"

namespace tessel {

TKivMenuScene* MenuScene = nullptr;

namespace {

constexpr TRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// The command list: 88 wide, a row of 16 per command and the quit row.
constexpr int32_t kCommandWidth = 88;
constexpr int32_t kCommandFrame = 32;
constexpr int32_t kLine = 16;
constexpr int32_t kTextX = 8;
constexpr int32_t kTextTop = 8;
// Rows of a list as tall as the screen: further commands could never be seen or chosen.
constexpr int32_t kMaxCommands = (kScreenHeight - kCommandFrame) / kLine;

// The gold box under the commands, widened beside the status screen.
constexpr int32_t kGoldY = 208;
constexpr int32_t kGoldWidth = 88;
constexpr int32_t kStatusGoldWidth = 124;
constexpr int32_t kGoldHeight = 32;

// Fade steps of leaving for the field: normally, and where the field is entered at
// another place or the game resets.
constexpr double kLeaveStep = 20;
constexpr double kQuickLeaveStep = 4;
// The field fades in by this much after a map skill's travel.
constexpr double kFieldTravelFadeStep = 2;
// The quit question fades the music over this many milliseconds.
constexpr int32_t kQuitMusicFadeMs = 400;

// The target list's boxes.
constexpr int32_t kCountX = 116;
constexpr int32_t kWideCostX = 104;
constexpr int32_t kCostX = 110;
// Highest percentage cost that is still drawn in the narrow form; 100 and above take the wide one.
constexpr int32_t kPercentWideLimit = 99;

constexpr int32_t kParamBonuses = 6;
// Medicine scopes.
constexpr uint8_t kOneMember = 0;
constexpr uint8_t kWholeParty = 1;

void Sound(const TKivSound& sound) {
  GameSystem->PlaySound(sound);
}

bool PartyEmpty() {
  return GamePartyInfo->MemberCount <= 0;
}

// Every event of the map selects its page again (a switch changed).
void RefreshMapEvents() {
  if (GameMap) GameMap->Events.RefreshPages();
}

// A fraction of a maximum plus a fixed amount, in percent, held to 32 bits.
int32_t RateAmount(int32_t maximum, int32_t rate, int32_t fixed) {
  // Widened before the multiplication so that the product cannot overflow 32 bits. The division
  // truncates: a maximum of 250 with a rate of 30 and a fixed 20 gives 75 + 20 = 95.
  return SaturateInt32(static_cast<int64_t>(maximum) * rate / 100 + fixed);
}

// The condition ids of the database, 1 to the table's count.
int32_t ConditionCount() {
  return DbStatus->Count();
}

// --- Seams to the scenes this one hands over to.

// Hands over to the save screen in save mode, marked as come from the menu so that it
// returns here. The save screen does not take its mode and mark yet: only the scene code
// changes for now.
void HandOverToSaveScreen() {
  if (SaveFileScene) {
    SaveFileScene->SaveMode = true;
    SaveFileScene->FromMenu = true;
  }
  GameSystem->SceneCode = scnSaveLoad;
}

// True once when the menu is shown again from the save screen (the mark is cleared). The
// menu opens its command list afresh on every visit, so the cursor is on the first
// command either way.
bool TakeReturnFromSaveScreen() {
  return false;
}

// After a map skill's travel, which has selected the pages on the new map: the field's
// events take their first step there and the field fades in.
void ShowFieldAfterTravel() {
  if (!FieldScene) return;
  FieldScene->RefreshEvents();
  FieldScene->FadeIn(kFieldTravelFadeStep);
}

}  // namespace

TKivMenuScene::TKivMenuScene() {
  // The first scene built takes the global. A later one leaves it alone, which is why the
  // destructor clears it only when it points to the scene being destroyed.
  if (!MenuScene) MenuScene = this;
}

TKivMenuScene::~TKivMenuScene() {
  if (MenuScene == this) MenuScene = nullptr;
}

// Clearing MenuStarted makes the next Update run Start again. Both Start and Leave come through
// here, so a window added to the scene has to be closed here too, or it would stay open from one
// visit to the next.
void TKivMenuScene::Reset() {
  TKivScene::Reset();
  MenuStarted = 0;
  MenuCommandWindow.Close();
  GoldWindow.Close();
  PartyWindow.Close();
  MenuTargetWindow.Close();
  ItemWindow.Close();
  SkillWindow.Close();
  TeleportWindow.Close();
  EquipWindow.Close();
  EndWindow.Close();
  StatusViewWindow.Close();
  SortWindow.Close();
}

int32_t TKivMenuScene::CommandCount() const {
  // Bounds the database's number for both the window height and the drawing loop. A negative count
  // gives 0 commands and leaves just the quit row.
  return std::clamp(DbSystem->MenuCommandCount, 0, kMaxCommands);
}

// PartyWindow.Index is still needed after the hero choice: the skill screens come back here for
// the payment, the shown cost and the reopened list, so it must not move while they are open. The
// party must not be empty, which ChooseCommand checks before it activates the party window.
TKivgPlayerItem& TKivMenuScene::ChosenHero() const {
  return GameHeroes->Get(GamePartyInfo->MemberIdAt(PartyWindow.Index));
}

// Items of the special type cast their skill by nature, others through the UseSkill flag. Both
// kinds take the skill path for scope, effect and caster instead of the medicine, book or seed
// rules.
bool TKivMenuScene::CastsSkill(const TKivItemItem& item) {
  return item.Type == itSpecial || item.UseSkill != 0;
}

// --- Start and leaving

void TKivMenuScene::Update() {
  // After a reset the menu is built first, and the same frame then goes on to the main command
  // handler.
  if (!MenuStarted) Start();
  switch (MenuState) {
    case msMainCommands:
      return UpdateMainCommands();
    case msItemList:
      return UpdateItemList();
    case msItemTarget:
      return UpdateItemTarget();
    case msSkillList:
      return UpdateSkillList();
    case msSkillTarget:
      return UpdateSkillTarget();
    case msTeleportList:
      return UpdateTeleportList();
    case msEquipment:
      return UpdateEquipment();
    case msQuitQuestion:
      return UpdateQuitQuestion();
    case msStatusView:
      return UpdateStatusView();
    case msPartyOrder:
      return UpdatePartyOrder();
    default:
      return;
  }
}

void TKivMenuScene::Start() {
  // Has to come before the flag is set and the windows are opened, since it clears the one and
  // closes the others.
  Reset();
  MainDraw->Board().Clear();
  MainDraw->Present();
  MenuState = msMainCommands;
  MenuStarted = 1;
  // With 3 commands the list is 16 * 3 + 32 = 80 high, which leaves room for the quit row below
  // them.
  MenuCommandWindow.Open(0, 0, kCommandWidth, kLine * CommandCount() + kCommandFrame, false);
  GoldWindow.Open(0, kGoldY, kGoldWidth, kGoldHeight, false);
  GoldWindow.Refresh();
  PartyWindow.OpenForParty();
  DrawMainCommands();
  if (TakeReturnFromSaveScreen()) MenuCommandWindow.SetIndex(0);
  FadeIn(kMenuFadeStep);
}

// Returns a pointer into the vocabulary, or null for an unknown code. DrawMainCommands then leaves
// that row blank and ChooseCommand ignores it, so the rows after it keep their positions.
const std::string* TKivMenuScene::CommandLabel(int32_t code) {
  const TKivVocabulary& words = *DbVocabulary;
  switch (code) {
    case mcmItems:
      return &words.ItemsCommand;
    case mcmSkills:
      return &words.SkillsCommand;
    case mcmEquipment:
      return &words.EquipCommand;
    case mcmSave:
      return &words.SaveCommand;
    case mcmStatus:
      return &words.StatusCommand;
    case mcmRow:
      return &words.RowCommand;
    case mcmOrder:
      return &words.OrderCommand;
    case mcmWaitToggle:
      return GameSystem->GaugeWaitMode ? &words.WaitOnCommand : &words.WaitOffCommand;
    default:
      return nullptr;
  }
}

// Greys out what ChooseCommand answers with the buzzer, so the two sets of conditions must be kept
// alike: saving needs permission, ordering at least 2 members, the wait toggle nothing, and the
// rest a party that is not empty.
int32_t TKivMenuScene::CommandColor(int32_t code) {
  bool available = !PartyEmpty();
  if (code == mcmSave) available = GameSystem->SaveAllowed != 0;
  if (code == mcmOrder) available = GamePartyInfo->MemberCount >= 2;
  if (code == mcmWaitToggle) available = true;
  return available ? TKivWindow::kNormalColor : TKivWindow::kDisabledColor;
}

void TKivMenuScene::DrawMainCommands() {
  for (int32_t p = 0; p < CommandCount(); ++p) {
    const int32_t code = DbSystem->GetMenuCommand(p);
    if (const std::string* label = CommandLabel(code))
      MenuCommandWindow.DrawText(kTextX, kLine * p + kTextTop, *label, CommandColor(code), true);
  }
  // The quit row is not one of the database's commands but follows them: after 3 commands its text
  // is at y 16 * 3 + 8 = 56.
  MenuCommandWindow.DrawText(kTextX, kLine * CommandCount() + kTextTop, DbVocabulary->QuitCommand,
                             TKivWindow::kNormalColor, true);
  MenuCommandWindow.SetActive(true);
}

// The fade comes before the reset, while the windows are still open. The scene code is set last,
// so a caller heading anywhere but the field has to set its own code after this returns.
void TKivMenuScene::Leave(double step) {
  FadeOut(step);
  MainDraw->Board().Clear();
  MainDraw->Present();
  Reset();
  GameSystem->SceneCode = scnField;
}

void TKivMenuScene::ReturnToField() {
  Leave(kLeaveStep);
}

void TKivMenuScene::ReturnToFieldQuick() {
  Leave(kQuickLeaveStep);
}

void TKivMenuScene::FillBackground() {
  const TPaletteEntry back = GameSystem->Graphic.GetBackColor();
  MainDraw->Board().FillRect(kWholeScreen, back.Red, back.Green, back.Blue);
  MainDraw->Present();
}

// setUp runs at once, between the fades, so a lambda may capture the caller's locals by reference.
// The windows of the screen being left can still be open then, which lets setUp read their list
// positions before it closes them. MenuState changes after the fade-out because Draw chooses the
// windows by it.
template <class F>
void TKivMenuScene::OpenScreen(uint8_t state, F setUp) {
  FadeOut(kMenuFadeStep);
  FillBackground();
  MenuState = state;
  setUp();
  FadeIn(kMenuFadeStep);
}

// Closes just the target and quit windows; the handlers of the other screens close theirs before
// they call this. The party window is opened again so that it shows the heroes as the last screen
// left them.
void TKivMenuScene::BackToMainMenu() {
  FadeOut(kMenuFadeStep);
  MenuState = msMainCommands;
  MenuTargetWindow.Close();
  EndWindow.Close();
  PartyWindow.OpenForParty();
  FadeIn(kMenuFadeStep);
}

// --- Main commands

void TKivMenuScene::UpdateMainCommands() {
  MenuCommandWindow.Update();
  PartyWindow.Update();
  // The command list is tested first, so while it is active the party window gets no decision or
  // cancel, whatever its own state.
  if (MenuCommandWindow.Active) {
    if (NewlyPressed(kInputCancel)) {
      PlayCancelSound();
      ReturnToField();
    } else if (NewlyPressed(kInputDecision)) {
      // The last row is the quit row and has no command code, so it must be caught before
      // GetMenuCommand is asked for one.
      if (MenuCommandWindow.Index >= MenuCommandWindow.ItemCount - 1) {
        PlayDecisionSound();
        OpenScreen(msQuitQuestion, [this] { EndWindow.OpenQuestion(); });
      } else {
        ChooseCommand(DbSystem->GetMenuCommand(MenuCommandWindow.Index));
      }
    }
  } else if (PartyWindow.Active) {
    UpdateHeroChoice();
  }
}

void TKivMenuScene::ChooseCommand(int32_t code) {
  switch (code) {
    case mcmItems:
      if (PartyEmpty()) return PlayBuzzerSound();
      PlayDecisionSound();
      return OpenScreen(msItemList, [this] { ItemWindow.OpenItems(0); });
    case mcmSave:
      if (GameSystem->SaveAllowed == 0) return PlayBuzzerSound();
      PlayDecisionSound();
      // ReturnToField sets the scene code to the field, so the hand-over has to come second to
      // replace it with the save screen's.
      ReturnToField();
      return HandOverToSaveScreen();
    case mcmOrder:
      if (GamePartyInfo->MemberCount < 2) return PlayBuzzerSound();
      PlayDecisionSound();
      return OpenScreen(msPartyOrder, [this] { SortWindow.OpenOrder(); });
    case mcmWaitToggle:
      PlayDecisionSound();
      // The label depends on the mode, so the list is refreshed and drawn again right after the
      // flip.
      GameSystem->GaugeWaitMode = GameSystem->GaugeWaitMode ? 0 : 1;
      MenuCommandWindow.Refresh();
      return DrawMainCommands();
    case mcmSkills:
    case mcmEquipment:
    case mcmStatus:
    case mcmRow:
      if (PartyEmpty()) return PlayBuzzerSound();
      PlayDecisionSound();
      // Hands the input to the party window. The command row keeps its index, from which
      // UpdateHeroChoice reads what the hero was chosen for.
      MenuCommandWindow.SetActive(false);
      PartyWindow.SetIndex(0);
      return PartyWindow.SetActive(true);
    default:
      return;
  }
}

void TKivMenuScene::UpdateHeroChoice() {
  const bool decided = NewlyPressed(kInputDecision);
  // Decision wins when both keys go down in one frame, unlike in the command list, where cancel is
  // tested first.
  if (!decided) {
    if (NewlyPressed(kInputCancel)) {
      PlayCancelSound();
      MenuCommandWindow.SetActive(true);
      PartyWindow.SetCursorVisible(false);
    }
    return;
  }
  const int32_t code = DbSystem->GetMenuCommand(MenuCommandWindow.Index);
  TKivgPlayerItem& hero = ChosenHero();
  // Returns with the party window still active, so another hero can be picked. The other commands
  // accept a hero who cannot act.
  if (code == mcmSkills && !hero.CanAct()) return PlayBuzzerSound();
  PlayDecisionSound();
  switch (code) {
    case mcmSkills:
      OpenScreen(msSkillList, [this, &hero] { SkillWindow.OpenSkills(hero.Id, -1); });
      break;
    case mcmEquipment:
      OpenScreen(msEquipment, [this, &hero] { EquipWindow.OpenFor(hero.Id); });
      break;
    case mcmStatus:
      OpenScreen(msStatusView, [this, &hero] {
        StatusViewWindow.ShowHero(hero.Id);
        GoldWindow.Open(0, kGoldY, kStatusGoldWidth, kGoldHeight, false);
        GoldWindow.Refresh();
      });
      break;
    case mcmRow:
      ChangeRow(hero);
      break;
    default:
      break;
  }
  // Gives the input back to the command list, ready for the return from the opened screen. A row
  // change opens no screen, so for it this simply ends the hero choice.
  MenuCommandWindow.SetActive(true);
  PartyWindow.SetCursorVisible(false);
}

void TKivMenuScene::ChangeRow(TKivgPlayerItem& hero) {
  // Counted afresh on each call. With two heroes in front, choosing one sends it back and leaves a
  // count of 1; choosing the other then keeps it in front.
  int32_t front = 0;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (const TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot);
        member && member->Row == kFrontRow)
      ++front;
  // The last hero in the front row stays there; with one front-row hero every chosen hero
  // comes to the front.
  const int32_t row = front > 1 ? (hero.Row == kFrontRow ? kBackRow : kFrontRow) : kFrontRow;
  // Both fields are set together, so no earlier pending row is left to differ from the new one.
  hero.Row = hero.PendingRow = row;
}

// --- Items

void TKivMenuScene::UpdateItemList() {
  ItemWindow.Update();
  if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    ItemWindow.Close();
    return BackToMainMenu();
  }
  if (!NewlyPressed(kInputDecision)) return;
  const int32_t itemId = ItemWindow.SelectedItem();
  if (!GamePartyInfo->CanUseItem(itemId)) return PlayBuzzerSound();
  // Kept for the later screens: a non-zero id makes the payment, the choice of caster and the way
  // back follow the item instead of a hero's SP.
  UsedItemId = itemId;
  PlayDecisionSound();
  const TKivItemItem& item = DbItem->Get(itemId);
  if (CastsSkill(item)) {
    UsedSkillId = item.SkillId;
    // A normal skill shares the target screen with medicine. The other types go straight to
    // UseMapSkill, where UsedItemId decides what is paid.
    if (DbSkill->Get(UsedSkillId).IsNormal())
      OpenItemTarget();
    else
      UseMapSkill();
    return;
  }
  switch (item.Type) {
    case itMedicine:
    case itSkillBook:
    case itSeed:
      return OpenItemTarget();
    case itSwitch:
      GamePartyInfo->UseItemOnce(itemId);
      // The switch gets its value before the pages are selected again; the other way round they
      // would be chosen by the old value.
      GameSystem->SetSwitch(item.SwitchId, 1);
      RefreshMapEvents();
      return ReturnToField();
    default:
      return;
  }
}

// Scopes not handled here keep the cursor as OpenForTarget left it. For the whole party a single
// cursor spans the rows: with 3 members it is two row heights plus one cursor height. For the user
// scope the single cursor moves to the user's row. Without a user it stays at slot 0, and
// UseSkillOnTarget then refuses the use.
void TKivMenuScene::SetTargetCursor(uint8_t scope) {
  const int32_t members = GamePartyInfo->MemberCount;
  if (scope == ssAllAllies) {
    // From the first row's top to the last row's bottom.
    MenuTargetWindow.ItemHeight =
        members * kPartyRowHeight - (kPartyRowHeight - kPartyCursorHeight);
    MenuTargetWindow.ItemCount = 1;
  } else if (scope == ssUser) {
    // The hero the skill will act on: the item's user, or the hero who casts it.
    const TKivgPlayerItem* user = SkillUser();
    int32_t slot = 0;
    for (int32_t i = 0; i < members; ++i)
      if (user && GamePartyInfo->MemberIdAt(i) == user->Id) slot = i;
    MenuTargetWindow.ItemTop = slot * kPartyRowHeight + kPartyRowTop;
    MenuTargetWindow.ItemCount = 1;
  }
}

void TKivMenuScene::OpenItemTarget() {
  OpenScreen(msItemTarget, [this] {
    // Read before the list is closed, so that BackToItemList can return to the same place.
    ItemListTopRow = ItemWindow.TopRow;
    ItemListIndex = ItemWindow.Index;
    ItemWindow.Close();
    MenuTargetWindow.OpenForTarget();
    const TKivItemItem& item = DbItem->Get(UsedItemId);
    if (CastsSkill(item))
      SetTargetCursor(DbSkill->Get(item.SkillId).Scope);
    else if (item.Type == itMedicine && item.Scope == kWholeParty)
      SetTargetCursor(ssAllAllies);
    DrawItemTargetBoxes();
  });
}

void TKivMenuScene::BackToItemList() {
  FadeOut(kMenuFadeStep);
  MenuState = msItemList;
  MenuTargetWindow.Close();
  TeleportWindow.Close();
  ItemWindow.OpenItems(0);
  // The last item may have been used up on the target screen, and an empty list has no position to
  // restore. Otherwise the help text is updated last, once the restored index is in place.
  if (ItemWindow.ItemCount > 0) {
    ItemWindow.SetTopRow(ItemListTopRow);
    ItemWindow.SetIndex(ItemListIndex);
    ItemWindow.UpdateHelp();
  }
  FadeIn(kMenuFadeStep);
}

void TKivMenuScene::UpdateItemTarget() {
  MenuTargetWindow.Update();
  if (NewlyPressed(kInputDecision)) {
    UseItemOnTarget();
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    BackToItemList();
  }
}

void TKivMenuScene::UseItemOnTarget() {
  const int32_t itemId = UsedItemId;
  // Checked on each use, because the target screen stays open after a success and the stock may
  // have run out.
  if (GamePartyInfo->ItemCount(itemId) <= 0) return PlayBuzzerSound();
  const TKivItemItem& item = DbItem->Get(itemId);
  if (CastsSkill(item)) return UseSkillOnTarget();
  TKivgPlayerItem* target = GamePartyInfo->MemberAt(MenuTargetWindow.Index);
  bool success = false;
  if (item.Type == itMedicine) {
    if (item.Scope == kOneMember) {
      success = target && ApplyRecoveryItem(*target);
    } else if (item.Scope == kWholeParty) {
      // ApplyRecoveryItem stands to the left of ||, so it also runs for the members after a first
      // success. One hero helped is enough for the use to count, and the item is spent once for
      // the whole party.
      for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
        if (TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot))
          success = ApplyRecoveryItem(*member) || success;
    }
  } else if (item.Type == itSkillBook) {
    // A hero who is dead, may not use the book or already knows the skill leaves success false, so
    // the book is not spent.
    if (target && target->MayUse(item) && target->Hp > 0 && !target->HasSkill(item.SkillId)) {
      target->LearnSkill(item.SkillId);
      success = true;
    }
  } else if (item.Type == itSeed) {
    if (target && target->MayUse(item) && target->Hp > 0) {
      // The position in this array is the index passed to ChangeParamBonus, so the order of the
      // gains matters.
      const int32_t gains[kParamBonuses] = {item.MaxHpGain,   item.MaxSpGain,  item.AttackGain,
                                            item.DefenseGain, item.SpiritGain, item.AgilityGain};
      for (int32_t k = 0; k < kParamBonuses; ++k) target->ChangeParamBonus(k, gains[k]);
      success = true;
    }
  }
  // A use without effect costs nothing. After a success the boxes are redrawn with the new count
  // and the screen stays open for another use.
  if (!success) return PlayBuzzerSound();
  Sound(GameSystem->GetItemUseSound());
  GamePartyInfo->UseItemOnce(itemId);
  DrawItemTargetBoxes();
}

// Returns true if at least one part had an effect: HP or SP gained, or a condition really removed.
// A hero who gains nothing does not make the item count as used.
bool TKivMenuScene::ApplyRecoveryItem(TKivgPlayerItem& hero) {
  const TKivItemItem& item = DbItem->Get(UsedItemId);
  if (!hero.MayUse(item)) return false;
  if (item.DeadOnly && hero.Hp != 0) return false;
  // Noted before the conditions are treated, since removing one can bring the hero back and Hp
  // would no longer tell.
  const bool dead = hero.Hp == 0;
  bool success = false;
  // Worked out once, as a revival needs it too. With 200 maximum HP, a rate of 50 and no fixed
  // part, heal is 100, and a hero revived with 1 HP gets 99 more. If heal is 0, the later
  // subtraction is held at 0 instead of giving -1.
  const int32_t heal = RateAmount(hero.GetMaxHp(), item.HpRecoveryRate, item.HpRecovery);
  if (item.HpRecoveryRate > 0 || item.HpRecovery > 0) success = hero.Heal(heal) > 0;
  if (item.SpRecoveryRate > 0 || item.SpRecovery > 0)
    success = hero.GainSp(RateAmount(hero.GetMaxSp(), item.SpRecoveryRate, item.SpRecovery)) > 0 ||
              success;
  for (int32_t id = 1; id <= ConditionCount(); ++id) {
    if (!item.HasCondition(id) || !hero.HasCondition(id)) continue;
    hero.RemoveCondition(id);
    // Armour may hold the condition on the hero: then nothing was cured.
    if (!hero.HasCondition(id)) success = true;
  }
  // A cured death revives with 1 HP; the rest brings it to what a living hero would get.
  if (dead && hero.Hp > 0) hero.Heal(std::max(0, heal - 1));
  return success;
}

// --- Skills

void TKivMenuScene::UpdateSkillList() {
  SkillWindow.Update();
  if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    SkillWindow.Close();
    return BackToMainMenu();
  }
  if (!NewlyPressed(kInputDecision)) return;
  const int32_t skillId = SkillWindow.SelectedSkill();
  if (!ChosenHero().CanUseSkill(skillId)) return PlayBuzzerSound();
  // Marks the skill as cast by the hero. An id left from an earlier item would otherwise have that
  // item spent in place of SP.
  UsedItemId = 0;
  UsedSkillId = skillId;
  PlayDecisionSound();
  UseMapSkill();
}

// Teleport skills pay later, once a destination is picked, so cancelling that list costs nothing.
// Escape and switch skills pay here before the menu is left, because leaving closes the party
// window whose index names the caster.
void TKivMenuScene::UseMapSkill() {
  const TKivSkillItem& skill = DbSkill->Get(UsedSkillId);
  switch (skill.Type) {
    case stTeleport:
      return OpenTeleportList();
    case stEscape:
      PayForMapSkill();
      ReturnToFieldQuick();
      // Travel comes after the menu has faded out and before the field's events are refreshed,
      // which has to happen on the new map.
      GameTeleports->EscapePoint().Travel();
      return ShowFieldAfterTravel();
    case stSwitch:
      PayForMapSkill();
      GameSystem->SetSwitch(skill.SwitchId, 1);
      RefreshMapEvents();
      return ReturnToField();
    default:
      return OpenSkillTarget();
  }
}

// Does not check whether the cost can be met: the item or skill passed that test when it was
// picked from its list.
void TKivMenuScene::PayForMapSkill() {
  const TKivSkillItem& skill = DbSkill->Get(UsedSkillId);
  Sound(skill.Sound);
  if (UsedItemId != 0)
    GamePartyInfo->UseItemOnce(UsedItemId);
  else
    ChosenHero().LoseSp(ChosenHero().SkillSpCost(skill));
}

void TKivMenuScene::OpenSkillTarget() {
  OpenScreen(msSkillTarget, [this] {
    SkillListTopRow = SkillWindow.TopRow;
    SkillListIndex = SkillWindow.Index;
    SkillWindow.Close();
    MenuTargetWindow.OpenForTarget();
    // The scope is applied after OpenForTarget, as it changes the cursor that the opened window
    // starts with.
    SetTargetCursor(DbSkill->Get(UsedSkillId).Scope);
    DrawSkillTargetBoxes();
  });
}

void TKivMenuScene::BackToSkillList() {
  FadeOut(kMenuFadeStep);
  FillBackground();
  MenuState = msSkillList;
  MenuTargetWindow.Close();
  TeleportWindow.Close();
  // The list is opened for the same caster first; the saved row and index can be put back only
  // once it is filled.
  SkillWindow.OpenSkills(ChosenHero().Id, -1);
  SkillWindow.SetTopRow(SkillListTopRow);
  SkillWindow.SetIndex(SkillListIndex);
  SkillWindow.UpdateHelp();
  FadeIn(kMenuFadeStep);
}

void TKivMenuScene::UpdateSkillTarget() {
  MenuTargetWindow.Update();
  if (NewlyPressed(kInputDecision)) {
    UseSkillOnTarget();
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    BackToSkillList();
  }
}

// Picks the highest-level member who may use the item and can act, or null if there is none. The
// comparison is strict, so on a tie the earlier slot wins: levels 12, 15 and 15 give the second
// member.
TKivgPlayerItem* TKivMenuScene::ItemUser() const {
  const TKivItemItem& item = DbItem->Get(UsedItemId);
  TKivgPlayerItem* user = nullptr;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot) {
    TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot);
    if (!member || !member->MayUse(item) || !member->CanAct()) continue;
    if (!user || member->GetLevel() > user->GetLevel()) user = member;
  }
  return user;
}

// An item's skill is cast by the member ItemUser picks, not by the hero whose row is selected in
// the party window. The result can be null, so callers have to test it.
TKivgPlayerItem* TKivMenuScene::SkillUser() const {
  if (UsedItemId != 0) return ItemUser();
  return GamePartyInfo->MemberAt(PartyWindow.Index);
}

void TKivMenuScene::UseSkillOnTarget() {
  TKivgPlayerItem* user = SkillUser();
  // A hero's own skill is tested again on each use, since the screen stays open while the SP
  // falls. For an item the hero need not be able to cast the skill, and UseItemOnTarget has
  // already checked the stock.
  if (!user || (UsedItemId == 0 && !user->CanUseSkill(UsedSkillId))) return PlayBuzzerSound();
  const TKivSkillItem& skill = DbSkill->Get(UsedSkillId);
  bool success = false;
  switch (skill.Scope) {
    case ssUser:
      success = ApplySkillToHero(*user, *user);
      break;
    case ssOneAlly:
      if (TKivgPlayerItem* target = GamePartyInfo->MemberAt(MenuTargetWindow.Index))
        success = ApplySkillToHero(*user, *target);
      break;
    case ssAllAllies:
      for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
        if (TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot))
          success = ApplySkillToHero(*user, *member) || success;
      break;
    default:
      break;
  }
  if (!success) return PlayBuzzerSound();
  // No battle animation is shown here; it just supplies the sound. The first timing whose sound is
  // not switched off is played and the loop ends. Without an animation or such a timing the use
  // stays silent.
  if (const TKivAnimationItem* animation = DbAnimation->Find(skill.AnimationId)) {
    for (const auto& entry : animation->Timings.Items) {
      const auto& timing = static_cast<const TKivAnimationTimingItem&>(*entry);
      if (timing.Sound.FileName == kSoundOff) continue;
      Sound(timing.Sound);
      break;
    }
  }
  // Reached only after a success, so a cast without effect costs neither the item nor SP. The
  // boxes redrawn match the source: the remaining count for an item, the SP cost for a hero's
  // skill.
  if (UsedItemId != 0) {
    GamePartyInfo->UseItemOnce(UsedItemId);
    DrawItemTargetBoxes();
  } else {
    user->LoseSp(user->SkillSpCost(skill));
    DrawSkillTargetBoxes();
  }
}

bool TKivMenuScene::ApplySkillToHero(TKivgPlayerItem& user, TKivgPlayerItem& target) {
  const TKivSkillItem& skill = DbSkill->Get(UsedSkillId);
  // Worked out once before the target changes, so HP, SP and a revival all use the same amount.
  // The dead flag is likewise taken before any healing.
  const int32_t amount = user.SkillEffect(UsedSkillId, target);
  const bool dead = target.Hp == 0;
  bool success = false;
  if (skill.AffectHp) success = target.Heal(amount) > 0;
  if (skill.AffectSp && target.GainSp(amount) > 0) success = true;
  for (int32_t id = 1; id <= ConditionCount(); ++id) {
    if (!skill.HasCondition(id)) continue;
    // InflictConditions 0 cures and 1 inflicts. A condition the target lacks when curing, or
    // already has when inflicting, adds nothing to success.
    if (skill.InflictConditions == 0 && target.HasCondition(id)) {
      target.RemoveCondition(id);
      // Armour may hold the condition on the hero: then nothing was cured.
      if (target.HasCondition(id)) continue;
      // The 1 taken off stands for the HP a revived hero already has. If the skill affects HP, an
      // amount of 80 heals 79. If not, the amount is read as a percentage of maximum HP: 20 with a
      // maximum of 300 gives 60 - 1 = 59, which brings 1 HP to 60.
      if (dead && target.Hp > 0)
        target.Heal(skill.AffectHp ? SaturateInt32(static_cast<int64_t>(amount) - 1)
                                   : RateAmount(target.GetMaxHp(), amount, -1));
      success = true;
    } else if (skill.InflictConditions == 1 && !target.HasCondition(id)) {
      target.AddCondition(id);
      success = true;
    }
  }
  return success;
}

// --- Teleport

void TKivMenuScene::OpenTeleportList() {
  OpenScreen(msTeleportList, [this] {
    // The list can be reached from an item or from a skill, so both positions are saved and both
    // windows closed without asking which one was open.
    ItemListTopRow = ItemWindow.TopRow;
    ItemListIndex = ItemWindow.Index;
    SkillListTopRow = SkillWindow.TopRow;
    SkillListIndex = SkillWindow.Index;
    ItemWindow.Close();
    SkillWindow.Close();
    TeleportWindow.OpenList();
  });
}

void TKivMenuScene::UpdateTeleportList() {
  TeleportWindow.Update();
  if (NewlyPressed(kInputDecision)) {
    // The window's rows start at entry 1 of GameTeleports, so entry 0 is not offered. With a count
    // of 4, rows 0 to 2 give positions 1 to 3 and row 3 is refused. With a count of 1, row 0
    // already gives 1 and gets the buzzer.
    const int32_t position = TeleportWindow.Index + 1;
    if (position >= GameTeleports->Count()) return PlayBuzzerSound();
    // Paid before TravelTo, which resets the menu and closes the party window that the payment
    // reads the caster from.
    PayForMapSkill();
    TravelTo(position);
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    TeleportWindow.Close();
    // UsedItemId tells which list the player came from, since both lead here.
    if (UsedItemId != 0)
      BackToItemList();
    else
      BackToSkillList();
  }
}

void TKivMenuScene::TravelTo(int32_t listPosition) {
  ReturnToFieldQuick();
  GameTeleports->GetAt(listPosition).Travel();
  ShowFieldAfterTravel();
}

// --- Equipment, quitting, status, order

void TKivMenuScene::UpdateEquipment() {
  EquipWindow.Update();
  // The equipment window handles its own keys; that it no longer exists is the sign that the
  // player has left it.
  if (!EquipWindow.IsCreated()) BackToMainMenu();
}

void TKivMenuScene::UpdateQuitQuestion() {
  EndWindow.Update();
  if (NewlyPressed(kInputDecision)) {
    PlayDecisionSound();
    // Row 0 confirms quitting, and another row returns to the menu as cancel does.
    if (EndWindow.Index != 0) return BackToMainMenu();
    GameSystem->FadeOutMusic(kQuitMusicFadeMs);
    ReturnToFieldQuick();
    // Requested last, after the music fade has been started and the menu has faded out and reset
    // itself.
    MainDraw->RequestReset();
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    BackToMainMenu();
  }
}

void TKivMenuScene::UpdateStatusView() {
  StatusViewWindow.Update();
  if (!NewlyPressed(kInputCancel)) return;
  PlayCancelSound();
  StatusViewWindow.Close();
  // The status screen opened this box 124 wide; it goes back to 88 here because BackToMainMenu
  // does not touch it.
  GoldWindow.Open(0, kGoldY, kGoldWidth, kGoldHeight, false);
  GoldWindow.Refresh();
  BackToMainMenu();
}

void TKivMenuScene::UpdatePartyOrder() {
  SortWindow.Update();
  if (!SortWindow.Done) return;
  // Closed as well, so that BackToMainMenu opens it afresh with the heroes in their new order.
  PartyWindow.Close();
  SortWindow.Close();
  BackToMainMenu();
}

// --- Target boxes and drawing

void TKivMenuScene::DrawItemTargetBoxes() {
  // The boxes are refreshed before drawing because this runs again after each successful use, when
  // the count has changed.
  MenuTargetWindow.Refresh();
  MenuTargetWindow.NameBox.Refresh();
  MenuTargetWindow.InfoBox.Refresh();
  const TKivVocabulary& words = *DbVocabulary;
  MenuTargetWindow.NameBox.DrawText(kTextX, kTextTop, DbItem->Get(UsedItemId).Name,
                                    TKivWindow::kNormalColor, true);
  MenuTargetWindow.InfoBox.DrawText(kTextX, kTextTop, words.PossessedLabel, TKivWindow::kLabelColor,
                                    true);
  MenuTargetWindow.InfoBox.DrawText(kCountX, kTextTop,
                                    FormatText("%2d", GamePartyInfo->ItemCount(UsedItemId)),
                                    TKivWindow::kNormalColor, true);
  MenuTargetWindow.SetActive(true);
}

void TKivMenuScene::DrawSkillTargetBoxes() {
  MenuTargetWindow.Refresh();
  MenuTargetWindow.NameBox.Refresh();
  MenuTargetWindow.InfoBox.Refresh();
  const TKivVocabulary& words = *DbVocabulary;
  const TKivSkillItem& skill = DbSkill->Get(UsedSkillId);
  MenuTargetWindow.NameBox.DrawText(kTextX, kTextTop, skill.Name, TKivWindow::kNormalColor, true);
  MenuTargetWindow.InfoBox.DrawText(kTextX, kTextTop, words.SpCostLabel, TKivWindow::kLabelColor,
                                    true);
  const int32_t cost = ChosenHero().SkillSpCost(skill);
  std::string shown;
  int32_t x = kCostX;
  // The form follows the skill's percentage, not the size of the cost. Above 99 percent the cost
  // gets three places at x 104, up to 99 percent two places at x 110, and a fixed cost three
  // places at x 110.
  if (skill.SpCostByPercent != 0 && skill.SpCostPercent > kPercentWideLimit) {
    shown = FormatText("%3d", cost);
    x = kWideCostX;
  } else if (skill.SpCostByPercent != 0) {
    shown = FormatText("%2d", cost);
  } else {
    shown = FormatText("%3d", cost);
  }
  MenuTargetWindow.InfoBox.DrawText(x, kTextTop, shown, TKivWindow::kNormalColor, true);
  MenuTargetWindow.SetActive(true);
}

void TKivMenuScene::Draw() {
  // Draws nothing until Start has run, as the windows are closed and MenuState may still be that
  // of the last visit.
  if (!MenuStarted) return;
  const TPaletteEntry back = GameSystem->Graphic.GetBackColor();
  MainDraw->Board().FillRect(kWholeScreen, back.Red, back.Green, back.Blue);
  switch (MenuState) {
    case msItemList:
      return ItemWindow.Draw();
    case msItemTarget:
    case msSkillTarget:
      return MenuTargetWindow.Draw();
    case msSkillList:
      return SkillWindow.Draw();
    case msTeleportList:
      return TeleportWindow.Draw();
    case msEquipment:
      return EquipWindow.Draw();
    case msQuitQuestion:
      return EndWindow.Draw();
    case msStatusView:
      // The widened gold box belongs to this screen too, so it is drawn along with the status
      // window.
      StatusViewWindow.Draw();
      return GoldWindow.Draw();
    case msPartyOrder:
      return SortWindow.Draw();
    default:
      MenuCommandWindow.Draw();
      GoldWindow.Draw();
      return PartyWindow.Draw();
  }
}

}  // namespace tessel
