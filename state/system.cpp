/*
 * Keeps the running game's switches, variables, message settings, permissions, music, sounds,
 * transitions and window graphic as a record whose field table ties the saved fields to chunk ids.
 * Music, sounds, transitions and the system graphic are overrides on the database: a getter falls
 * back to the database when no override is set, and a setter drops the override when the new value
 * equals the database's. Playback goes through the Audio object, while CurrentMusic and MusicFaded
 * decide whether a request starts the music anew. The database must be in place before an object
 * is made, because the constructor already reads it.
 */
#include "state/system.h"

#include <algorithm>

#include "database/database.h"
#include "database/resource_lookup.h"
#include "media/display/draw.h"
#include "media/sound/tonalis.h"
#include "state/face_sheet.h"

namespace tessel {

// Set by the first object constructed and emptied by that object's destructor.
TKivgSystem* GameSystem = nullptr;

namespace {

// Bytes of one variable in the Variables block; ids count from 1, so variable 3 lies at bytes 8 to
// 11.
constexpr int32_t kVariableSize = 4;
constexpr const char* kMusicFolder = "Music";
constexpr const char* kSoundFolder = "Sound";

// The database's transition of each role.
constexpr std::array<uint8_t TKivSystem::*, kTransitionRoles> kDbTransitions = {
    &TKivSystem::TeleportEraseTransition,    &TKivSystem::TeleportShowTransition,
    &TKivSystem::BattleStartEraseTransition, &TKivSystem::BattleStartShowTransition,
    &TKivSystem::BattleEndEraseTransition,   &TKivSystem::BattleEndShowTransition,
};

// Chunk ids of the music overrides by role: title to inn, then the three vehicles and game
// over after the four remembered music records.
constexpr std::array<int32_t, kMusicRoles> kMusicOverrideChunks = {71, 72, 73, 74, 79, 80, 81, 82};
// The role is added to the base: sound role 3 is chunk 94 and transition role 2 is chunk 113.
constexpr int32_t kFirstSoundOverrideChunk = 91;
constexpr int32_t kFirstTransitionOverrideChunk = 111;

// Field names of the overrides by role: each needs its own, or a dump of the record would
// hold one key many times and show only one of the overrides.
constexpr std::array<const char*, kMusicRoles> kMusicOverrideNames = {
    "TitleMusicOverride", "BattleMusicOverride", "VictoryMusicOverride", "InnMusicOverride",
    "BoatMusicOverride",  "ShipMusicOverride",   "AirshipMusicOverride", "GameOverMusicOverride",
};
constexpr std::array<const char*, kSoundRoles> kSoundOverrideNames = {
    "CursorSoundOverride",      "DecisionSoundOverride",    "CancelSoundOverride",
    "BuzzerSoundOverride",      "BattleStartSoundOverride", "EscapeSoundOverride",
    "EnemyAttackSoundOverride", "EnemyDamageSoundOverride", "ActorDamageSoundOverride",
    "EvasionSoundOverride",     "EnemyDefeatSoundOverride", "ItemUseSoundOverride",
};
constexpr std::array<const char*, kTransitionRoles> kTransitionOverrideNames = {
    "TeleportEraseTransitionOverride",    "TeleportShowTransitionOverride",
    "BattleStartEraseTransitionOverride", "BattleStartShowTransitionOverride",
    "BattleEndEraseTransitionOverride",   "BattleEndShowTransitionOverride",
};

// Built on first use and shared by the objects that were given no audio of their own; it lives
// until the program ends, so they may keep its address.
TKivgAudio& DefaultAudio() {
  static TKivgAudio audio;
  return audio;
}

// Resolves `name` in a resource folder; "" for "(OFF)" or a file not found, so a bare
// name never reaches the audio calls.
std::string AudioPath(const std::string& name, const char* folder, const TResourceExts& exts) {
  // The "off" name is caught before the search, so it is not looked up as a file.
  if (name == kSoundOff) return {};
  std::string path;
  return FindResourceFile(name, folder, exts, path) ? path : std::string{};
}

}  // namespace

// This and the methods below only pass the call on to the sound library. TKivgSystem reaches the
// library through them, so the constructor's argument decides which audio object it talks to.
void TKivgAudio::PlayMusic(const std::string& path) {
  TonalisPlayMusic(path.c_str());
}
void TKivgAudio::StopMusic() {
  TonalisStopMusic();
}
void TKivgAudio::FadeInMusic(int32_t milliseconds) {
  TonalisFadeInMusic(milliseconds);
}
void TKivgAudio::FadeOutMusic(int32_t milliseconds) {
  TonalisFadeOutMusic(milliseconds);
}
void TKivgAudio::SetMusicVolume(int32_t volume) {
  TonalisSetMusicVolume(volume);
}
void TKivgAudio::SetMusicSpeed(int32_t percent) {
  TonalisSetMusicSpeed(percent);
}
void TKivgAudio::SetMusicPanpot(int32_t balance) {
  TonalisSetMusicPanpot(balance);
}
void TKivgAudio::PlaySound(const std::string& path, int32_t volume, int32_t tempo,
                           int32_t balance) {
  TonalisPlaySoundEx(path.c_str(), volume, tempo, balance);
}
void TKivgAudio::ReserveSound(const std::string& path) {
  TonalisReserveSound(path.c_str());
}
void TKivgAudio::CancelSound(const std::string& path) {
  TonalisCancelSound(path.c_str());
}
void TKivgAudio::StopSounds() {
  TonalisStopSound();
}
void TKivgAudio::TermWave() {
  TonalisTermWave();
}
void TKivgAudio::InitWave() {
  TonalisInitWave();
}

// The lambdas build the entries of the override arrays, where a plain member pointer cannot name
// one element. Each captures its role by value, because the entry outlives the call that made it.
const TFieldTable<TKivgSystem>& TKivgSystem::Table() {
  using S = TKivgSystem;
  using TEntry = TFieldTable<S>::TEntry;
  // The override arrays: chunk ids by role, one entry each.
  const auto music = [](int32_t role) -> TEntry {
    return FCustom<S>(
        kMusicOverrideChunks[role], kMusicOverrideNames[role],
        [role](S& r, TCatalogVarData& v, bool) { v.SetRecord(r.MusicOverrides[role]); });
  };
  const auto sound = [](int32_t role) -> TEntry {
    return FCustom<S>(
        kFirstSoundOverrideChunk + role, kSoundOverrideNames[role],
        [role](S& r, TCatalogVarData& v, bool) { v.SetRecord(r.SoundOverrides[role]); });
  };
  const auto transition = [](int32_t role) -> TEntry {
    return FCustom<S>(
        kFirstTransitionOverrideChunk + role, kTransitionOverrideNames[role],
        [role](S& r, TCatalogVarData& v, bool) { v.SetFixed(&r.TransitionOverrides[role], 1); });
  };
  // Built once, on the first call, and then shared by all objects. The last argument of a number
  // entry is its default: message position 2, save slot 1 and the four permissions 1, so a fresh
  // game allows everything.
  static const TFieldTable<S> table{
      FFixed(1, "SceneCode", &S::SceneCode),
      FInt(11, "FrameCount", &S::FrameCount, 0),
      FString(21, "SystemGraphicOverride", &S::SystemGraphicOverride),
      FInt(22, "WindowTiledOverride", &S::WindowTiledOverride, 0),
      FInt(23, "FontFlagOverride", &S::FontFlagOverride, 0),
      FInt(31, "SwitchCount", &S::SwitchCount, 0),
      FDynamic<S>(32, "Switches", &S::Switches,
                  [](const S& r) { return CountedBlockSize(r.Switches, r.SwitchCount); }),
      FInt(33, "VariableCount", &S::VariableCount, 0),
      FDynamic<S>(
          34, "Variables", &S::Variables,
          [](const S& r) { return CountedBlockSize(r.Variables, r.VariableCount, kVariableSize); }),
      FInt(41, "MessageTransparent", &S::MessageTransparent, 0),
      FInt(42, "MessagePosition", &S::MessagePosition, 2),
      FByte(43, "MessageAvoidHero", &S::MessageAvoidHero, 1),
      FByte(44, "MessageEventsMove", &S::MessageEventsMove, 0),
      FString(51, "FaceName", &S::FaceName),
      FInt(52, "FaceIndex", &S::FaceIndex, 0),
      FInt(53, "FaceRight", &S::FaceRight, 0),
      FByte(54, "FaceFlipped", &S::FaceFlipped, 0),
      FByte(55, "MessageFromScript", &S::MessageFromScript, 0),
      FByte(61, "MusicFaded", &S::MusicFaded, 0),
      music(mrTitle),
      music(mrBattle),
      music(mrVictory),
      music(mrInn),
      FNested(75, "CurrentMusic", &S::CurrentMusic),
      FNested(76, "VehicleReturnMusic", &S::VehicleReturnMusic),
      FNested(77, "BattleReturnMusic", &S::BattleReturnMusic),
      FNested(78, "MemorizedMusic", &S::MemorizedMusic),
      music(mrBoat),
      music(mrShip),
      music(mrAirship),
      music(mrGameOver),
      sound(srCursor),
      sound(srDecision),
      sound(srCancel),
      sound(srBuzzer),
      sound(srBattleStart),
      sound(srEscape),
      sound(srEnemyAttack),
      sound(srEnemyDamage),
      sound(srActorDamage),
      sound(srEvasion),
      sound(srEnemyDefeat),
      sound(srItemUse),
      transition(trTeleportErase),
      transition(trTeleportShow),
      transition(trBattleStartErase),
      transition(trBattleStartShow),
      transition(trBattleEndErase),
      transition(trBattleEndShow),
      FByte(121, "TeleportAllowed", &S::TeleportAllowed, 1),
      FByte(122, "EscapeAllowed", &S::EscapeAllowed, 1),
      FByte(123, "SaveAllowed", &S::SaveAllowed, 1),
      FByte(124, "MenuAllowed", &S::MenuAllowed, 1),
      FString(125, "BattleBackdropName", &S::BattleBackdropName),
      FInt(131, "TimesSaved", &S::TimesSaved, 0),
      FInt(132, "LastSaveSlot", &S::LastSaveSlot, 1),
      FByte(140, "GaugeWaitMode", &S::GaugeWaitMode, 0),
  };
  return table;
}

// Without an audio object the shared default is used.
TKivgSystem::TKivgSystem(TKivgAudio* audio) : Audio(audio ? audio : &DefaultAudio()) {
  // Comes before Clear, which already loads a face into this sheet.
  PrepareFaceSheet(FaceSheet);
  Clear();
  // A further object, made while one is registered, does not take its place.
  if (!GameSystem) GameSystem = this;
}

TKivgSystem::~TKivgSystem() {
  // The check keeps a second object's end from unhooking the one in use.
  if (GameSystem == this) GameSystem = nullptr;
}

void TKivgSystem::Clear() {
  TRecord::Clear();
  // An override counts as absent when its file name is empty, so the name is emptied after the
  // record's own Clear, whatever default that leaves in it.
  for (TKivMusic& music : MusicOverrides) {
    music.Clear();
    music.FileName.clear();
  }
  for (TKivSound& sound : SoundOverrides) {
    sound.Clear();
    sound.FileName.clear();
  }
  // Transitions are bare numbers with no name to leave empty, so a reserved value marks the
  // missing override.
  TransitionOverrides.fill(kNoTransitionOverride);
  // Has no entry in the field table, so it is reset by hand.
  BattleBackdropTerrain = 0;
  // The steps from here on read the fields reset above, so they must come last: the sounds
  // reserved are the database's, since the overrides are gone.
  LoadGraphics();
  ReserveMenuSounds();
  LoadFace();
}

void TKivgSystem::LoadFromStream(TStream& stream) {
  try {
    TRecord::LoadFromStream(stream);
  } catch (...) {
    // A load that fails halfway must still leave arrays that agree with their counts.
    NormalizeArrays();
    // The caller still learns of the failure; graphics and face are not reloaded in that case.
    throw;
  }
  NormalizeArrays();
  // The stream brings only names and flags; the pictures are loaded from them here.
  LoadGraphics();
  LoadFace();
}

void TKivgSystem::NormalizeArrays() {
  // A count may disagree with its block only in a damaged file; the smaller of the two
  // holds, so that every entry the count promises is really there.
  const auto settle = [](std::vector<uint8_t>& block, int32_t& count, int32_t entrySize,
                         int32_t limit) {
    // Whole entries only: a block of 22 bytes with a count of 10 holds 5 variables, so the count
    // becomes 5 and the block is cut to 20 bytes.
    const int64_t held = static_cast<int64_t>(block.size()) / entrySize;
    // The lower bound turns a negative count into 0, and the upper one keeps a file from exceeding
    // the ids that the setters accept.
    count = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(count, held), 0, limit));
    block.resize(static_cast<size_t>(count) * static_cast<size_t>(entrySize));
  };
  settle(Switches, SwitchCount, 1, kMaxSwitchId);
  settle(Variables, VariableCount, kVariableSize, kMaxVariableId);
}

