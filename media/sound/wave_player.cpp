/*
 * Turns wave files into mixer voices and keeps their volume, pan, speed and fades up to date.
 * ReadWave checks and unpacks the bytes, then TWaveBuffer::LoadFromFile gives the audio to four
 * voices, which Play uses in rotation. Setters store a clamped value per instance and send it on;
 * volume goes out through Update, which combines it with the fade level. TWavePlayer owns the
 * mixer reference, the music buffer and the sound buffers, and its main-thread timer calls Update
 * on each buffer, so a fade moves on without further calls.
 */
#include "media/sound/wave_player.h"

#include <algorithm>
#include <cstring>

#include "media/sound/mul_div.h"
#include "platform/audio/adpcm.h"
#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/stream.h"

namespace tessel {

const char* const SInvalidWaveFile = "Invalid wave file";

namespace {

constexpr uint16_t kPcmTag = 1;
constexpr uint16_t kAdpcmTag = 2;
constexpr size_t kPcmFormatSize = 16;
constexpr int kUpdateMs = 50;
constexpr int32_t kFullLevel = 100;
constexpr int32_t kMaxTempo = 10000;

uint32_t Le32(const uint8_t* p) {
  // The top byte is widened to unsigned before the shift, because moving a byte of 0x80 or more
  // into bit 31 of a signed int is not portable.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads the chunks in order, each skipped by exactly its stated size.
class TChunkReader {
 public:
  TChunkReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  // Skips chunks until `id`; returns its body. A walk past the end is a cut-short file.
  std::pair<const uint8_t*, size_t> Find(const char* id) {
    for (;;) {
      // Taking the smaller of `at_` and `size_` keeps the unsigned subtraction from wrapping when
      // the previous skip went past the end. Eight bytes are the id and length of one chunk
      // header.
      if (size_ - std::min(at_, size_) < 8) throw EInvalidWaveFile();
      const uint8_t* header = bytes_ + at_;
      const uint64_t length = Le32(header + 4);
      at_ += 8;
      if (std::memcmp(header, id, 4) == 0) {
        // Only the chunk being looked for must fit completely; a skipped one that is too long ends
        // the walk at the next header check instead.
        if (length > size_ - at_) throw EInvalidWaveFile();
        const uint8_t* body = bytes_ + at_;
        at_ += length;
        return {body, static_cast<size_t>(length)};
      }
      // The sum is made in 64 bits and capped one past the end, so a stated length near 4 GB
      // cannot wrap `at_` back into the file.
      at_ = static_cast<size_t>(std::min<uint64_t>(at_ + length, size_ + 1));
    }
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  // The first chunk follows the 12 bytes of "RIFF", the total size and "WAVE".
  size_t at_ = 12;
};

}  // namespace

EInvalidWaveFile::EInvalidWaveFile() : Exception(SInvalidWaveFile) {}

// The integer division comes before the scaling, so the result moves in steps of 35. Volume 80 at
// level 50 gives 40, then 1400 - 3500 = -2100; 100 at 100 gives 0. Volume 1 at level 1 divides
// down to 0 and gives -3500, not VolumeSilent.
int32_t WaveVolumeToCentibels(int32_t volume, int32_t level) {
  if (volume * level == 0) return VolumeSilent;
  return volume * level / 100 * 35 - 3500;
}

int32_t BalanceToPan(int32_t balance) {
  // Balance 50 gives 0, 25 gives -1500, and the two ends give -3000 and 3000.
  return std::clamp(balance, 0, 100) * 60 - 3000;
}

TWaveData ReadWave(const uint8_t* bytes, size_t size) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    throw EInvalidWaveFile();
  TChunkReader chunks(bytes, size);
  // The reader only moves forward, so a "data" chunk placed before "fmt " is not found and the
  // file is rejected.
  const auto [fmt, fmtSize] = chunks.Find("fmt ");
  if (fmtSize < 2) throw EInvalidWaveFile();
  const uint16_t tag = Le16(fmt);
  if (tag != kPcmTag && tag != kAdpcmTag) throw EInvalidWaveFile();
  if (tag == kPcmTag && fmtSize < kPcmFormatSize) throw EInvalidWaveFile();
  const auto [data, dataSize] = chunks.Find("data");

  TWaveData wave;
  wave.Pcm = std::make_shared<TPcmBuffer>();
  if (tag == kPcmTag) {
    // The cap keeps a rate above the int range from turning negative in the cast.
    wave.Pcm->Format = {Le16(fmt + 2), static_cast<int>(std::min<uint32_t>(Le32(fmt + 4), 1 << 30)),
                        Le16(fmt + 14)};
    wave.BytesPerSecond = Le32(fmt + 8);
    if (!wave.Pcm->Format.Valid()) throw EDirectSoundError(TSoundDeviceCode::BadFormat);
    wave.Pcm->Bytes.assign(data, data + dataSize);
  } else {
    const TAdpcmFormat adpcm = ParseAdpcmFormat(fmt, fmtSize);
    wave.Pcm->Format = {adpcm.Channels, adpcm.SampleRate, 16};
    // The rate stored in an ADPCM file counts compressed bytes, so the rate of the decoded 16-bit
    // audio is worked out instead: 22050 Hz stereo gives 88200.
    wave.BytesPerSecond = static_cast<uint32_t>(adpcm.SampleRate) * adpcm.Channels * 2;
    wave.Pcm->Bytes = DecodeAdpcm(adpcm, data, dataSize);
  }
  return wave;
}

TWaveBuffer::TWaveBuffer(TWavePlayer& player) : player_(player) {}

TWaveBuffer::~TWaveBuffer() {
  Release();
}

template <typename F>
void TWaveBuffer::ForInstances(int instance, F f) {
  for (int i = 0; i < InstanceCount; ++i)
    if (instance == AllInstances || instance == i) f(i);
}

void TWaveBuffer::LoadFromFile(const std::string& path) {
  // Release clears `file_name_`, so `path` must not refer to that string. Update passes a copy for
  // this reason.
  Release();
  TMemoryStream file;
  file.LoadFromFile(path);
  const TWaveData wave = ReadWave(file.Data(), file.Bytes().size());
  TMixer& mixer = player_.Mixer();
  try {
    for (int i = 0; i < InstanceCount; ++i) {
      // Instances after the first share its audio.
      voices_[i] = i == 0 ? mixer.CreateVoice(wave.Pcm) : mixer.DuplicateVoice(voices_[0]);
      instances_[i] = TInstance{};
    }
  } catch (...) {
    // Slots not yet filled still hold 0, so Release destroys just the voices already made.
    Release();
    throw;
  }
  // The rate must be stored before SetTempo, which computes the voice frequency from it.
  sample_rate_ = wave.Pcm->Format.SampleRate;
  bytes_per_second_ = wave.BytesPerSecond;
  SetPan(0, 50);
  SetTempo(0, 100);
  SetVolume(0, 100);
  // Set last: SetVolume above runs Update, which reloads only when a name is present, so a load
  // cannot start another one inside itself.
  file_name_ = path;
}

// Zero marks a slot without a voice, so a second call, such as the one from the destructor, does
// nothing more.
void TWaveBuffer::Release() {
  for (int& v : voices_) {
    if (v != 0) player_.Mixer().DestroyVoice(v);
    v = 0;
  }
  file_name_.clear();
}

void TWaveBuffer::Play(int32_t volume, int32_t tempo, int32_t balance, bool loop) {
  if (Empty()) return;
  // The turn passes on even if the instance is still sounding, so a fifth quick Play cuts off the
  // first and restarts it.
  const int i = next_;
  // A fade left on this instance is dropped before SetVolume sends the level; otherwise the sound
  // would start partly faded.
  instances_[i].FadingIn = instances_[i].FadingOut = false;
  instances_[i].FadeTime = 0;
  instances_[i].FadeLevel = kFullLevel;
  SetVolume(i, volume);
  SetTempo(i, tempo);
  SetPan(i, balance);
  TMixer& mixer = player_.Mixer();
  mixer.Stop(voices_[i]);
  mixer.SetPosition(voices_[i], 0);
  mixer.Play(voices_[i], loop);
  next_ = (i + 1) % InstanceCount;
}

void TWaveBuffer::Stop() {
  for (int v : voices_)
    if (v != 0) player_.Mixer().Stop(v);
}

void TWaveBuffer::FadeIn(int32_t ms) {
  if (instances_[0].FadingIn) return;
  const int64_t now = ClockMillis();
  for (TInstance& in : instances_) {
    in.FadingIn = ms > 0;
    in.FadingOut = false;
    in.FadeTime = ms;
    // With `ms` at 0 or below neither flag is set, so Update never divides by that time and sends
    // this final level at once.
    in.FadeLevel = ms > 0 ? 0 : kFullLevel;
    in.FadeStart = now;
  }
  Update();
}

void TWaveBuffer::FadeOut(int32_t ms) {
  if (instances_[0].FadingOut) return;
  const int64_t now = ClockMillis();
  for (TInstance& in : instances_) {
    in.FadingOut = ms > 0;
    in.FadingIn = false;
    in.FadeTime = ms;
    in.FadeLevel = ms > 0 ? kFullLevel : 0;  // a fade-out always starts from full level
    in.FadeStart = now;
  }
  Update();
}

void TWaveBuffer::SetPan(int instance, int32_t balance) {
  ForInstances(instance, [&](int i) {
    instances_[i].Pan = std::clamp(balance, 0, 100);
    if (voices_[i] != 0) player_.Mixer().SetPan(voices_[i], BalanceToPan(instances_[i].Pan));
  });
}

void TWaveBuffer::SetVolume(int instance, int32_t volume) {
  ForInstances(instance, [&](int i) { instances_[i].Volume = std::clamp(volume, 0, 100); });
  Update();
}

void TWaveBuffer::SetTempo(int instance, int32_t tempo) {
  ForInstances(instance, [&](int i) {
    instances_[i].Tempo = std::clamp(tempo, 1, kMaxTempo);
    // The product needs 64 bits, since tempo goes up to 10000. Tempo 150 on a 22050 Hz file gives
    // 33075 Hz.
    const int64_t hz = static_cast<int64_t>(instances_[i].Tempo) * sample_rate_ / 100;
    if (voices_[i] != 0)
      player_.Mixer().SetFrequency(
          voices_[i], static_cast<uint32_t>(std::clamp<int64_t>(hz, FrequencyMin, FrequencyMax)));
  });
}

bool TWaveBuffer::IsPlaying() const {
  for (int v : voices_)
    if (v != 0 && (player_.Mixer().Status(v) & VoiceStatusPlaying)) return true;
  return false;
}

void TWaveBuffer::Update() {
  const int64_t now = ClockMillis();
  bool lost = false;
  for (int i = 0; i < InstanceCount; ++i) {
    if (voices_[i] == 0) continue;
    TInstance& in = instances_[i];
    if (in.FadingIn) {
      // The level comes from the time elapsed, not from a count of ticks, so late ticks do not
      // stretch a fade: 500 ms into a 2000 ms fade-in gives 25.
      in.FadeLevel = static_cast<int32_t>(
          std::min<int64_t>(MulDiv(now - in.FadeStart, 100, in.FadeTime), kFullLevel));
      if (in.FadeLevel >= kFullLevel) in.FadingIn = false;
    } else if (in.FadingOut) {
      in.FadeLevel = static_cast<int32_t>(
          std::max<int64_t>(kFullLevel - MulDiv(now - in.FadeStart, 100, in.FadeTime), 0));
      if (in.FadeLevel <= 0) in.FadingOut = false;
    }
    player_.Mixer().SetVolume(voices_[i], WaveVolumeToCentibels(in.Volume, in.FadeLevel));
    lost = lost || player_.Mixer().Status(voices_[i]) == VoiceStatusLost;
  }
  // Our buffers live in ordinary memory and are never taken away; a lost one would be
  // reloaded from its file.
  if (lost && !file_name_.empty()) LoadFromFile(std::string(file_name_));
}

double TWaveBuffer::GetPosition() const {
  for (int v : voices_) {
    if (v == 0 || !(player_.Mixer().Status(v) & VoiceStatusPlaying)) continue;
    // Without this check a zero byte rate would make the division below give infinity or NaN.
    if (bytes_per_second_ == 0) return 0.0;  // a file that claims no byte rate
    return static_cast<double>(player_.Mixer().Position(v)) / bytes_per_second_;
  }
  return 0.0;
}

int TWaveBuffer::Voice(int instance) const {
  return voices_.at(static_cast<size_t>(instance));
}

int32_t TWaveBuffer::FadeLevel(int instance) const {
  return instances_.at(static_cast<size_t>(instance)).FadeLevel;
}

TWavePlayer::TWavePlayer() : mixer_(AcquireMixer()) {
  // The device is always running here, so no silent keep-alive voice is needed.
  music_ = std::make_unique<TWaveBuffer>(*this);
  // Started last because TimerTick uses `music_` without a null check.
  timer_ = SetMainThreadTimer(kUpdateMs, [this] { TimerTick(); });
}

TWavePlayer::~TWavePlayer() {
  // The timer stops before the buffers go, so no tick can reach a destroyed one. The buffers in
  // turn go while `mixer_` is still held, as their Release calls it.
  KillMainThreadTimer(timer_);
  music_.reset();
  sounds_.clear();
}

// Shrinking drops buffers from the end and frees their voices. Each buffer is allocated on its
// own, so a reference from GetSoundBuffer stays valid when the list grows.
void TWavePlayer::SetSoundCount(int count) {
  const size_t n = static_cast<size_t>(std::max(count, 0));
  while (sounds_.size() > n) sounds_.pop_back();
  while (sounds_.size() < n) sounds_.push_back(std::make_unique<TWaveBuffer>(*this));
}

void TWavePlayer::TimerTick() {
  music_->Update();
  for (auto& s : sounds_) s->Update();
}

}  // namespace tessel
