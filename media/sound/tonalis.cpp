/*
 * Wraps the one audio front end, MainAudio, in plain functions that report failure by their return
 * value. TonalisCreate has to succeed first; until then, and again after TonalisRelease, the other
 * calls return false or 0. Most calls go through OnMainAudio, which turns an exception into
 * TonalisFalse, so a false result does not tell a missing front end from a refusal or an error.
 */
#include "media/sound/tonalis.h"

#include <string>

#include "media/sound/audio_tonalis.h"

namespace tessel {

namespace {

int32_t Bool(bool value) {
  return value ? TonalisTrue : TonalisFalse;
}

// A null name becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string Name(const char* fileName) {
  return fileName ? std::string(fileName) : std::string();
}

// Runs `f` on the front end; false without one, and false for anything that escapes.
template <typename F>
int32_t OnMainAudio(F f) noexcept {
  if (!MainAudio) return TonalisFalse;
  try {
    return Bool(f(*MainAudio));
  } catch (...) {
    return TonalisFalse;
  }
}

}  // namespace

// A second call fails and keeps the existing front end. If the constructor throws, MainAudio stays
// empty, so the call can be tried again.
int32_t TonalisCreate() {
  if (MainAudio) return TonalisFalse;
  try {
    MainAudio = std::make_unique<TAudioTonalis>();
    return TonalisTrue;
  } catch (...) {
    return TonalisFalse;
  }
}

int32_t TonalisRelease() {
  if (!MainAudio) return TonalisFalse;
  MainAudio.reset();
  return TonalisTrue;
}

int32_t TonalisInitMidi() {
  return OnMainAudio([](TAudioTonalis& a) { return a.InitMidi(); });
}
int32_t TonalisInitWave() {
  return OnMainAudio([](TAudioTonalis& a) { return a.InitWave(); });
}
int32_t TonalisTermWave() {
  return OnMainAudio([](TAudioTonalis& a) { return a.TermWave(); });
}
int32_t TonalisPlayMusic(const char* fileName) {
  // The name is copied inside the lambda, within the try block of OnMainAudio, so running out of
  // memory here gives false as well.
  return OnMainAudio([&](TAudioTonalis& a) { return a.PlayMusic(Name(fileName)); });
}
int32_t TonalisStopMusic() {
  return OnMainAudio([](TAudioTonalis& a) { return a.StopMusic(); });
}
int32_t TonalisFadeInMusic(int32_t milliseconds) {
  return OnMainAudio([&](TAudioTonalis& a) { return a.FadeInMusic(milliseconds); });
}
int32_t TonalisFadeOutMusic(int32_t milliseconds) {
  return OnMainAudio([&](TAudioTonalis& a) { return a.FadeOutMusic(milliseconds); });
}
int32_t TonalisSetMusicVolume(int32_t volume) {
  return OnMainAudio([&](TAudioTonalis& a) { return a.SetMusicVolume(volume); });
}
int32_t TonalisSetMusicSpeed(int32_t percent) {
  return OnMainAudio([&](TAudioTonalis& a) { return a.SetMusicSpeed(percent); });
}
int32_t TonalisSetMusicPanpot(int32_t balance) {
  return OnMainAudio([&](TAudioTonalis& a) { return a.SetMusicPanpot(balance); });
}
// False means not playing, but also no front end or an error.
int32_t TonalisGetMusicPlaying() {
  return OnMainAudio([](TAudioTonalis& a) { return a.GetMusicPlaying(); });
}
int32_t TonalisGetMusicLooping() {
  return OnMainAudio([](TAudioTonalis& a) { return a.GetMusicLooping(); });
}
int32_t TonalisPlaySoundEx(const char* fileName, int32_t volume, int32_t tempo, int32_t balance) {
  return OnMainAudio(
      [&](TAudioTonalis& a) { return a.PlaySoundEx(Name(fileName), volume, tempo, balance); });
}
int32_t TonalisStopSound() {
  return OnMainAudio([](TAudioTonalis& a) { return a.StopSound(); });
}
int32_t TonalisReserveSound(const char* fileName) {
  return OnMainAudio([&](TAudioTonalis& a) { return a.ReserveSound(Name(fileName)); });
}
int32_t TonalisCancelSound(const char* fileName) {
  return OnMainAudio([&](TAudioTonalis& a) { return a.CancelSound(Name(fileName)); });
}

// Returns a number and not a flag, so it cannot use OnMainAudio, which would squeeze the tick into
// true or false. A result of 0 can be a real position, a missing front end or an error.
int32_t TonalisGetMidiTick() {
  if (!MainAudio) return 0;
  try {
    return MainAudio->GetMidiTick();
  } catch (...) {
    return 0;
  }
}

}  // namespace tessel