// An id outside the stored switches reads as 0, so the block need only reach as far as the highest
// switch ever set.
uint8_t TKivgSystem::GetSwitch(int32_t id) const {
  return CountedByteAt(Switches, SwitchCount, id, 0);
}

void TKivgSystem::SetSwitch(int32_t id, uint8_t value) {
  if (id < 1 || id > kMaxSwitchId) return;
  // Grows on demand: setting switch 50 with 20 stored adds 30 entries, and the new ones in between
  // are off. Even setting a switch to 0 extends the block.
  if (id > SwitchCount) ResizeCounted(Switches, SwitchCount, id, 0);
  Switches[static_cast<size_t>(id - 1)] = value;
}

int32_t TKivgSystem::GetVariable(int32_t id) const {
  // Variables that were not stored yet read as 0, and reading does not extend the block.
  if (id < 1 || id > VariableCount) return 0;
  return BlockAt<int32_t>(Variables, id - 1, 0);
}

void TKivgSystem::SetVariable(int32_t id, int32_t value) {
  if (id < 1 || id > kMaxVariableId) return;
  if (id > VariableCount) {
    // Block and count change together, since the getter trusts the count. New bytes are 0, so the
    // variables between the old end and id read as 0.
    Variables.resize(static_cast<size_t>(id) * kVariableSize, 0);
    VariableCount = id;
  }
  BlockPut<int32_t>(Variables, id - 1, value);
}

