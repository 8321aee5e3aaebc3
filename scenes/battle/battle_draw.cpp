// One battle frame: the backdrop, the battlers in depth order, the battle animations, the
// number popups, weather, the windows, the enemy target arrow and the timers.

#include "scenes/battle/battle_draw.h"

#include <algorithm>
#include <vector>

#include "database/battle_animation.h"
#include "database/battle_settings.h"
#include "database/database.h"
#include "database/terrain.h"
#include "media/display/draw.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/battle/command_window2.h"
#include "scenes/windows/item_window.h"
#include "scenes/windows/message_window.h"
#include "scenes/windows/skill_window.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/panorama.h"
#include "state/party_info.h"
#include "state/screen.h"
#include "state/system.h"

namespace tessel {
namespace {

// The terrain backdrop that scrolls in two layers of 16 x 16 cells, one cell beyond the
// screen on every side.
constexpr int32_t kFrameBackdrop = 1;
constexpr int32_t kCell = 16;
constexpr int32_t kFirstCell = -1;
constexpr int32_t kLastRow = 15;
constexpr int32_t kLastColumn = 20;
constexpr int32_t kBackdropWidth = 320;
// Battle animation scopes: on each target, or once over the whole screen at its middle.
constexpr int32_t kScopeTargets = 0;
constexpr int32_t kScopeScreen = 1;
constexpr int32_t kScreenAnimationX = 160;
constexpr int32_t kScreenAnimationY = 80;
constexpr int32_t kAllTargets = TKivgBattleAnimation::kAllTargets;
// An animation frame shows for two battle frames.
constexpr int32_t kFramesPerAnimationFrame = 2;
// Timers of the battle: bottom left and bottom right of the battlefield.
constexpr int32_t kTimer1X = 4;
constexpr int32_t kTimer2X = 276;
constexpr int32_t kTimerY = 140;

TKivgUnitItem& Battler(const TOrder& entry) {
  if (entry.Kind == kOrderHero) return GameHeroes->Get(entry.BattlerIndex);
  return GameEnemies->GetAt(entry.BattlerIndex);
}

// The battle animation of one side, while it plays on battlers or on the screen: once at
// the screen's middle, or on its target, or on each of its battlers in drawing order.
template <class Battler>
void DrawSideAnimation(TVellumBoard& board, TKivgBattleAnimation& side, Battler* target,
                       const std::vector<Battler*>& drawn) {
  if (!side.AnimationRunning || side.AnimationId <= 0 || side.AnimationTarget < kAllTargets) return;
  const TKivAnimationItem& animation = DbAnimation->Get(side.AnimationId);
  const int32_t frame = side.AnimationFrame / kFramesPerAnimationFrame;
  if (animation.Scope == kScopeScreen) {
    side.Animation.DrawFrame(board, kScreenAnimationX, kScreenAnimationY, frame,
                             animation.LargeCells != 0);
    return;
  }
  if (animation.Scope != kScopeTargets) return;
  const auto draw = [&](Battler& battler) {
    battler.DrawAnimationAt(board, side.Animation, side.AnimationId, frame);
  };
  if (side.AnimationTarget == kAllTargets) {
    for (Battler* battler : drawn) draw(*battler);
  } else if (target) {
    draw(*target);
  }
}

}  // namespace

int32_t CompareBattlerOrder(const TOrder& a, const TOrder& b) {
  if (a.SortKey != b.SortKey) return a.SortKey < b.SortKey ? -1 : 1;
  if (a.BattlerIndex != b.BattlerIndex) return a.BattlerIndex > b.BattlerIndex ? -1 : 1;
  return 0;
}

std::vector<TOrder> BattleDrawOrder() {
  std::vector<TOrder> order;
  for (int32_t i = 0; i < GameEnemies->Count(); ++i) {
    const TKivgMonsterItem* enemy = GameEnemies->ItemAt(i);
    if (enemy && enemy->IsVisible()) order.push_back({i, enemy->DrawOrderKey(), kOrderEnemy});
  }
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot))
      order.push_back({hero->Id, hero->BattleFootY(), kOrderHero});
  std::stable_sort(order.begin(), order.end(),
                   [](const TOrder& a, const TOrder& b) { return CompareBattlerOrder(a, b) < 0; });
  return order;
}

