#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/field_table.h"
#include "database/system.h"
#include "media/graphics/system_graphic.h"
#include "media/sheet.h"

namespace tessel {

// The scene the frame loop runs, by the code the system state holds.
enum TKivgSceneCode : uint8_t {
  scnField = 0,
  scnMenu = 1,
  scnBattle = 2,
  scnShop = 3,
  scnNameEntry = 4,
  scnSaveLoad = 5,
  scnTitle = 6,
  scnGameOver = 7,
  scnDebug = 8,
};

// The music roles a game may override, in the order of the database's Musics().
enum TKivgMusicRole : int32_t {
  mrTitle = 0,
  mrBattle,
  mrVictory,
  mrInn,
  mrBoat,
  mrShip,
  mrAirship,
  mrGameOver,
  kMusicRoles,
};

// The sound roles, in the order of the database's Sounds(). The first four are the menu
// sounds, kept loaded all the time.
enum TKivgSoundRole : int32_t {
  srCursor = 0,
  srDecision,
  srCancel,
  srBuzzer,
  srBattleStart,
  srEscape,
  srEnemyAttack,
  srEnemyDamage,
  srActorDamage,
  srEvasion,
  srEnemyDefeat,
  srItemUse,
  kSoundRoles,
  kMenuSounds = srBuzzer + 1,
};

// The screen transitions a game may override.
enum TKivgTransitionRole : int32_t {
  trTeleportErase = 0,
  trTeleportShow,
  trBattleStartErase,
  trBattleStartShow,
  trBattleEndErase,
  trBattleEndShow,
  kTransitionRoles,
};

// A transition override of this value leaves the database's transition in effect.
inline constexpr uint8_t kNoTransitionOverride = 255;
// Switch and variable ids run from 1 to this; other ids read 0 and write nothing, so a
// script or a save cannot make the arrays grow without bound.
inline constexpr int32_t kMaxSwitchId = 100000;
inline constexpr int32_t kMaxVariableId = 100000;

// The audio calls the system state makes. The default forwards each to the flat audio
// interface; tests put a recorder in its place. Paths are resolved files, never bare names.
class TKivgAudio {
 public:
  virtual ~TKivgAudio() = default;
  virtual void PlayMusic(const std::string& path);
  virtual void StopMusic();
  virtual void FadeInMusic(int32_t milliseconds);
  virtual void FadeOutMusic(int32_t milliseconds);
  virtual void SetMusicVolume(int32_t volume);
  virtual void SetMusicSpeed(int32_t percent);
  virtual void SetMusicPanpot(int32_t balance);
  virtual void PlaySound(const std::string& path, int32_t volume, int32_t tempo, int32_t balance);
  virtual void ReserveSound(const std::string& path);
  virtual void CancelSound(const std::string& path);
  // Stops every sound effect that plays.
  virtual void StopSounds();
  // Closes the wave output (every sound slot emptied) and opens it again, around a movie
  // that needs the sound device to itself.
  virtual void TermWave();
  virtual void InitWave();
};

// The game-wide running state that is neither the party, the map nor a battler: the scene
// code, play time, switches and variables, the music and sound front end with the game's
// overrides of the database's music, sounds, system graphic and transitions, message and
// face options, permissions, the map area's battle backdrop and the save counters. Other
// code reads and writes most fields directly. Saved as one record.
class TKivgSystem : public TRecord<TKivgSystem, TCatalogBaseItem> {
 public:
  // Becomes GameSystem when there is none. `audio` (not owned) takes the audio calls;
  // nullptr sends them to the flat audio interface. Needs the database.
  explicit TKivgSystem(TKivgAudio* audio = nullptr);
  ~TKivgSystem() override;
  TKivgSystem(const TKivgSystem&) = delete;
  TKivgSystem& operator=(const TKivgSystem&) = delete;

  static const TFieldTable<TKivgSystem>& Table();
  // Every field to its reset value (arrays emptied, overrides dropped), then the graphics
  // reloaded, the database's menu sounds reserved and the face cleared.
  void Clear() override;
  // Reads the record (starting with Clear), then reloads the graphics and the face. Menu
  // sound overrides read from the file are not reserved.
  void LoadFromStream(TStream& stream) override;

  // --- Counters (each stops at the largest int32, which only a damaged save reaches)
  // One more frame of play time; the frame loop calls it every frame.
  void CountFrame() {
    if (FrameCount < INT32_MAX) ++FrameCount;
  }
  // One more save, into `slot`; the save scene calls it before it writes the slot.
  void CountSave(int32_t slot) {
    if (TimesSaved < INT32_MAX) ++TimesSaved;
    LastSaveSlot = slot;
  }

  // --- Switches and variables (ids from 1)
  // 0 for an id outside 1 .. SwitchCount.
  uint8_t GetSwitch(int32_t id) const;
  // Ignores ids outside 1 .. kMaxSwitchId; grows the array to `id` entries (new ones 0).
  void SetSwitch(int32_t id, uint8_t value);
  int32_t GetVariable(int32_t id) const;
  void SetVariable(int32_t id, int32_t value);

