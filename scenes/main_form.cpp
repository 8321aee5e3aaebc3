/*
 * Owns the program-wide objects and drives the game from start-up to exit. RunGameProgram builds
 * the form, runs FormCreate and FormShow and hands control to the application loop; the display
 * component then calls back into VellumDrawMain, which resets the game and loops over frames.
 * GameSystem->SceneCode is the state that ties the scenes together: the loop reads it to choose
 * whose update and draw to run, and a scene change is simply a new value in it. Construction order
 * matters throughout, since FormDestroy has to undo it backwards.
 */
#include "scenes/main_form.h"

#include <unistd.h>

#include <charconv>
#include <exception>
#include <utility>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/messages.h"
#include "database/resource_lookup.h"
#include "media/display/draw.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "media/input/multi_input.h"
#include "media/sound/tonalis.h"
#include "platform/backend.h"
#include "platform/event_pump.h"
#include "platform/exception.h"
#include "platform/file_lookup.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/debug_scene.h"
#include "scenes/field/field_scene.h"
#include "scenes/game_over_scene.h"
#include "scenes/menu/menu_scene.h"
#include "scenes/name_scene.h"
#include "scenes/save_file_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/title_scene.h"
#include "scenes/windows/message_pool.h"
#include "scenes/windows/message_window.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/save_data.h"
#include "state/system.h"

