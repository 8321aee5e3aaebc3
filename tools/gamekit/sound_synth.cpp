/*
 * Synthesises short sound effects from code and stores them as WAVE files. SynthesizeEffect
 * describes an effect as a few AddVoice calls, each of which mixes one decaying waveform into the
 * shared sample buffer and lengthens it when needed. WriteSounds runs every effect through
 * SynthesizeEffect and WaveFileBytes and writes the result under the name from SoundEffectName.
 */
#include "tools/gamekit/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/stream.h"

namespace tessel::gamekit {

namespace {

constexpr int32_t kRate = 22050;
constexpr double kPeak = 12000;  // well below full scale, so effects never clip when mixed

// Low byte first, as RIFF requires: 22050 in four bytes becomes 22 56 00 00 in hex.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One voice: a waveform whose pitch glides from `from` to `to` Hz over `seconds`, with a
// quick attack and an exponential decay, added into the samples from `start` seconds on.
enum TWaveform { wfSine, wfSquare, wfTriangle, wfNoise };

void AddVoice(TWave& wave, double start, double seconds, double from, double to, TWaveform form,
              double level, double decay) {
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(seconds * kRate);
  if (wave.Samples.size() < first + count) wave.Samples.resize(first + count, 0);
  double phase = 0;
  // The fixed seed makes a noise voice come out the same on every run.
  uint32_t noise = 0x12345678u;
  double held = 0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = from + (to - from) * (t / seconds);
    // Summing the pitch step by step keeps the wave continuous while f glides; only the fraction
    // of a period is kept, so phase stays in [0, 1).
    phase += f / kRate;
    phase -= std::floor(phase);
    double v = 0;
    switch (form) {
      case wfSine:
        v = std::sin(phase * 2 * M_PI);
        break;
      case wfSquare:
        v = phase < 0.5 ? 0.6 : -0.6;
        break;
      case wfTriangle:
        v = 4 * std::abs(phase - 0.5) - 1;
        break;
      case wfNoise:
        // New noise value once per period: a pitched hiss.
        if (phase < f / kRate) {
          noise = noise * 1664525u + 1013904223u;
          // The upper 24 bits, 0 to 2^24 - 1, are scaled to the range from -1 to just under 1.
          held = static_cast<double>(noise >> 8) / (1 << 23) - 1.0;
        }
        v = held;
        break;
    }
    const double attack = std::min(1.0, t / 0.004);
    // The decay alone never reaches zero: the cursor tone still has e^-2, about 0.14, of its level
    // after 0.05 s. The fade over the last 10 ms prevents a click there, as the 4 ms attack does
    // at the start.
    const double envelope = attack * std::exp(-t * decay) * std::min(1.0, (seconds - t) / 0.01);
    const double sample = wave.Samples[first + i] + v * envelope * level * kPeak;
    // Clamping comes before the cast because converting a double outside the int16_t range is
    // undefined.
    wave.Samples[first + i] = static_cast<int16_t>(std::clamp(sample, -32767.0, 32767.0));
  }
}

}  // namespace

std::vector<uint8_t> WaveFileBytes(const TWave& wave) {
  const uint32_t dataBytes = static_cast<uint32_t>(wave.Samples.size() * 2);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  out.reserve(44 + dataBytes);
  // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes. The cursor's
  // 1102 samples give 2204 data bytes and a size of 2240.
  PutLittle(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittle(out, 16, 4);                                          // format chunk size
  PutLittle(out, 1, 2);                                           // PCM
  PutLittle(out, 1, 2);                                           // mono
  PutLittle(out, static_cast<uint32_t>(wave.SampleRate), 4);      // samples per second
  PutLittle(out, static_cast<uint32_t>(wave.SampleRate) * 2, 4);  // bytes per second
  PutLittle(out, 2, 2);                                           // block align
  PutLittle(out, 16, 2);                                          // bits per sample
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLittle(out, dataBytes, 4);
  for (int16_t s : wave.Samples) PutLittle(out, static_cast<uint16_t>(s), 2);
  return out;
}

const char* SoundEffectName(TSoundEffect effect) {
  // Indexed by the enum value, so the names must keep the order of TSoundEffect.
  static const char* const names[kSoundEffects] = {"Cursor", "Decision", "Cancel", "Buzzer",
                                                   "Attack", "Damage",   "Heal"};
  return names[effect];
}

TWave SynthesizeEffect(TSoundEffect effect) {
  TWave w;
  w.SampleRate = kRate;
  switch (effect) {
    case seCursor:
      AddVoice(w, 0, 0.05, 1320, 1320, wfSquare, 0.5, 40);
      break;
    case seDecision:
      AddVoice(w, 0, 0.07, 880, 880, wfSquare, 0.5, 20);
      AddVoice(w, 0.06, 0.12, 1320, 1320, wfSquare, 0.5, 18);
      break;
    case seCancel:
      AddVoice(w, 0, 0.07, 660, 660, wfSquare, 0.5, 20);
      AddVoice(w, 0.06, 0.12, 440, 440, wfSquare, 0.5, 18);
      break;
    case seBuzzer:
      AddVoice(w, 0, 0.22, 150, 140, wfSquare, 0.7, 4);
      // Seven Hz above the first voice, so the two beat against each other and sound rough.
      AddVoice(w, 0, 0.22, 157, 147, wfSquare, 0.5, 4);
      break;
    case seAttack:
      AddVoice(w, 0, 0.16, 4000, 900, wfNoise, 0.8, 14);
      AddVoice(w, 0.05, 0.14, 180, 60, wfTriangle, 0.9, 18);
      break;
    case seDamage:
      AddVoice(w, 0, 0.18, 1200, 300, wfNoise, 0.9, 16);
      AddVoice(w, 0, 0.18, 110, 55, wfSine, 0.9, 14);
      break;
    case seHeal:
      for (int i = 0; i < 4; ++i) {
        // Steps of 0, 4, 7 and 12 semitones form a rising major chord, from 523.25 Hz to its
        // octave at 1046.5 Hz. Notes start 0.08 s apart but last 0.3 s, so they overlap and the
        // effect runs 0.54 s.
        const double f = 523.25 * std::pow(2.0, (i == 0 ? 0 : i == 1 ? 4 : i == 2 ? 7 : 12) / 12.0);
        AddVoice(w, i * 0.08, 0.3, f, f, wfSine, 0.55, 7);
      }
      break;
    case kSoundEffects:
      break;
  }
  return w;
}

void WriteSounds(const std::string& gameFolder) {
  // A folder that already exists is no error here.
  std::filesystem::create_directories(gameFolder + "Sound");
  for (int e = 0; e < kSoundEffects; ++e) {
    const auto effect = static_cast<TSoundEffect>(e);
    const std::vector<uint8_t> bytes = WaveFileBytes(SynthesizeEffect(effect));
    TFileStream file(gameFolder + "Sound/" + SoundEffectName(effect) + ".wav", TFileMode::Create);
    file.WriteBuffer(bytes.data(), bytes.size());
  }
}

}  // namespace tessel::gamekit