  // --- Music and sound
  // Plays `music`. Without `force`, music of the same name that is neither stopped nor
  // fading only takes the new volume, tempo and balance. A name that is "(OFF)" or not
  // found stops the music. Restarts the display's frame schedule.
  void PlayMusic(const TKivMusic& music, bool force);
  // Fades the music out once; a second call before new music does nothing.
  void FadeOutMusic(int32_t milliseconds);
  void StopMusic();
  // The music file of `name` ("Music" folder), or "" when there is none.
  std::string MusicPath(const std::string& name) const;
  // Plays `sound` once; nothing for "(OFF)" or a file not found.
  void PlaySound(const TKivSound& sound);
  // The sound file of `name` ("Sound" folder), or "" when there is none.
  std::string SoundPath(const std::string& name) const;
  // Keeps the cursor, decision, cancel and buzzer sounds in effect loaded.
  void ReserveMenuSounds();

  // --- Overrides: the override when one is set, else the database's value. A setter given
  // the database's own value drops the override.
  const TKivMusic& GetMusic(TKivgMusicRole role) const;
  void SetMusic(TKivgMusicRole role, const TKivMusic& music);
  // Setting a menu sound also moves its reservation from the old sound to the new one.
  const TKivSound& GetSound(TKivgSoundRole role) const;
  void SetSound(TKivgSoundRole role, const TKivSound& sound);
  uint8_t GetTransition(TKivgTransitionRole role) const;
  void SetTransition(TKivgTransitionRole role, uint8_t type);

  const TKivMusic& GetTitleMusic() const { return GetMusic(mrTitle); }
  const TKivMusic& GetBattleMusic() const { return GetMusic(mrBattle); }
  void SetBattleMusic(const TKivMusic& m) { SetMusic(mrBattle, m); }
  const TKivMusic& GetVictoryMusic() const { return GetMusic(mrVictory); }
  void SetVictoryMusic(const TKivMusic& m) { SetMusic(mrVictory, m); }
  const TKivMusic& GetInnMusic() const { return GetMusic(mrInn); }
  void SetInnMusic(const TKivMusic& m) { SetMusic(mrInn, m); }
  const TKivMusic& GetBoatMusic() const { return GetMusic(mrBoat); }
  void SetBoatMusic(const TKivMusic& m) { SetMusic(mrBoat, m); }
  const TKivMusic& GetShipMusic() const { return GetMusic(mrShip); }
  void SetShipMusic(const TKivMusic& m) { SetMusic(mrShip, m); }
  const TKivMusic& GetAirshipMusic() const { return GetMusic(mrAirship); }
  void SetAirshipMusic(const TKivMusic& m) { SetMusic(mrAirship, m); }
  const TKivMusic& GetGameOverMusic() const { return GetMusic(mrGameOver); }
  void SetGameOverMusic(const TKivMusic& m) { SetMusic(mrGameOver, m); }

  const TKivSound& GetCursorSound() const { return GetSound(srCursor); }
  void SetCursorSound(const TKivSound& s) { SetSound(srCursor, s); }
  const TKivSound& GetDecisionSound() const { return GetSound(srDecision); }
  void SetDecisionSound(const TKivSound& s) { SetSound(srDecision, s); }
  const TKivSound& GetCancelSound() const { return GetSound(srCancel); }
  void SetCancelSound(const TKivSound& s) { SetSound(srCancel, s); }
  const TKivSound& GetBuzzerSound() const { return GetSound(srBuzzer); }
  void SetBuzzerSound(const TKivSound& s) { SetSound(srBuzzer, s); }
  const TKivSound& GetBattleStartSound() const { return GetSound(srBattleStart); }
  void SetBattleStartSound(const TKivSound& s) { SetSound(srBattleStart, s); }
  const TKivSound& GetEscapeSound() const { return GetSound(srEscape); }
  void SetEscapeSound(const TKivSound& s) { SetSound(srEscape, s); }
  const TKivSound& GetEnemyAttackSound() const { return GetSound(srEnemyAttack); }
  void SetEnemyAttackSound(const TKivSound& s) { SetSound(srEnemyAttack, s); }
  const TKivSound& GetEnemyDamageSound() const { return GetSound(srEnemyDamage); }
  void SetEnemyDamageSound(const TKivSound& s) { SetSound(srEnemyDamage, s); }
  const TKivSound& GetActorDamageSound() const { return GetSound(srActorDamage); }
  void SetActorDamageSound(const TKivSound& s) { SetSound(srActorDamage, s); }
  const TKivSound& GetEvasionSound() const { return GetSound(srEvasion); }
  void SetEvasionSound(const TKivSound& s) { SetSound(srEvasion, s); }
  const TKivSound& GetEnemyDefeatSound() const { return GetSound(srEnemyDefeat); }
  void SetEnemyDefeatSound(const TKivSound& s) { SetSound(srEnemyDefeat, s); }
  const TKivSound& GetItemUseSound() const { return GetSound(srItemUse); }
  void SetItemUseSound(const TKivSound& s) { SetSound(srItemUse, s); }

