// The system state: switches and variables, music and sounds as the audio calls see them,
// overrides of the database, the system graphic and the message face, and its record.
#include "state/system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "database/database.h"
#include "platform/exception.h"
#include "state/face_sheet.h"
#include "tests/state/record_fixture.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadBytes;
using test::SavedBytes;
using test::ToHex;

// Writes each audio call as one line, files by their name alone.
class TAudioLog : public TKivgAudio {
 public:
  // The path received is that of the file found for a song, so the log shows "Field.mid" where a
  // test asks for "Field". Calls are kept in order, and the tests compare that order too.
  void PlayMusic(const std::string& path) override { Add("play " + Name(path)); }
  void StopMusic() override { Add("stop"); }
  void FadeInMusic(int32_t ms) override { Add("fade in " + std::to_string(ms)); }
  void FadeOutMusic(int32_t ms) override { Add("fade out " + std::to_string(ms)); }
  void SetMusicVolume(int32_t v) override { Add("volume " + std::to_string(v)); }
  void SetMusicSpeed(int32_t v) override { Add("tempo " + std::to_string(v)); }
  void SetMusicPanpot(int32_t v) override { Add("balance " + std::to_string(v)); }
  void PlaySound(const std::string& path, int32_t volume, int32_t tempo, int32_t balance) override {
    Add("sound " + Name(path) + " " + std::to_string(volume) + " " + std::to_string(tempo) + " " +
        std::to_string(balance));
  }
  void ReserveSound(const std::string& path) override { Add("reserve " + Name(path)); }
  void CancelSound(const std::string& path) override { Add("cancel " + Name(path)); }

  // The calls since the last Take.
  std::vector<std::string> Take() { return std::exchange(calls_, {}); }