namespace tessel {

TFormKivGameMain* FormKivGameMain = nullptr;

namespace {

constexpr int32_t kFrameRate = 60;
constexpr int32_t kMaxLag = 20;
// Frames the reset keeps the screen black after F12 is let go.
constexpr int32_t kResetBlackFrames = 20;
// The title ini, in the game folder.
constexpr const char* kTitleIniFile = "Tessel.ini";
constexpr const char* kTitleIniSection = "Tessel";
constexpr const char* kTitleIniKey = "GameTitle";
constexpr const char* kDefaultTitle = "Untitled";

// The battle-test words: troop, backdrop mode, formation, terrain.
constexpr int32_t kWordTroop = 4;
constexpr int32_t kWordBackdropMode = 5;
constexpr int32_t kWordFormation = 6;
constexpr int32_t kWordTerrain = 7;
constexpr int32_t kLastFormation = 4;  // pincer
// A hero of the test party starts from level 1: lowered by this many levels first.
constexpr int32_t kLevelsDown = 100;
constexpr int32_t kTestItemCount = 99;

// A battle-test word as a decimal integer (an optional sign, then digits only, within 32
// bits); raises on anything else.
int32_t ReadBattleWord(const std::string& word) {
  const char* first = word.data();
  const char* last = word.data() + word.size();
  // from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // An empty word or a lone "+" leaves no characters to read, "12x" stops short of the end, and
  // "99999999999" reports an error because it does not fit 32 bits; each of these raises.
  if (first == last || error != std::errc() || end != last) throw Exception(SMonGroupMissing);
  return value;
}

// The last folder name of a folder path with a trailing delimiter.
std::string LastFolderName(const std::string& folder) {
  // With "/" as the delimiter, "/games/demo/" is cut to "/games/demo" and gives "demo". If the
  // trailing delimiter stayed, the part after the last one would be empty.
  std::string path = folder;
  while (!path.empty() && path.back() == PathDelimiter) path.pop_back();
  const size_t slash = path.rfind(PathDelimiter);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True for the two control-flow exceptions, which end nothing by themselves.
bool IsResetOrAbort(std::exception_ptr error) {
  try {
    // An exception_ptr cannot be asked for its type, so the error is thrown again here and sorted
    // by the handlers.
    std::rethrow_exception(error);
  } catch (const EVellumDrawReset&) {
    return true;
  } catch (const EVellumDrawAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

TFormKivGameMain::TFormKivGameMain(std::vector<std::string> words) : words_(std::move(words)) {
  if (!FormKivGameMain) FormKivGameMain = this;
}

TFormKivGameMain::~TFormKivGameMain() {
  // When start-up fails, RunGameProgram returns without calling FormDestroy itself, and this call
  // does the clean-up. Objects that were not made yet are null pointers, whose reset does nothing.
  FormDestroy();
  if (FormKivGameMain == this) FormKivGameMain = nullptr;
}

std::string TFormKivGameMain::ParamStr(int32_t n) const {
  // The empty result lets FormCreate compare words 1 to 3 without checking how many there are, and
  // makes ReadBattleWord raise for a missing word.
  if (n < 1 || n > static_cast<int32_t>(words_.size())) return {};
  return words_[static_cast<size_t>(n - 1)];
}

void TFormKivGameMain::FormCreate() {
  draw_ = std::make_unique<TVellumDraw>();
  // Both handlers capture this, so the display must not outlive the form; draw_ is owned here and
  // FormDestroy frees it.
  draw_->OnMain = [this] { VellumDrawMain(); };
  draw_->OnCloseQuery = [this] { return FormCloseQuery(); };
  draw_->SetFrameRate(kFrameRate);
  draw_->SetMaxLag(kMaxLag);
  draw_->SetScreenZoom(true);
  draw_->SetUseMovie(true);

  BattleTestMode = ParamStr(1) == kWordBattleTest;
  // A battle test is also a test play, so "BattleTest" as word 1 sets both flags and thereby turns
  // the logo off.
  TestPlayMode = BattleTestMode || ParamStr(1) == kWordTestPlay;
  ShowLogo = !TestPlayMode;
  ShowTitle = ParamStr(2) != kWordHideTitle;
  draw_->SetScreenMode(ParamStr(3) == kWordWindow ? TScreenMode::smWindow
                                                  : TScreenMode::smFullScreen);
  // Saves go into the game folder; one that cannot be written sends them elsewhere.
  ExeReadOnly = access(GameFolder.c_str(), W_OK) != 0;

  draw_->Start();

  GameFolderName = LastFolderName(GameFolder);
  std::string ini;
  // The name is matched without regard to case and the path found is put into ini. Without the
  // file the default title is used, so Caption is set either way before it goes to the window and
  // the application below.
  Caption = FindFileNoCase(GameFolder, kTitleIniFile, ini)
                ? TIniFile(ini).ReadString(kTitleIniSection, kTitleIniKey, kDefaultTitle)
                : kDefaultTitle;
  Backend().Video().SetCaption(Caption);
  Application().Title = Caption;
}

void TFormKivGameMain::FormShow() {
  draw_->Present();
  TonalisCreate();
  TonalisInitMidi();
  TonalisInitWave();
  // The configure callback of RunGameProgram runs before FormCreate, so a seed set there is in
  // place by now.
  if (FixedSeed)
    RandSeed(Seed);
  else
    Randomize();
  input_ = std::make_unique<TMultiInput>();
  mapTree_ = std::make_unique<TKivMapTree>();
  // MapTree and MapUnit are plain pointers to objects owned by the form; they are set before the
  // map tree and the database are loaded, and FormDestroy clears them again.
  MapTree = mapTree_.get();
  mapUnit_ = std::make_unique<TKivMap>(0, std::make_unique<TKivChipSetGraphic>(),
                                       std::make_unique<TKivCharSetGraphic>());
  MapUnit = mapUnit_.get();
  mapTree_->LoadFromGameFolder();
  database_ = std::make_unique<TKivDataBase>();
  database_->LoadFromGameFolder();
  saveData_ = std::make_unique<TKivgSaveData>();
  saveData_->Clear();
  messagePool_ = std::make_unique<TKivMessagePool>();
  messageWindow_ = std::make_unique<TKivMessageWindow>();
  // A scene added to this list also needs a reset in FormDestroy at the mirrored place, a Reset
  // call in ResetGame, and a case in both UpdateScene and DrawScene.
  field_ = std::make_unique<TKivFieldScene>();
  menu_ = std::make_unique<TKivMenuScene>();
  battle_ = std::make_unique<TKivBattleScene>();
  shop_ = std::make_unique<TKivShopScene>();
  name_ = std::make_unique<TKivNameScene>();
  saveFile_ = std::make_unique<TKivSaveFileScene>();
  title_ = std::make_unique<TKivTitleScene>();
  gameOver_ = std::make_unique<TKivGameOverScene>();
  debug_ = std::make_unique<TKivDebugScene>();
  SetSceneLink(&link_);
  // Tells FormDestroy that the link is this form's own. If anything above throws, the flag stays
  // false and a link installed by someone else is left alone.
  linkInstalled_ = true;
}

bool TFormKivGameMain::FormCloseQuery() {
  // Twice, so that both buffers of a full-screen flip chain end black.
  for (int i = 0; i < 2; ++i) {
    draw_->Board().Clear();
    draw_->Present();
  }
  // FormDestroy calls this again later, so the release has to tolerate being repeated.
  TonalisRelease();
  return true;
}

void TFormKivGameMain::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  TonalisRelease();
  // The link is withdrawn first, while everything created before it still exists.
  if (linkInstalled_) SetSceneLink(nullptr);
  linkInstalled_ = false;
  // Each object may still use those made before it, so they go in reverse order.
  debug_.reset();
  gameOver_.reset();
  title_.reset();
  saveFile_.reset();
  name_.reset();
  shop_.reset();
  battle_.reset();
  menu_.reset();
  field_.reset();
  messageWindow_.reset();
  messagePool_.reset();
  saveData_.reset();
  database_.reset();
  // Cleared only while it still points to this form's map, so a pointer that was set to another
  // map survives.
  if (MapUnit == mapUnit_.get()) MapUnit = nullptr;
  mapUnit_.reset();
  if (MapTree == mapTree_.get()) MapTree = nullptr;
  mapTree_.reset();
  input_.reset();
  draw_.reset();
}

void TFormKivGameMain::ResetGame() {
  TonalisStopMusic();
  TonalisStopSound();
  TVellumBoard& screen = draw_->Board();
  screen.Clear();
  screen.Brightness = 0;
  // The black frame is shown before any state is cleared. Nothing below presents another one, so
  // it stays up through the scene resets and both waits.
  draw_->Present();

  saveData_->Clear();
  messagePool_->Clear();
  messageWindow_->Close();

  field_->Reset();
  menu_->Reset();
  battle_->Reset();
  shop_->Reset();
  name_->Reset();
  saveFile_->Reset();
  title_->Reset();
  gameOver_->Reset();
  // Left out of the reset, the debug scene would come back to a stale cursor and page.
  debug_->Reset();

  // The key is asked of the keyboard itself: the poller's latched state would lag.
  while (Backend().Input().KeyDown(TKey::F12)) draw_->WaitFrame();
  // At 60 frames a second, 20 frames are a third of a second.
  for (int32_t i = 0; i < kResetBlackFrames; ++i) draw_->WaitFrame();

  // The scene code is chosen last, after the save data and all scenes are reset, so none of those
  // steps can replace it.
  if (BattleTestMode)
    SetupBattleTest();
  else
    GameSystem->SceneCode = scnTitle;
}

void TFormKivGameMain::SetupBattleTest() {
  // In a battle test RunFrames takes any other code as the end of the battle, so this must be set
  // before its first pass.
  GameSystem->SceneCode = scnBattle;
  TKivBattleScene& battle = *battle_;
  battle.EscapeEnabled = true;

  battle.TroopId = ReadBattleWord(ParamStr(kWordTroop));
  battle.BackdropMode = ReadBattleWord(ParamStr(kWordBackdropMode));
  battle.Formation = ReadBattleWord(ParamStr(kWordFormation));
  // Only formations 0 to 4 exist; the battle would index its layouts with anything else.
  if (battle.Formation < 0 || battle.Formation > kLastFormation) throw Exception(SMonGroupMissing);
  battle.TerrainId = ReadBattleWord(ParamStr(kWordTerrain));
  // The terrain decides the backdrop only when all three conditions hold: mode 0, AutoPlacement 1
  // and terrain 3 take the backdrop name of ground 3, while terrain 0 or mode 1 takes the test
  // backdrop from the system data. A terrain that is not found raises the same message as a bad
  // word.
  if (battle.BackdropMode == 0 && DbBattle->AutoPlacement == 1 && battle.TerrainId > 0) {
    const TKivGroundItem* ground = DbGround->Find(battle.TerrainId);
    if (!ground) throw Exception(SMonGroupMissing);
    battle.BackdropName = ground->BackdropName;
  } else {
    battle.BackdropName = DbSystem->TestBackdrop;
  }

  // The party is emptied from the front, so the loop relies on the next member moving up to
  // position 0 after each removal; id 0 there means nobody is left.
  TKivgPartyInfo& party = *GamePartyInfo;
  while (party.MemberIdAt(0) != 0) party.RemoveMember(party.MemberIdAt(0));
  for (int32_t i = 0; i < DbSystem->TestParty.Count(); ++i) {
    const TKivTestPlayerItem& entry = DbSystem->TestParty.GetAt(i);
    party.AddMember(entry.HeroId);
    TKivgPlayerItem* hero = GameHeroes->Find(entry.HeroId);
    if (!hero) continue;
    hero->LowerLevel(kLevelsDown);
    // An entry of level 30 is first brought down to level 1 and then raised by 29 levels.
    hero->RaiseLevel(entry.Level - 1, false);
    // All slots are emptied before any is filled. Otherwise a piece the hero already wore would
    // stay on wherever the entry holds 0 or an item the hero cannot equip.
    for (int32_t slot = 0; slot < TKivTestPlayerItem::kSlots; ++slot)
      hero->SetEquipmentRaw(slot, 0);
    for (int32_t slot = 0; slot < TKivTestPlayerItem::kSlots; ++slot) {
      const int32_t item = entry.GetEquipment(slot);
      if (item != 0 && hero->CanEquip(slot, item)) hero->Equip(slot, item);
    }
    // Done after the level and equipment are final, so that the recovery applies to the hero as it
    // enters the battle.
    hero->FullRecovery();
  }
  // Item ids start at 1. This has to follow the filling of the party, because CanUseItem is asked
  // of the party.
  for (int32_t id = 1; id <= DbItem->Count(); ++id)
    if (party.CanUseItem(id)) party.GainItem(id, kTestItemCount);

  GameSystem->PlayMusic(GameSystem->GetBattleMusic(), true);
  GameSystem->PlaySound(GameSystem->GetBattleStartSound());
}

void TFormKivGameMain::VellumDrawMain() {
  ResetGame();
  RunFrames();
}

void TFormKivGameMain::RunFrames() {
  for (;;) {
    // Checked at the top so that the continue below lands here too: once the battle changes the
    // code, the form closes before the next scene gets an update.
    if (BattleTestMode && GameSystem->SceneCode != scnBattle) {
      draw_->Close();
      return;
    }
    // The update may change the scene code. This copy keeps the draw on the scene that was just
    // updated and gives the comparison below its old value.
    const uint8_t code = GameSystem->SceneCode;
    // The pass after a scene change comes straight back here without WaitFrame, so the frame count
    // and the input advance once more within the same displayed frame.
    GameSystem->CountFrame();
    input_->Update();
    UpdateScene(code);
    if (AfterSceneUpdate) AfterSceneUpdate();
    // A new scene starts at once: its first update runs before anything is drawn.
    if (GameSystem->SceneCode != code) continue;
    if (ShouldDraw(code)) {
      DrawScene(code);
      draw_->Present();
    }
    // Frames that were not drawn wait as well; lag drops pictures, never updates.
    draw_->WaitFrame();
  }
}

bool TFormKivGameMain::ShouldDraw(uint8_t code) const {
  // With the maximum lag of 20 the limit is 10: a frame 9 behind is still drawn, one 10 behind is
  // skipped.
  if (draw_->FramesBehind() < draw_->GetMaxLag() / 2) return true;
  return code == scnField && field_->ForcedDraw;
}

void TFormKivGameMain::UpdateScene(uint8_t code) {
  switch (code) {
    case scnField:
      field_->Update();
      break;
    case scnMenu:
      menu_->Update();
      break;
    case scnBattle:
      battle_->Update();
      break;
    case scnShop:
      shop_->Update();
      break;
    case scnNameEntry:
      name_->Update();
      break;
    case scnSaveLoad:
      saveFile_->Update();
      break;
    case scnTitle:
      title_->Update();
      break;
    case scnGameOver:
      gameOver_->Update();
      break;
    case scnDebug:
      debug_->Update();
      break;
    default:
      break;  // no scene: the loop still presents and waits
  }
}

void TFormKivGameMain::DrawScene(uint8_t code) {
  switch (code) {
    case scnField:
      field_->Draw();
      break;
    case scnMenu:
      menu_->Draw();
      break;
    case scnBattle:
      battle_->Draw();
      break;
    case scnShop:
      shop_->Draw();
      break;
    case scnNameEntry:
      name_->Draw();
      break;
    case scnSaveLoad:
      saveFile_->Draw();
      break;
    case scnTitle:
      title_->Draw();
      break;
    case scnGameOver:
      gameOver_->Draw();
      break;
    case scnDebug:
      debug_->Draw();
      break;
    // Nothing is drawn for an unknown code, and RunFrames then presents the board as it stands.
    default:
      break;
  }
}

int RunGameProgram(const std::vector<std::string>& words,
                   const std::function<void(TFormKivGameMain&)>& configure) {
  GameFolder = DefaultGameFolder();
  // A full package does not need the runtime package, so its path matters only for other games.
  if (!IsFullPackage() && GetRuntimePackagePath().empty()) {
    ShowMessageBox(SRuntimePackageCaption, SRuntimePackageMissing, false);
    return 1;
  }
  TEventPump& app = Application();
  app.Reset();
  // Until the game title is known, messages are captioned with the program's name.
  if (app.Title.empty()) app.Title = LastFolderName(ProgramFile());
  bool failed = false;
  TFormKivGameMain form(words);
  if (configure) configure(form);
  try {
    form.FormCreate();
    form.FormShow();
  } catch (...) {
    // The counting hook is installed further down, so a start-up error is reported here and gives
    // the failure status directly.
    app.HandleException(std::current_exception());
    return 1;
  }
  // Any error that ends the game loop is shown by the display's hook, and ends the program
  // with a failure status.
  std::function<void(std::exception_ptr)> shown = app.OnException;
  // Wraps the hook that was there before, which is held by value because OnException is being
  // overwritten. Reset and abort are passed on like other errors but do not count as failures.
  app.OnException = [&failed, shown](std::exception_ptr error) {
    if (!IsResetOrAbort(error)) failed = true;
    if (shown) shown(error);
  };
  app.Run();
  form.FormDestroy();
  return failed ? 1 : 0;
}

}  // namespace tessel
