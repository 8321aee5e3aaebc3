/*
 * Streams a decoded MP3 into a mixer voice and steers its volume from the main thread. Play builds
 * the decoder and the voice, the audio thread then pulls samples through TStream::Fill, and the 50
 * ms timer picks up loops and moves fades on. The two threads meet in TStream, where the lock
 * guards the decoder's position and an atomic counter reports loops. Fade state belongs to the
 * player and not to the song, so it outlives Stop and Play.
 */
#include "media/sound/mp3_player.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "media/display/display_errors.h"
#include "media/sound/mul_div.h"
#include "media/sound/wave_player.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/clock.h"
#include "platform/device_result.h"
#include "platform/main_thread.h"
#include "platform/stream.h"

namespace tessel {

namespace {

constexpr int kUpdateMs = 50;
constexpr int32_t kFullLevel = 100;
constexpr int32_t kMaxSpeed = 10000;

}  // namespace

// The decoder, shared with the audio thread that feeds the voice from it.
struct TMP3Player::TStream {
  std::mutex Mutex;
  std::unique_ptr<TMp3Decoder> Decoder;
  std::atomic<int> Loops{0};

  // Always reports a full buffer, so the voice never runs out. With 200 frames left and 512
  // wanted, 312 come from the start of the file; if the second read falls short too, the rest is
  // silence.
  size_t Fill(float* out, size_t frames) {
    std::lock_guard lock(Mutex);
    const size_t channels = static_cast<size_t>(Decoder->Channels());
    size_t done = Decoder->Read(out, frames);
    if (done < frames) {
      // The end: start over at once, so the loop has no gap.
      Decoder->Rewind();
      Loops.fetch_add(1);
      done += Decoder->Read(out + done * channels, frames - done);
    }
    std::fill(out + done * channels, out + frames * channels, 0.0f);
    return frames;
  }
};

TMP3Player::TMP3Player() {
  timer_ = SetMainThreadTimer(kUpdateMs, [this] { TimerTick(); });
}

TMP3Player::~TMP3Player() {
  // The timer calls into this object, so it goes first.
  KillMainThreadTimer(timer_);
  Stop();
}

void TMP3Player::Play(const std::string& path) {
  Stop();
  TMemoryStream file;
  file.LoadFromFile(path);
  auto stream = std::make_shared<TStream>();
  try {
    stream->Decoder = std::make_unique<TMp3Decoder>(std::move(file.Bytes()));
  } catch (const EMp3Error&) {
    throw EDirectShowError(kMediaUnknownFormat);
  }
  if (!mixer_) mixer_ = AcquireMixer();
  const int channels = stream->Decoder->Channels();
  const int rate = stream->Decoder->SampleRate();
  // The voice gets a bare pointer, which stays valid because stream_ owns the stream until Stop
  // has destroyed the voice.
  TStream* raw = stream.get();
  voice_ = mixer_->CreateStream(
      channels, rate, [raw](float* out, size_t frames, int64_t) { return raw->Fill(out, frames); });
  stream_ = std::move(stream);
  seen_loops_ = 0;
  // The volume goes out before the first sound, so a song started after a fade-out is silent
  // from its first sample; balance and speed wait for their calls.
  Update();
  mixer_->Play(voice_, true);
  playing_ = true;
}

void TMP3Player::Stop() {
  if (voice_ != 0) mixer_->DestroyVoice(voice_);  // the audio thread lets go of the stream
  voice_ = 0;
  stream_.reset();
  playing_ = false;
  looped_ = false;
  seen_loops_ = 0;
}

void TMP3Player::FadeIn(int32_t ms) {
  if (fading_in_) return;
  // With 0 ms or less no fade is marked as running, so Update never divides by such a time.
  fading_in_ = ms > 0;
  fading_out_ = false;
  fade_time_ = ms;
  fade_level_ = ms > 0 ? 0 : kFullLevel;
  fade_start_ = ClockMillis();
  Update();
}

void TMP3Player::FadeOut(int32_t ms) {
  if (fading_out_) return;
  fading_out_ = ms > 0;
  fading_in_ = false;
  fade_time_ = ms;
  fade_level_ = ms > 0 ? kFullLevel : 0;  // a fade-out always starts from full level
  fade_start_ = ClockMillis();
  Update();
}

void TMP3Player::SetBalance(int32_t balance) {
  balance_ = std::clamp(balance, 0, 100);
  if (voice_ != 0) mixer_->SetPan(voice_, BalanceToPan(balance_));
}

void TMP3Player::SetVolume(int32_t volume) {
  volume_ = std::clamp(volume, 0, 100);
  Update();
}

void TMP3Player::SetSpeed(int32_t speed) {
  speed_ = std::clamp(speed, 1, kMaxSpeed);
  if (voice_ != 0 && stream_) {
    // A 44100 Hz file at speed 150 plays at 66150 Hz, within the limits of the mixer.
    const int64_t hz = static_cast<int64_t>(stream_->Decoder->SampleRate()) * speed_ / 100;
    mixer_->SetFrequency(
        voice_, static_cast<uint32_t>(std::clamp<int64_t>(hz, FrequencyMin, FrequencyMax)));
  }
}

double TMP3Player::GetPosition() const {
  if (!stream_) return 0.0;
  // The audio thread moves the decoder on while this reads it.
  std::lock_guard lock(stream_->Mutex);
  return static_cast<double>(stream_->Decoder->FramePosition()) / stream_->Decoder->SampleRate();
}

void TMP3Player::TimerTick() {
  if (stream_) {
    const int loops = stream_->Loops.load();
    // Several loops between two ticks count as one change; the flag then stays up until Stop.
    if (loops != seen_loops_) {
      seen_loops_ = loops;
      looped_ = true;
    }
  }
  Update();
}

// Fades move on by the clock even when no voice exists. For a fade-in of 2000 ms the level is 25
// after 500 ms, and rounding ends it at 1990 ms, where 99.5 becomes 100.
void TMP3Player::Update() {
  const int64_t now = ClockMillis();
  if (fading_in_) {
    fade_level_ =
        static_cast<int32_t>(std::min<int64_t>(MulDiv(now - fade_start_, 100, fade_time_), 1000));
    if (fade_level_ > 99) {
      fade_level_ = kFullLevel;
      fading_in_ = false;
    }
  } else if (fading_out_) {
    fade_level_ = static_cast<int32_t>(
        std::max<int64_t>(kFullLevel - MulDiv(now - fade_start_, 100, fade_time_), 0));
    if (fade_level_ <= 0) fading_out_ = false;
  }
  if (voice_ != 0) mixer_->SetVolume(voice_, WaveVolumeToCentibels(volume_, fade_level_));
}

}  // namespace tessel