 private:
  static std::string Name(const std::string& path) {
    return std::filesystem::path(path).filename();
  }
  void Add(std::string call) { calls_.push_back(std::move(call)); }
  std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

TKivMusic Music(const std::string& name, int32_t fadeIn = 0, int32_t volume = 100,
                int32_t tempo = 100, int32_t balance = 50) {
  TKivMusic music;
  music.FileName = name;
  music.FadeIn = fadeIn;
  music.Volume = volume;
  music.Tempo = tempo;
  music.Balance = balance;
  return music;
}

// Tempo and balance stay as TKivSound initialises them; the log line expected for Click shows them
// as 100 and 50.
TKivSound Sound(const std::string& name, int32_t volume = 100) {
  TKivSound sound;
  sound.FileName = name;
  sound.Volume = volume;
  return sound;
}

class SystemState : public test::MinimalGameTest {
 protected:
  SystemState() {
    AddResource("Music", "Field.mid");
    AddResource("Music", "Battle.mid");
    AddResource("Sound", "Click.wav");
    AddResource("Sound", "Beep.wav");
  }
  // A member of the fixture, so it outlives the TKivgSystem objects local to a test body, which
  // are given its address.
  TAudioLog audio_;
};

TEST_F(SystemState, ClearedStateSavesOnlyTheAlwaysWrittenChunks) {
  TKivgSystem system(&audio_);
  // A chunk is an id, a length and that many bytes: 01 01 00 is chunk 01, one byte long, holding
  // 0, while 20 00 and 22 00 are blocks of length 0. The count chunks 1F and 21 do not appear
  // beside them, so zero counts are left out.
  const std::vector<uint8_t> bytes = SavedBytes(system);
  EXPECT_EQ(bytes.size(), 166u) << ToHex(bytes);
  // Scene code, then the empty switch and variable blocks.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7), Hex("01 01 00 20 00 22 00"));

  TKivgSystem loaded(&audio_);
  LoadBytes(loaded, bytes);
  // A chunk that is left out has to load as the very value that led to its omission; otherwise the
  // second save would differ from the first.
  EXPECT_EQ(SavedBytes(loaded), bytes);
  EXPECT_EQ(loaded.MessagePosition, 2);
  EXPECT_EQ(loaded.LastSaveSlot, 1);
  EXPECT_EQ(loaded.TransitionOverrides[trBattleEndShow], kNoTransitionOverride);
  // There are two kinds of nothing here: music that is off carries the name kSoundOff, while an
  // empty name in an override means that the database's entry applies.
  EXPECT_EQ(loaded.CurrentMusic.FileName, kSoundOff);
  EXPECT_TRUE(loaded.MusicOverrides[mrTitle].FileName.empty());
}

TEST_F(SystemState, SwitchesAndVariablesGrowOnWriteAndReadZeroOutside) {
  TKivgSystem system(&audio_);
  EXPECT_EQ(system.GetSwitch(0), 0);
  EXPECT_EQ(system.GetSwitch(1), 0);
  system.SetSwitch(500, 1);
  // Ids start at 1 and the array grows just far enough for the id written: 500 gives 500 entries,
  // the new ones below it at 0. Reading 501 afterwards returns 0 and must not grow it.
  EXPECT_EQ(system.SwitchCount, 500);
  EXPECT_EQ(system.Switches.size(), 500u);
  for (int32_t id = 1; id < 500; ++id) ASSERT_EQ(system.GetSwitch(id), 0) << id;
  EXPECT_EQ(system.GetSwitch(500), 1);
  EXPECT_EQ(system.GetSwitch(501), 0);

  // Ids below 1 and above the limit neither read nor write.
  for (const int32_t id : {0, -1, INT32_MIN, kMaxSwitchId + 1, INT32_MAX}) {
    // INT32_MIN is among the ids because an index of id - 1 worked out before the range check
    // would overflow.
    system.SetSwitch(id, 1);
    system.SetVariable(id, 7);
    EXPECT_EQ(system.GetSwitch(id), 0) << id;
    EXPECT_EQ(system.GetVariable(id), 0) << id;
  }
  EXPECT_EQ(system.SwitchCount, 500);
  EXPECT_EQ(system.VariableCount, 0);
  system.SetSwitch(kMaxSwitchId, 1);
  EXPECT_EQ(system.SwitchCount, kMaxSwitchId);

  system.SetVariable(3, -123456789);
  EXPECT_EQ(system.VariableCount, 3);
  // Variables holds raw bytes, four to a variable, so 3 variables take 12. Writing id 3 first also
  // creates 1 and 2, which read as 0.
  EXPECT_EQ(system.Variables.size(), 12u);
  EXPECT_EQ(system.GetVariable(3), -123456789);
  EXPECT_EQ(system.GetVariable(2), 0);
  // The arrays never shrink; Clear empties them.
  system.SetSwitch(2, 1);
  EXPECT_EQ(system.SwitchCount, kMaxSwitchId);
  system.Clear();
  EXPECT_EQ(system.SwitchCount, 0);
  EXPECT_TRUE(system.Variables.empty());
}

TEST_F(SystemState, SwitchesVariablesAndCountersSurviveTheRecord) {
  TKivgSystem system(&audio_);
  system.SetSwitch(3, 1);
  system.SetVariable(2, -5);
  system.CountFrame();
  system.CountSave(7);
  TKivgSystem loaded(&audio_);
  LoadBytes(loaded, SavedBytes(system));
  EXPECT_EQ(loaded.GetSwitch(3), 1);
  EXPECT_EQ(loaded.GetVariable(2), -5);
  EXPECT_EQ(loaded.SwitchCount, 3);
  EXPECT_EQ(loaded.VariableCount, 2);
  EXPECT_EQ(loaded.FrameCount, 1);
  EXPECT_EQ(loaded.TimesSaved, 1);
  EXPECT_EQ(loaded.LastSaveSlot, 7);

  // Counters from a damaged save stay where they are rather than overflow.
  loaded.FrameCount = INT32_MAX;
  loaded.TimesSaved = INT32_MAX;
  // Both counters stop at INT32_MAX; adding 1 there would be signed overflow, which is undefined
  // in C++.
  loaded.CountFrame();
  loaded.CountSave(2);
  EXPECT_EQ(loaded.FrameCount, INT32_MAX);
  EXPECT_EQ(loaded.TimesSaved, INT32_MAX);
}

TEST_F(SystemState, LoadedCountThatDisagreesWithItsBlockUsesTheSmaller) {
  struct Case {
    const char* bytes;
    int32_t switches;
    int32_t variables;
  };
  const Case cases[] = {
      // Count 10 over a block of 3 switches; count 1 over 7 variable bytes.
      {"1F 01 0A 20 03 00 01 01 21 01 01 22 07 05 00 00 00 09 00 00 00", 3, 1},
      // Count 1 over a block of 3 switches; count 3 over 4 bytes (one variable).
      {"1F 01 01 20 03 00 01 01 21 01 03 22 04 05 00 00 00 00", 1, 1},
      // Negative counts.
      {"1F 05 8F FF FF FF 7F 20 01 01 21 05 8F FF FF FF 7F 00", 0, 0},
  };
  for (const Case& c : cases) {
    TKivgSystem system(&audio_);
    // In the first case a count of 10 meets 3 switches, so 3 remain; for the variables, 7 / 4
    // gives one whole value, which agrees with the count of 1, and the three spare bytes are
    // dropped. In the last case a negative count leaves nothing, although the switch block holds a
    // byte.
    LoadBytes(system, Hex(c.bytes));
    EXPECT_EQ(system.SwitchCount, c.switches) << c.bytes;
    EXPECT_EQ(system.Switches.size(), static_cast<size_t>(c.switches)) << c.bytes;
    EXPECT_EQ(system.VariableCount, c.variables) << c.bytes;
    EXPECT_EQ(system.Variables.size(), static_cast<size_t>(c.variables) * 4) << c.bytes;
    if (c.variables > 0) {
      EXPECT_EQ(system.GetVariable(1), 5);
    }
    // Id 4 lies past the resulting count in each case. In the first one the stored count of 10
    // would have let it through, to read beyond a block of 3.
    EXPECT_EQ(system.GetSwitch(4), 0);
    // Saving writes what the counts say.
    TKivgSystem again(&audio_);
    LoadBytes(again, SavedBytes(system));
    EXPECT_EQ(again.SwitchCount, c.switches);
  }
}

TEST_F(SystemState, PlayMusicRestartsOnlyANewStoppedFadedOrForcedSong) {
  TKivgSystem system(&audio_);
  audio_.Take();
  const Calls settings = {"volume 80", "tempo 110", "balance 40"};
  // A restart is five calls in a fixed order, and the fade-in is sent even when it is 0. Without a
  // restart only the last three go out.
  const auto restart = [&](const std::string& file, int32_t fadeIn) {
    Calls calls = {"play " + file, "fade in " + std::to_string(fadeIn)};
    calls.insert(calls.end(), settings.begin(), settings.end());
    return calls;
  };

  system.PlayMusic(Music("Field", 500, 80, 110, 40), false);
  EXPECT_EQ(audio_.Take(), restart("Field.mid", 500));
  EXPECT_EQ(system.CurrentMusic.FadeIn, 500);
  // The same name again only changes volume, tempo and balance.
  system.PlayMusic(Music("Field", 500, 80, 110, 40), false);
  EXPECT_EQ(audio_.Take(), settings);
  system.PlayMusic(Music("Field", 0, 30, 100, 50), false);
  EXPECT_EQ(audio_.Take(), (Calls{"volume 30", "tempo 100", "balance 50"}));
  // Names compare exactly, though the file lookup ignores case.
  system.PlayMusic(Music("FIELD", 0, 80, 110, 40), false);
  EXPECT_EQ(audio_.Take(), restart("Field.mid", 0));

  system.PlayMusic(Music("Field", 0, 80, 110, 40), true);
  EXPECT_EQ(audio_.Take(), restart("Field.mid", 0));

  system.StopMusic();
  EXPECT_EQ(audio_.Take(), (Calls{"stop"}));
  // While MusicFaded is set, even the same name starts the song afresh; the restart puts the flag
  // back to 0.
  EXPECT_EQ(system.MusicFaded, 1);
  system.PlayMusic(Music("Field", 0, 80, 110, 40), false);
  EXPECT_EQ(audio_.Take(), restart("Field.mid", 0));
  EXPECT_EQ(system.MusicFaded, 0);

  system.FadeOutMusic(1000);
  system.FadeOutMusic(2000);  // already fading: nothing
  EXPECT_EQ(audio_.Take(), (Calls{"fade out 1000"}));
  system.PlayMusic(Music("Field", 0, 80, 110, 40), false);
  EXPECT_EQ(audio_.Take(), restart("Field.mid", 0));
}

TEST_F(SystemState, MusicThatIsOffOrMissingStopsTheMusic) {
  TKivgSystem system(&audio_);
  system.PlayMusic(Music("Battle"), false);
  audio_.Take();
  for (const char* name : {kSoundOff, "Missing", "../Music/Field", ""}) {
    system.PlayMusic(Music(name), true);
    EXPECT_EQ(audio_.Take(), (Calls{"stop", "volume 100", "tempo 100", "balance 50"})) << name;
    // The requested name is recorded even when no file answers to it, so CurrentMusic tells what
    // was asked for, not what can be heard.
    EXPECT_EQ(system.CurrentMusic.FileName, name);
  }
  EXPECT_EQ(system.MusicPath("Missing"), "");
  EXPECT_EQ(std::filesystem::path(system.MusicPath("battle")).filename(), "Battle.mid");
}

TEST_F(SystemState, SoundsPlayOnlyWhenTheirFileIsFound) {
  TKivgSystem system(&audio_);
  audio_.Take();
  system.PlaySound(Sound("Click", 70));
  system.PlaySound(Sound(kSoundOff));
  system.PlaySound(Sound("Missing"));
  // One line for three calls: a sound that is off and one without a file never reach the audio
  // object, unlike music, which answers both with a stop.
  EXPECT_EQ(audio_.Take(), (Calls{"sound Click.wav 70 100 50"}));
}

TEST_F(SystemState, MenuSoundChangesMoveTheirReservation) {
  // Set before the system is built, since its constructor reserves the menu sounds as the database
  // has them at that moment.
  DbSystem->CursorSound = Sound("Click");
  DbSystem->CancelSound = Sound("Beep");
  TKivgSystem system(&audio_);
  // Clear reserves the menu sounds in effect: cursor, decision (off), cancel, buzzer (off).
  EXPECT_EQ(audio_.Take(), (Calls{"reserve Click.wav", "reserve Beep.wav"}));

  system.SetCursorSound(Sound("Beep", 60));
  // The old file is cancelled before the new one is reserved. Beep is already reserved as the
  // cancel sound and is reserved again all the same: the change does not look at the other menu
  // sounds.
  EXPECT_EQ(audio_.Take(), (Calls{"cancel Click.wav", "reserve Beep.wav"}));
  EXPECT_EQ(system.GetCursorSound().Volume, 60);
  // The database's own sound drops the override.
  system.SetCursorSound(Sound("Click"));
  EXPECT_EQ(audio_.Take(), (Calls{"cancel Beep.wav", "reserve Click.wav"}));
  // Click at its default volume equals the database's entry, so no override is kept, although the
  // reservation still moves back.
  EXPECT_TRUE(system.SoundOverrides[srCursor].FileName.empty());
  // A sound that plays nothing is neither cancelled nor reserved.
  system.SetDecisionSound(Sound("Click"));
  EXPECT_EQ(audio_.Take(), (Calls{"reserve Click.wav"}));
  // Other sounds are not reserved.
  system.SetEscapeSound(Sound("Click"));
  EXPECT_TRUE(audio_.Take().empty());
  EXPECT_EQ(system.GetEscapeSound().FileName, "Click");

  // A load starts with Clear, which reserves the database's sounds, not the file's.
  TKivgSystem loaded(&audio_);
  audio_.Take();
  LoadBytes(loaded, SavedBytes(system));
  EXPECT_EQ(audio_.Take(), (Calls{"reserve Click.wav", "reserve Beep.wav"}));
  EXPECT_EQ(loaded.GetDecisionSound().FileName, "Click");
}

TEST_F(SystemState, OverrideEqualToTheDatabaseIsDropped) {
  DbSystem->BattleMusic = Music("Battle", 0, 90);
  DbSystem->TeleportEraseTransition = 3;
  TKivgSystem system(&audio_);

  system.SetBattleMusic(Music("Field"));
  EXPECT_EQ(system.GetBattleMusic().FileName, "Field");
  // Equal in all five fields: the override goes, and later database values show through.
  system.SetBattleMusic(Music("Battle", 0, 90));
  EXPECT_TRUE(system.MusicOverrides[mrBattle].FileName.empty());
  DbSystem->BattleMusic.Volume = 20;
  // The database's volume went from 90 to 20 after the override was dropped. The getter reads the
  // database when called and keeps no copy, so it returns 20.
  EXPECT_EQ(system.GetBattleMusic().Volume, 20);
  // One field apart keeps the override.
  system.SetBattleMusic(Music("Battle", 0, 21));
  EXPECT_EQ(system.MusicOverrides[mrBattle].Volume, 21);

  EXPECT_EQ(system.GetTitleMusic().FileName, DbSystem->TitleMusic.FileName);
  system.SetGameOverMusic(Music("Field"));
  EXPECT_EQ(system.GetGameOverMusic().FileName, "Field");
  EXPECT_EQ(system.GetInnMusic().FileName, DbSystem->InnMusic.FileName);

  system.SetTeleportEraseTransition(3);
  // 3 is the database's own value, so the marker for no override is stored; 7 differs and is kept.
  EXPECT_EQ(system.TransitionOverrides[trTeleportErase], kNoTransitionOverride);
  system.SetTeleportEraseTransition(7);
  EXPECT_EQ(system.GetTeleportEraseTransition(), 7);
  system.SetBattleEndShowTransition(5);

  // After a round trip, 255 still means the database's transition.
  TKivgSystem loaded(&audio_);
  LoadBytes(loaded, SavedBytes(system));
  EXPECT_EQ(loaded.GetTeleportEraseTransition(), 7);
  EXPECT_EQ(loaded.GetBattleEndShowTransition(), 5);
  // Changed only after the load: this transition was never overridden, so the loaded system must
  // still follow the database.
  DbSystem->TeleportShowTransition = 9;
  EXPECT_EQ(loaded.GetTeleportShowTransition(), 9);
  EXPECT_EQ(loaded.GetBattleMusic().Volume, 21);
}

TEST_F(SystemState, SystemGraphicOverridesAreAllOrNothing) {
  TKivgSystem system(&audio_);
  EXPECT_EQ(system.GetSystemGraphicName(), DbSystem->SystemGraphic);
  EXPECT_EQ(system.GetSystem2GraphicName(), DbSystem->System2Graphic);

  // A different tiling alone stores all three overrides and reloads the graphic.
  system.SetSystemGraphic(DbSystem->SystemGraphic, 1, DbSystem->FontFlag);
  // The name is stored though it equals the database's, because name, tiling and font are kept as
  // a set: one that differs, here the tiling, keeps all three.
  EXPECT_EQ(system.SystemGraphicOverride, DbSystem->SystemGraphic);
  EXPECT_EQ(system.GetWindowTiled(), 1);
  EXPECT_EQ(system.Graphic.BackgroundMode, 1);

  system.SetSystemGraphic(DbSystem->SystemGraphic, DbSystem->WindowTiled, DbSystem->FontFlag);
  EXPECT_TRUE(system.SystemGraphicOverride.empty());
  // Giving back all three database values drops the whole set. This field returns to 0, while the
  // tiling in effect comes from the database and is passed on to Graphic.
  EXPECT_EQ(system.WindowTiledOverride, 0);
  EXPECT_EQ(system.Graphic.BackgroundMode, DbSystem->WindowTiled);

  // A system graphic that is not there raises, as every picture load does.
  EXPECT_THROW(system.SetSystemGraphic("Missing", 0, 0), EFOpenError);
}

TEST_F(SystemState, FaceIsTheCellOfItsIndexMirroredOnRequest) {
  TKivgSystem system(&audio_);
  std::string path;
  // The same face set is loaded separately, so the expected pixels come from the file and not from
  // the method under test.
  ASSERT_TRUE(FindResourceFile(DbPlayer->Get(1).FaceName, "FaceSet", ImageExts, path));
  TVellumSheet set;
  set.AutoSize = true;
  set.LoadFromFile(path, true);

  system.FaceName = DbPlayer->Get(1).FaceName;
  // Faces lie four to a row: 6 % 4 = 2 and 6 / 4 = 1, and at 48 pixels a face the cell starts at x
  // 96, y 48.
  system.FaceIndex = 6;  // column 2, row 1
  system.LoadFace();
  ASSERT_EQ(system.FaceSheet.Width(), kFaceSize);
  EXPECT_TRUE(system.FaceSheet.Transparent);
  int32_t differences = 0;
  for (int32_t y = 0; y < kFaceSize; ++y)
    for (int32_t x = 0; x < kFaceSize; ++x)
      differences += system.FaceSheet.ScanLine(y)[x] != set.ScanLine(48 + y)[96 + x];
  EXPECT_EQ(differences, 0);

  system.FaceFlipped = 1;
  // The flag acts when the face is loaded, so it needs a new LoadFace. The cell's column 0 is then
  // expected in column 47 of the sheet.
  system.LoadFace();
  for (int32_t y = 0; y < kFaceSize; ++y)
    for (int32_t x = 0; x < kFaceSize; ++x)
      differences +=
          system.FaceSheet.ScanLine(y)[kFaceSize - 1 - x] != set.ScanLine(48 + y)[96 + x];
  EXPECT_EQ(differences, 0);

  EXPECT_FALSE(system.FaceVisible());
  system.MessageFromScript = 1;
  EXPECT_TRUE(system.FaceVisible());

  // An index off the set leaves the sheet clear; one from a hostile save cannot overflow.
  for (const int32_t index : {-1, 16, INT32_MAX, INT32_MIN}) {
    system.FaceIndex = index;
    system.LoadFace();
    // Valid indices run from 0 to 15, so 16 is the first past the end. The first pass starts from
    // a sheet that still holds a face, which the reload must wipe.
    EXPECT_TRUE(system.FaceSheet.IsRectClear(system.FaceSheet.GetBounds())) << index;
  }
  system.FaceName = "Missing";
  // FaceIndex is still INT32_MIN from the loop, so a missing file raises even when the index could
  // show no face. An empty name, tried next, raises nothing and gives a clear sheet.
  EXPECT_THROW(system.LoadFace(), EFOpenError);
  system.FaceName.clear();
  system.LoadFace();
  EXPECT_TRUE(system.FaceSheet.IsRectClear(system.FaceSheet.GetBounds()));
}

}  // namespace
}  // namespace tessel
