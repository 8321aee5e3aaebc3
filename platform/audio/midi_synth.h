#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/exception.h"

namespace tessel {

// The MIDI output: a General MIDI software synthesizer rendering into the mixer. Messages
// are stamped with the platform-clock time they are sent at and reach the synthesizer at
// that time's sample within the rendered block.

// The MIDI output cannot be opened: "MIDI Error\r(<reason>)".
class EMidiError : public Exception {
 public:
  explicit EMidiError(const std::string& reason);
};

// Environment variable naming the SoundFont (.sf2) file to use.
extern const char* const SoundFontVariable;  // "TESSEL_SOUNDFONT"

// Sets the SoundFont file the next MIDI output opens ("" goes back to the default).
void SetSoundFontPath(const std::string& path);
// The SoundFont to use: the path set above, else the environment variable, else the small
// General MIDI SoundFont of the system's sound font folder, else any .sf2 file there; ""
// when there is none.
std::string FindSoundFont();

// Where MIDI messages go: the synthesizer, or a recorder in tests. Messages carry the
// platform-clock time they are sent at.
class TMidiOut {
 public:
  virtual ~TMidiOut() = default;
  // A channel message packed as status | data1 << 8 | data2 << 16.
  virtual void SendShort(uint32_t message, int64_t clockMicros) = 0;
  // A system-exclusive message starting with F0.
  virtual void SendLong(const uint8_t* data, size_t size, int64_t clockMicros) = 0;
  // Silences and resets the device.
  virtual void Reset(int64_t clockMicros) = 0;
  // The mixer the output renders into, or nullptr.
  virtual TMixer* OutputMixer() { return nullptr; }
};

class TMidiSynth : public TMidiOut {
 public:
  // Opens the output: the mixer's device, the SoundFont, a stream voice. Raises EMidiError
  // (no SoundFont, a SoundFont that does not load, no sound device).
  TMidiSynth();
  ~TMidiSynth() override;
  TMidiSynth(const TMidiSynth&) = delete;
  TMidiSynth& operator=(const TMidiSynth&) = delete;

  // A channel message packed as status | data1 << 8 | data2 << 16, to sound at `clockMicros`.
  // Statuses below 0x80 or of system messages are ignored.
  void SendShort(uint32_t message, int64_t clockMicros) override;
  // A system-exclusive message starting with F0 (and normally ending with F7).
  void SendLong(const uint8_t* data, size_t size, int64_t clockMicros) override;
  // Silences every channel and resets the synthesizer to its start-up state.
  void Reset(int64_t clockMicros) override;
  TMixer* OutputMixer() override { return mixer_.get(); }

  // Synthesizer voices sounding now (a note can take several).
  int ActiveVoices() const;
  // Messages dropped because the queue was full (the device stalled) or too long.
  uint64_t Dropped() const;
  // Messages handed to the synthesizer so far.
  uint64_t Delivered() const;
  // The sample (output frame) at which the last message was handed over, and that frame's
  // message, for tests.
  int64_t LastDeliveredFrame() const;

  TMixer& Mixer() { return *mixer_; }
  int Voice() const { return voice_; }
  const std::string& SoundFont() const { return soundfont_; }

 private:
  static constexpr size_t QueueCapacity = 8192;
  static constexpr size_t LongBytesCapacity = 16384;
  static constexpr size_t MaxLongMessage = 1024;
  static constexpr uint32_t ResetMarker = 0xFF;

  struct TQueued {
    int64_t Frame;
    uint32_t Message;  // channel message, 0 for a long one, ResetMarker for a reset
    uint32_t Length;   // bytes of a long message in the byte ring
  };

  void Push(const TQueued& entry, const uint8_t* data);
  size_t Fill(float* out, size_t frames, int64_t firstFrame);
  void Apply(const TQueued& entry);

  struct TFluid;
  std::unique_ptr<TFluid> fluid_;
  std::shared_ptr<TMixer> mixer_;
  int voice_ = 0;
  std::string soundfont_;

  mutable std::mutex queue_mutex_;
  std::vector<TQueued> queue_;
  size_t head_ = 0;
  size_t count_ = 0;
  std::vector<uint8_t> long_bytes_;
  size_t long_head_ = 0;
  size_t long_used_ = 0;
  std::array<uint8_t, MaxLongMessage> long_scratch_{};
  uint64_t dropped_ = 0;
  uint64_t delivered_ = 0;
  int64_t last_frame_ = -1;
};

}  // namespace tessel
