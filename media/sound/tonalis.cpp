#include "media/sound/tonalis.h"

namespace tessel {

// The front end is not open yet: every call answers as it does without `MainAudio`.
int32_t TonalisCreate() { return TonalisFalse; }
int32_t TonalisRelease() { return TonalisFalse; }
int32_t TonalisInitMidi() { return TonalisFalse; }
int32_t TonalisInitWave() { return TonalisFalse; }
int32_t TonalisTermWave() { return TonalisFalse; }
int32_t TonalisPlayMusic(const char*) { return TonalisFalse; }
int32_t TonalisStopMusic() { return TonalisFalse; }
int32_t TonalisFadeInMusic(int32_t) { return TonalisFalse; }
int32_t TonalisFadeOutMusic(int32_t) { return TonalisFalse; }
int32_t TonalisSetMusicVolume(int32_t) { return TonalisFalse; }
int32_t TonalisSetMusicSpeed(int32_t) { return TonalisFalse; }
int32_t TonalisSetMusicPanpot(int32_t) { return TonalisFalse; }
int32_t TonalisGetMusicPlaying() { return TonalisFalse; }
int32_t TonalisGetMusicLooping() { return TonalisFalse; }
int32_t TonalisPlaySoundEx(const char*, int32_t, int32_t, int32_t) { return TonalisFalse; }
int32_t TonalisStopSound() { return TonalisFalse; }
int32_t TonalisReserveSound(const char*) { return TonalisFalse; }
int32_t TonalisCancelSound(const char*) { return TonalisFalse; }
int32_t TonalisGetMidiTick() { return 0; }

}  // namespace tessel