void TKivgSystem::PlayMusic(const TKivMusic& music, bool force) {
  // The same file already playing is not restarted; only its volume, speed and balance change
  // below. A fade or a stop sets MusicFaded, so the same name then starts again, and force
  // restarts it in any case.
  const bool playing = !force && MusicFaded == 0 && CurrentMusic.FileName == music.FileName;
  if (!playing) {
    const std::string path = MusicPath(music.FileName);
    if (path.empty()) {
      // Nothing to play: the music stops, as a failed start would leave it.
      Audio->StopMusic();
    } else {
      Audio->PlayMusic(path);
      // The fade-in belongs to a new start, so music that simply goes on does not fade in again.
      Audio->FadeInMusic(music.FadeIn);
    }
  }
  Audio->SetMusicVolume(music.Volume);
  Audio->SetMusicSpeed(music.Tempo);
  Audio->SetMusicPanpot(music.Balance);
  // Recorded even when no file was found, so asking again for the same name counts as already
  // playing.
  CurrentMusic = music;
  MusicFaded = 0;
  if (MainDraw) MainDraw->ResetTiming();
}

void TKivgSystem::FadeOutMusic(int32_t milliseconds) {
  // A second fade, or a fade after StopMusic, is ignored until PlayMusic resets the flag.
  if (MusicFaded != 0) return;
  Audio->FadeOutMusic(milliseconds);
  MusicFaded = 1;
}

