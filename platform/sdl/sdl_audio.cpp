/*
 * Plays the mixer through an SDL audio device and tells callers which mixer frame matches a clock
 * time. SDL calls Callback on its audio thread, which notes the time and frame count and renders
 * the next buffer; FrameAt works from those two atomics. UseSdlAudio installs the factory that
 * creates the device.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "platform/audio/mixer.h"
#include "platform/clock.h"

namespace tessel {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;
constexpr int kChannels = 2;
constexpr int64_t kMicrosPerSecond = 1000000;

// The SDL audio device: its callback renders the mixer into the device buffer. Events are
// placed one buffer ahead of the last callback, the earliest they can still be heard on
// time.
class TSdlAudio : public TAudioDevice {
 public:
  explicit TSdlAudio(TMixer& mixer) : mixer_(mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw EDirectSoundError(TSoundDeviceCode::NoDriver);
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = &TSdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert to the requested format itself, so kRate and the
    // 16-bit stereo layout hold on every device.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      // The destructor does not run when the constructor throws, so the subsystem is released
      // here.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw EDirectSoundError(TSoundDeviceCode::NoDriver);
    }
    buffer_frames_ = std::max<int>(have.samples, 1);
  }

  ~TSdlAudio() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int SampleRate() const override { return kRate; }

  void Start() override {
    last_time_.store(ClockMicros());
    SDL_PauseAudioDevice(device_, 0);
  }

  int64_t FrameAt(int64_t clockMicros) const override {
    const int64_t since = clockMicros - last_time_.load();
    // 44100 frames at the last callback, 10000 microseconds since and a 1024-frame buffer give
    // 44100 + 441 + 1024 = 45565.
    return last_frame_.load() + since * kRate / kMicrosPerSecond + buffer_frames_;
  }

 private:
  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<TSdlAudio*>(userdata);
    const size_t frames = static_cast<size_t>(length) / (kChannels * sizeof(int16_t));
    self->last_time_.store(ClockMicros());
    // Read before Render, so it is the number of the block's first frame.
    self->last_frame_.store(self->mixer_.FramesRendered());
    self->mixer_.Render(reinterpret_cast<int16_t*>(stream), frames);
  }

  TMixer& mixer_;
  SDL_AudioDeviceID device_ = 0;
  int buffer_frames_ = kBufferFrames;
  std::atomic<int64_t> last_time_{0};
  std::atomic<int64_t> last_frame_{0};
};

}  // namespace

void UseSdlAudio() {
  SetAudioDeviceFactory([](TMixer& mixer) -> std::unique_ptr<TAudioDevice> {
    return std::make_unique<TSdlAudio>(mixer);
  });
}

}  // namespace tessel
