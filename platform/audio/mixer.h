#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace tessel {

// The sound device layer: an output device pulls mixed audio from one mixer of voices.
// A voice plays a static PCM buffer (shared by its duplicates) or a stream fed by a
// callback, with volume in hundredths of a decibel, pan, and a playback frequency that is
// resampled to the device rate.

// Failure codes of the sound device layer.
enum class TSoundDeviceCode : int32_t {
  Ok = 0,
  Unsupported,
  Generic,
  NoAggregation,
  OutOfMemory,
  InvalidParam,
  Allocated,
  ControlUnavail,
  InvalidCall,
  PrioLevelNeeded,
  BadFormat,
  NoDriver,
  AlreadyInitialized,
  BufferLost,
  OtherAppHasPrio,
  Uninitialized,
};

// The name of a sound device failure code ("DSERR_BADFORMAT", ...); "Unspecified error"
// for a code outside the list.
std::string DirectSoundErrorName(int32_t code);

// A failure of the sound device layer: "DirectSound Error\r(<code name>)", or "Unable to use
// DirectSound" (code Ok) when no output device can be opened.
class EDirectSoundError : public Exception {
 public:
  explicit EDirectSoundError(TSoundDeviceCode code);
  // The error without a code: no sound device at all.
  EDirectSoundError();

  int32_t Code;
};

extern const char* const SUnableToUseDirectSound;  // "Unable to use DirectSound"

// Volume range in hundredths of a decibel; VolumeSilent and below are silence.
constexpr int32_t VolumeSilent = -10000;
constexpr int32_t VolumeFull = 0;
// Pan range in hundredths of a decibel: negative attenuates the right side, positive the left.
constexpr int32_t PanLeft = -10000;
constexpr int32_t PanCenter = 0;
constexpr int32_t PanRight = 10000;
// Playback frequency range in Hz.
constexpr uint32_t FrequencyMin = 100;
constexpr uint32_t FrequencyMax = 100000;

// Voice status bits.
constexpr uint32_t VoiceStatusPlaying = 0x1;
constexpr uint32_t VoiceStatusLost = 0x2;  // never set: our buffers live in ordinary memory
constexpr uint32_t VoiceStatusLooping = 0x4;

// Linear gain of a volume in hundredths of a decibel: 10^(v / 2000); 0 at VolumeSilent or
// below, 1 at 0 and above.
double VolumeToGain(int32_t centibels);
// Left and right gains of a pan: only the side opposite the pan is attenuated, by |pan|
// hundredths of a decibel; the far ends silence the other side.
void PanToGains(int32_t pan, double& left, double& right);

// A PCM sample layout: 8-bit unsigned or 16-bit signed little-endian, mono or stereo.
struct TPcmFormat {
  int Channels = 2;
  int SampleRate = 22050;
  int BitsPerSample = 16;

  int BlockAlign() const { return Channels * BitsPerSample / 8; }
  // True for 1 or 2 channels, 8 or 16 bits and a rate of 1 to 1000000 Hz.
  bool Valid() const;
};

// Immutable PCM audio shared by a voice and its duplicates.
struct TPcmBuffer {
  TPcmFormat Format;
  std::vector<uint8_t> Bytes;

  // Whole frames in Bytes (a partial frame at the end is never played).
  size_t Frames() const;
};

// Feeds a stream voice: writes up to `frames` interleaved float frames (the stream's channel
// count, samples in -1..1) to `out` and returns how many it wrote; fewer than asked ends the
// stream. `deviceFrame` is the output frame at which the first of them sounds. Runs on the
// audio thread with the mixer locked: it must not call the mixer, and should not allocate.
using TStreamFill = std::function<size_t(float* out, size_t frames, int64_t deviceFrame)>;

class TMixer;

// An output device that pulls audio from a mixer.
class TAudioDevice {
 public:
  virtual ~TAudioDevice() = default;
  // Output frames per second.
  virtual int SampleRate() const = 0;
  // Starts pulling audio (the mixer is ready).
  virtual void Start() = 0;
  // The output frame at which an event sent at platform-clock time `clockMicros` sounds.
  virtual int64_t FrameAt(int64_t clockMicros) const = 0;
};

// Makes the output device for `mixer`; returns nullptr (or raises) when there is none.
using TAudioDeviceFactory = std::function<std::unique_ptr<TAudioDevice>(TMixer& mixer)>;

// Installs the factory that AcquireMixer uses (the program installs the SDL device, tests
// the headless one). nullptr removes it. A mixer already open keeps its device.
void SetAudioDeviceFactory(TAudioDeviceFactory factory);

// The program's mixer with its output device, opened on first use and closed when the last
// holder lets go. Raises EDirectSoundError "Unable to use DirectSound" when no device opens.
std::shared_ptr<TMixer> AcquireMixer();

// Something that must see virtual time before the audio of that time is rendered (the
// sequencer on the headless backend). Called with the platform-clock time reached.
using TTimeDriver = std::function<void(int64_t clockMicros)>;

// Mixes up to MaxVoices voices into 16-bit stereo at the device rate. Every method is safe
// to call from any thread while the device renders; Render itself never allocates.
class TMixer {
 public:
  static constexpr int MaxVoices = 128;