void TKivgSystem::StopMusic() {
  Audio->StopMusic();
  // Uses the fade's flag, so that PlayMusic does not take the stopped music for one still running.
  MusicFaded = 1;
}

std::string TKivgSystem::MusicPath(const std::string& name) const {
  return AudioPath(name, kMusicFolder, MusicExts);
}

void TKivgSystem::PlaySound(const TKivSound& sound) {
  const std::string path = SoundPath(sound.FileName);
  // A sound that is off or has no file is skipped silently; sounds already playing go on.
  if (!path.empty()) Audio->PlaySound(path, sound.Volume, sound.Tempo, sound.Balance);
}

std::string TKivgSystem::SoundPath(const std::string& name) const {
  return AudioPath(name, kSoundFolder, SoundExts);
}

// Covers the roles below kMenuSounds, which SetSound uses as the same boundary; those roles must
// therefore stay first in the enum.
void TKivgSystem::ReserveMenuSounds() {
  for (int32_t role = 0; role < kMenuSounds; ++role)
    ReserveSound(static_cast<TKivgSoundRole>(role));
}

void TKivgSystem::ReserveSound(TKivgSoundRole role) {
  const std::string path = SoundPath(GetSound(role).FileName);
  if (!path.empty()) Audio->ReserveSound(path);
}

void TKivgSystem::CancelSound(TKivgSoundRole role) {
  const std::string path = SoundPath(GetSound(role).FileName);
  if (!path.empty()) Audio->CancelSound(path);
}