  uint8_t GetTeleportEraseTransition() const { return GetTransition(trTeleportErase); }
  void SetTeleportEraseTransition(uint8_t t) { SetTransition(trTeleportErase, t); }
  uint8_t GetTeleportShowTransition() const { return GetTransition(trTeleportShow); }
  void SetTeleportShowTransition(uint8_t t) { SetTransition(trTeleportShow, t); }
  uint8_t GetBattleStartEraseTransition() const { return GetTransition(trBattleStartErase); }
  void SetBattleStartEraseTransition(uint8_t t) { SetTransition(trBattleStartErase, t); }
  uint8_t GetBattleStartShowTransition() const { return GetTransition(trBattleStartShow); }
  void SetBattleStartShowTransition(uint8_t t) { SetTransition(trBattleStartShow, t); }
  uint8_t GetBattleEndEraseTransition() const { return GetTransition(trBattleEndErase); }
  void SetBattleEndEraseTransition(uint8_t t) { SetTransition(trBattleEndErase, t); }
  uint8_t GetBattleEndShowTransition() const { return GetTransition(trBattleEndShow); }
  void SetBattleEndShowTransition(uint8_t t) { SetTransition(trBattleEndShow, t); }

  // --- System graphic
  // The override when SystemGraphicOverride is set, else the database's SystemGraphic.
  std::string GetSystemGraphicName() const;
  // Always the database's System2Graphic.
  std::string GetSystem2GraphicName() const;
  // The window background mode and font flag in effect: the overrides while a system
  // graphic override is set, else the database's.
  int32_t GetWindowTiled() const;
  int32_t GetFontFlag() const;
  // Stores all three overrides when any differs from the database, else drops all three;
  // then reloads the graphics.
  void SetSystemGraphic(const std::string& name, int32_t tiled, int32_t font);
  // Loads the system pictures in effect into Graphic (the frame picture when the database
  // shows one) with the background mode and font in effect. Load errors are raised.
  void LoadGraphics();

  // --- Face
  // Loads FaceSheet from FaceName, FaceIndex and FaceFlipped; clears it for an empty name.
  // A face set that cannot be loaded raises.
  void LoadFace();
  // A face is set and the message window shows a script's text.
  bool FaceVisible() const { return !FaceName.empty() && MessageFromScript == 1; }

  uint8_t SceneCode;   // TKivgSceneCode
  int32_t FrameCount;  // frames played
  std::string SystemGraphicOverride;
  int32_t WindowTiledOverride;
  int32_t FontFlagOverride;
  TKivSystemGraphic Graphic;
  // Switch id n is entry n - 1 (0 off, 1 on); variable id n is int32 entry n - 1,
  // little-endian. The blocks hold exactly their counts' entries.
  int32_t SwitchCount;
  std::vector<uint8_t> Switches;
  int32_t VariableCount;
  std::vector<uint8_t> Variables;
  int32_t MessageTransparent;  // no window background
  int32_t MessagePosition;     // 0 top, 1 middle, 2 bottom
  uint8_t MessageAvoidHero;    // move the window off the party
  uint8_t MessageEventsMove;   // events keep moving while a script runs
  std::string FaceName;        // empty: no face
  int32_t FaceIndex;           // cell 0..15 of the 4 x 4 face set
  int32_t FaceRight;           // face on the right of the message window
  uint8_t FaceFlipped;         // mirrored left to right
  TVellumSheet FaceSheet;      // 48 x 48, transparent
  uint8_t MessageFromScript;   // 1 while the message window shows a script's text
  uint8_t MusicFaded;          // music stopped or fading out
  TKivMusic CurrentMusic;
  TKivMusic VehicleReturnMusic;
  TKivMusic BattleReturnMusic;
  TKivMusic MemorizedMusic;
  // In effect when the name is not empty (music, sounds) or not kNoTransitionOverride.
  std::array<TKivMusic, kMusicRoles> MusicOverrides;
  std::array<TKivSound, kSoundRoles> SoundOverrides;
  std::array<uint8_t, kTransitionRoles> TransitionOverrides;
  uint8_t TeleportAllowed;
  uint8_t EscapeAllowed;
  uint8_t SaveAllowed;
  uint8_t MenuAllowed;
  std::string BattleBackdropName;  // empty: backdrop by terrain
  int32_t TimesSaved;
  int32_t LastSaveSlot;  // 1..15
  uint8_t GaugeWaitMode;
  int32_t BattleBackdropTerrain;  // not saved

  // Where the audio calls go; never null.
  TKivgAudio* Audio;

 private:
  // Brings counts and blocks that a file gave apart back together.
  void NormalizeArrays();
  // Reserves or cancels the menu sound in effect for `role`.
  void ReserveSound(TKivgSoundRole role);
  void CancelSound(TKivgSoundRole role);
};

// The one system state, while it exists.
extern TKivgSystem* GameSystem;

}  // namespace tessel