  // A mixer rendering at `deviceRate` frames per second (no device: tests call Render).
  explicit TMixer(int deviceRate);
  ~TMixer();
  TMixer(const TMixer&) = delete;
  TMixer& operator=(const TMixer&) = delete;

  int DeviceRate() const { return device_rate_; }

  // Voices are named by a handle > 0. Every call on an unknown handle does nothing (status
  // 0, position 0). Creation raises EDirectSoundError Allocated when all voices are in use,
  // BadFormat for an invalid format.

  // A voice over `buffer` (stopped, position 0, volume 0, pan 0, the buffer's own rate).
  int CreateVoice(std::shared_ptr<const TPcmBuffer> buffer);
  // A new voice sharing the buffer of `voice`, with default settings.
  int DuplicateVoice(int voice);
  // A stream voice of `channels` (1 or 2) at `sampleRate`, fed by `fill`.
  int CreateStream(int channels, int sampleRate, TStreamFill fill);
  // Removes a voice; when this returns, the mixer no longer touches it (nor its fill).
  void DestroyVoice(int voice);

  // Volume in hundredths of a decibel, clamped to VolumeSilent..VolumeFull.
  void SetVolume(int voice, int32_t centibels);
  // Pan, clamped to PanLeft..PanRight.
  void SetPan(int voice, int32_t pan);
  // Playback frequency, clamped to FrequencyMin..FrequencyMax.
  void SetFrequency(int voice, uint32_t hz);
  uint32_t Frequency(int voice) const;
  int32_t Volume(int voice) const;
  int32_t Pan(int voice) const;
  // Starts (or continues) playing from the current position; `loop` wraps at the end.
  void Play(int voice, bool loop);
  // Stops; the position stays where it is.
  void Stop(int voice);
  // Play cursor in bytes of the voice's format (static voices; a stream counts frames fed).
  uint32_t Position(int voice) const;
  // Moves the play cursor to `bytes` (static voices; beyond the end means the end).
  void SetPosition(int voice, uint32_t bytes);
  // VoiceStatus... bits.
  uint32_t Status(int voice) const;

  // Adds a time driver; returns its id. Removing waits for a running call.
  int AddTimeDriver(TTimeDriver driver);
  void RemoveTimeDriver(int id);
  // Calls every time driver (the headless device does, before rendering up to that time).
  void DriveTime(int64_t clockMicros);

  // Renders `frames` stereo frames into `out` (interleaved int16), advancing every playing
  // voice. Called by the device's audio thread.
  void Render(int16_t* out, size_t frames);
  // Output frames rendered so far.
  int64_t FramesRendered() const;

  // The open device, when the mixer came from AcquireMixer (else nullptr).
  TAudioDevice* Device() const { return device_.get(); }

 private:
  friend std::shared_ptr<TMixer> AcquireMixer();

  static constexpr size_t BlockFrames = 512;
  static constexpr size_t StreamChunkFrames = 256;

  struct TVoice {
    bool InUse = false;
    bool Playing = false;
    bool Looping = false;
    int Generation = 0;
    std::shared_ptr<const TPcmBuffer> Buffer;  // static voices
    const uint8_t* Data = nullptr;
    size_t Frames = 0;
    int Channels = 2;
    int Bits = 16;
    int SourceRate = 0;
    TStreamFill Fill;  // stream voices
    std::vector<float> Chunk;
    size_t ChunkFrames = 0;
    size_t ChunkPos = 0;
    bool StreamEnded = false;
    bool Primed = false;  // resampling: Cur and Next hold the frames around the cursor
    bool CurValid = false;
    bool NextValid = false;
    float Cur[2] = {0, 0};
    float Next[2] = {0, 0};
    uint64_t Fed = 0;   // stream frames taken from the fill
    uint64_t Pos = 0;   // 32.32 fixed point, frames (static voices)
    uint32_t Frac = 0;  // stream voices: fraction between Cur and Next
    uint64_t Step = 0;
    uint32_t Frequency = 0;
    int32_t Volume = 0;
    int32_t Pan = 0;
    float GainL = 1;
    float GainR = 1;
  };

  TVoice* Find(int voice);
  const TVoice* Find(int voice) const;
  int Allocate();
  void UpdateGains(TVoice& v);
  void UpdateStep(TVoice& v);
  void MixStatic(TVoice& v, float* acc, size_t frames);
  void MixStream(TVoice& v, float* acc, size_t frames, int64_t firstFrame);
  bool PullStreamFrame(TVoice& v, int64_t deviceFrame, float* frame);

  int device_rate_;
  mutable std::mutex mutex_;
  std::array<TVoice, MaxVoices> voices_;
  std::array<float, BlockFrames * 2> acc_{};
  std::array<float, BlockFrames * 2> direct_{};
  int64_t frames_rendered_ = 0;

  std::mutex driver_mutex_;
  std::vector<std::pair<int, TTimeDriver>> drivers_;
  int next_driver_ = 1;

  std::unique_ptr<TAudioDevice> device_;  // last: stopped before the voices go
};

}  // namespace tessel