// Returns a reference into the overrides or the database, not a copy, so a later SetMusic for this
// role can change what the caller holds.
const TKivMusic& TKivgSystem::GetMusic(TKivgMusicRole role) const {
  const TKivMusic& override = MusicOverrides[role];
  return override.FileName.empty() ? *DbSystem->Musics()[role] : override;
}

void TKivgSystem::SetMusic(TKivgMusicRole role, const TKivMusic& music) {
  TKivMusic& override = MusicOverrides[role];
  // Emptying the name is enough to drop the override; the other fields may keep old values,
  // because GetMusic looks at the name first.
  if (music.SameAs(*DbSystem->Musics()[role])) {
    override.FileName.clear();
  } else {
    override = music;
  }
}

const TKivSound& TKivgSystem::GetSound(TKivgSoundRole role) const {
  const TKivSound& override = SoundOverrides[role];
  return override.FileName.empty() ? *DbSystem->Sounds()[role] : override;
}

void TKivgSystem::SetSound(TKivgSoundRole role, const TKivSound& sound) {
  const bool menuSound = role < kMenuSounds;
  // Must come before the override changes, since CancelSound finds the file through the role's
  // current sound. After the change it would cancel the new file and leave the old one reserved.
  if (menuSound) CancelSound(role);
  TKivSound& override = SoundOverrides[role];
  if (sound.SameAs(*DbSystem->Sounds()[role])) {
    override.FileName.clear();
  } else {
    override = sound;
  }
  // Reserves through the role again, so it now finds the new sound or, if the override was
  // dropped, the database's.
  if (menuSound) ReserveSound(role);
}

uint8_t TKivgSystem::GetTransition(TKivgTransitionRole role) const {
  const uint8_t override = TransitionOverrides[role];
  return override == kNoTransitionOverride ? DbSystem->*kDbTransitions[role] : override;
}

void TKivgSystem::SetTransition(TKivgTransitionRole role, uint8_t type) {
  // A type equal to the database's is stored as no override, so the role goes on following the
  // database.
  TransitionOverrides[role] =
      type == DbSystem->*kDbTransitions[role] ? kNoTransitionOverride : type;
}

std::string TKivgSystem::GetSystemGraphicName() const {
  return SystemGraphicOverride.empty() ? DbSystem->SystemGraphic : SystemGraphicOverride;
}

// Has no override, unlike the first system graphic, so it stays the database's.
std::string TKivgSystem::GetSystem2GraphicName() const {
  return DbSystem->System2Graphic;
}

// The graphic's name decides for the tiling and the font as well: the three are overridden
// together or not at all. A stored 0 is thus a real value while a name is set.
int32_t TKivgSystem::GetWindowTiled() const {
  return SystemGraphicOverride.empty() ? DbSystem->WindowTiled : WindowTiledOverride;
}

int32_t TKivgSystem::GetFontFlag() const {
  return SystemGraphicOverride.empty() ? DbSystem->FontFlag : FontFlagOverride;
}

void TKivgSystem::SetSystemGraphic(const std::string& name, int32_t tiled, int32_t font) {
  // One difference is enough to store all three. If only the font differs, the database's own
  // graphic name is stored too, and that name marks the override as set.
  if (name != DbSystem->SystemGraphic || tiled != DbSystem->WindowTiled ||
      font != DbSystem->FontFlag) {
    SystemGraphicOverride = name;
    WindowTiledOverride = tiled;
    FontFlagOverride = font;
  } else {
    SystemGraphicOverride.clear();
    WindowTiledOverride = 0;
    FontFlagOverride = 0;
  }
  // The new look takes effect at once, also when the override was just dropped.
  LoadGraphics();
}

void TKivgSystem::LoadGraphics() {
  // With the frame switched off in the database an empty name is passed on in place of its
  // graphic.
  const std::string frame = DbSystem->ShowFrame != 0 ? DbSystem->FrameGraphic : std::string{};
  Graphic.LoadGraphics(GetSystemGraphicName(), GetSystem2GraphicName(), frame);
  Graphic.BackgroundMode = GetWindowTiled();
  Graphic.SetFont(GetFontFlag() != 0);
}

void TKivgSystem::LoadFace() {
  LoadFaceSheet(FaceSheet, FaceName, FaceIndex);
  // Mirrors the freshly loaded sheet, so a repeated call does not flip the face back. Without a
  // name there is no face to mirror.
  if (!FaceName.empty() && FaceFlipped != 0) FaceSheet.MirrorHorizontal();
}

}  // namespace tessel