void TKivBattleScene::Draw() {
  TVellumBoard& board = MainDraw->Board();
  board.Clear();
  const int32_t sx = GameScreen->ShakeX, sy = GameScreen->ShakeY;
  // C++ keeps the dividend's sign, as the cell phase needs.
  const int32_t ox = (-sx) % kCell, oy = (-sy) % kCell;

  GameScreen->ApplyTo(BackdropSheet.ScreenControl, true);
  GameScreen->ApplyTo(BackdropLayer1->Sheet().ScreenControl, true);
  GameScreen->ApplyTo(BackdropLayer2->Sheet().ScreenControl, true);
  const TKivGroundItem* terrain = TerrainId > 0 ? &DbGround->Get(TerrainId) : nullptr;
  if (terrain && terrain->BackdropType == kFrameBackdrop) {
    for (int32_t i = kFirstCell; i <= kLastRow; ++i)
      for (int32_t j = kFirstCell; j <= kLastColumn; ++j) {
        const int32_t x = kCell * j - ox, y = kCell * i - oy;
        BackdropLayer1->Draw(board, x, y, sx, sy);
        if (terrain->Layer2Enabled) BackdropLayer2->Draw(board, x, y, sx, sy);
      }
  } else {
    board.Draw(sx, sy, TRect{0, 0, kBackdropWidth, BackdropSheet.Height()}, BackdropSheet);
  }

  const std::vector<TOrder> order = BattleDrawOrder();
  std::vector<TKivgMonsterItem*> enemies;
  std::vector<TKivgPlayerItem*> heroes;
  for (const TOrder& entry : order) {
    if (entry.Kind == kOrderHero) {
      heroes.push_back(&GameHeroes->Get(entry.BattlerIndex));
      heroes.back()->DrawBattler(board);
    } else {
      enemies.push_back(&GameEnemies->GetAt(entry.BattlerIndex));
      enemies.back()->DrawBattler(board);
    }
  }
  DrawSideAnimation(board, *GameEnemies, GameEnemies->ItemAt(GameEnemies->AnimationTarget),
                    enemies);
  DrawSideAnimation(board, *GameHeroes, GamePartyInfo->MemberAt(GameHeroes->AnimationTarget),
                    heroes);
  for (const TOrder& entry : order) Battler(entry).DrawPopup(board, sx, sy);
  GameScreen->DrawWeather(board);

  StatusWindow->Draw();
  PartyCommandWindow->Draw();
  BattleSkillWindow->Draw();
  BattleItemWindow->Draw();
  TargetWindow->Draw();
  MonsterWindow->Draw();
  const TKivgPlayerItem* commanded = GamePartyInfo->MemberAt(StatusWindow->Index);
  const bool commandsHidden =
      BattleLayout() == kLayoutFaces && commanded && commanded->AutoThisBattle;
  if (!commandsHidden) CommandWindow->Draw();
  if (!(EnemyTargeting && MonsterWindow->SelectedHasConditions())) MessageBox->Draw();
  if (MessageWindow) MessageWindow->Draw();

  if (EnemyTargeting) {
    MonsterWindow->DrawConditions();
    if (const TKivgMonsterItem* enemy = GameEnemies->ItemAt(MonsterWindow->SelectedEnemy())) {
      TargetArrowX = enemy->X + enemy->Sheet.Width() / 2;
      TargetArrowY = enemy->Y;
      GameSystem->Graphic.DrawBattleArrowA(board, TargetArrowX, TargetArrowY,
                                           MonsterWindow->FrameCounter);
    }
  }

  const TKivgPartyInfo& party = *GamePartyInfo;
  if (party.Timer1InBattle && party.Timer1Visible)
    GameSystem->Graphic.DrawTimer(board, kTimer1X, kTimerY, party.Timer1Frames);
  if (party.Timer2InBattle && party.Timer2Visible)
    GameSystem->Graphic.DrawTimer(board, kTimer2X, kTimerY, party.Timer2Frames);
}

}  // namespace tessel
