#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::gamekit {

// A mono 16-bit PCM sound.
struct TWave {
  int32_t SampleRate = 22050;
  std::vector<int16_t> Samples;
};

// The bytes of a RIFF WAVE file holding the sound as PCM.
std::vector<uint8_t> WaveFileBytes(const TWave& wave);

// The demo's sound effects, synthesised from tones, sweeps and noise.
enum TSoundEffect {
  seCursor,
  seDecision,
  seCancel,
  seBuzzer,
  seAttack,
  seDamage,
  seHeal,
  kSoundEffects,
};

// The file name (without extension) of an effect in folder "Sound".
const char* SoundEffectName(TSoundEffect effect);
// The effect's sound, a fraction of a second long.
TWave SynthesizeEffect(TSoundEffect effect);

// Writes every effect as "Sound/<name>.wav" of `gameFolder` (with a trailing separator).
void WriteSounds(const std::string& gameFolder);

}  // namespace tessel::gamekit
