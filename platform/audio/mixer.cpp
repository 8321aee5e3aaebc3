/*
 * Mixes static and stream voices into 16-bit stereo blocks that an output device pulls through
 * Render. Control calls find a voice by handle and change its gains, step or cursor under the same
 * mutex Render holds, so a change takes effect between Render calls, not inside one. Render clears
 * a float accumulator, lets each playing voice add its resampled frames, then clips the sum to 16
 * bits. AcquireMixer shares one mixer through a weak pointer and gives it its device before
 * starting it. Time drivers have a separate lock.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessel {

const char* const SUnableToUseDirectSound = "Unable to use DirectSound";

namespace {

// A step of exactly one source frame per output frame in 32.32 fixed point.
constexpr uint64_t kUnity = uint64_t{1} << 32;
// Keeps handles within a positive int: the largest is 128 + (2^20 - 1) * 128 = 2^27.
constexpr int kMaxGeneration = 1 << 20;
constexpr double kCentibelsPerDecade = 2000.0;

// Indexed by the numeric value of TSoundDeviceCode, so the order must match that enum: BadFormat
// is 10 and entry 10 is DSERR_BADFORMAT.
const char* const kCodeNames[] = {
    "",
    "DSERR_UNSUPPORTED",
    "DSERR_GENERIC",
    "DSERR_NOAGGREGATION",
    "DSERR_OUTOFMEMORY",
    "DSERR_INVALIDPARAM",
    "DSERR_ALLOCATED",
    "DSERR_CONTROLUNAVAIL",
    "DSERR_INVALIDCALL",
    "DSERR_PRIOLEVELNEEDED",
    "DSERR_BADFORMAT",
    "DSERR_NODRIVER",
    "DSERR_ALREADYINITIALIZED",
    "DSERR_BUFFERLOST",
    "DSERR_OTHERAPPHASPRIO",
    "DSERR_UNINITIALIZED",
};
constexpr int32_t kCodeCount = sizeof(kCodeNames) / sizeof(kCodeNames[0]);

// Guards both the factory and the weak pointer below, so two first callers cannot open two
// devices.
std::mutex factory_mutex;
TAudioDeviceFactory device_factory;
std::weak_ptr<TMixer> open_mixer;

// Scales a sample to -1..1. For 8 bits, 128 gives 0 and 0 gives -1; for 16 bits, the bytes 00 80
// form -32768 and give -1. Building the value byte by byte makes it independent of alignment and
// host byte order.
float SampleAt(const uint8_t* data, size_t frame, int channel, int channels, int bits) {
  const size_t index = frame * channels + channel;
  if (bits == 8) return (static_cast<float>(data[index]) - 128.0f) * (1.0f / 128.0f);
  const int16_t s = static_cast<int16_t>(data[index * 2] | (data[index * 2 + 1] << 8));
  return static_cast<float>(s) * (1.0f / 32768.0f);
}

}  // namespace

std::string DirectSoundErrorName(int32_t code) {
  if (code <= 0 || code >= kCodeCount) return "Unspecified error";
  return kCodeNames[code];
}

EDirectSoundError::EDirectSoundError(TSoundDeviceCode code)
    : Exception("DirectSound Error\r(" + DirectSoundErrorName(static_cast<int32_t>(code)) + ")"),
      Code(static_cast<int32_t>(code)) {}

EDirectSoundError::EDirectSoundError() : Exception(SUnableToUseDirectSound), Code(0) {}

double VolumeToGain(int32_t centibels) {
  if (centibels <= VolumeSilent) return 0.0;
  if (centibels >= VolumeFull) return 1.0;
  return std::pow(10.0, centibels / kCentibelsPerDecade);
}

// A pan of 2000 leaves the right side at 1 and gives the left VolumeToGain(-2000) = 0.1.
void PanToGains(int32_t pan, double& left, double& right) {
  left = 1.0;
  right = 1.0;
  if (pan < 0) right = VolumeToGain(std::max(pan, PanLeft));
  if (pan > 0) left = VolumeToGain(-std::min(pan, PanRight));
}

bool TPcmFormat::Valid() const {
  return (Channels == 1 || Channels == 2) && (BitsPerSample == 8 || BitsPerSample == 16) &&
         SampleRate >= 1 && SampleRate <= 1000000;
}

size_t TPcmBuffer::Frames() const {
  const int align = Format.BlockAlign();
  return align > 0 ? Bytes.size() / static_cast<size_t>(align) : 0;
}

void SetAudioDeviceFactory(TAudioDeviceFactory factory) {
  std::lock_guard lock(factory_mutex);
  device_factory = std::move(factory);
}

// The factory and the device's Start run with factory_mutex held, so neither may call AcquireMixer
// or SetAudioDeviceFactory on this thread: the mutex is not recursive.
std::shared_ptr<TMixer> AcquireMixer() {
  std::lock_guard lock(factory_mutex);
  if (auto mixer = open_mixer.lock()) return mixer;
  if (!device_factory) throw EDirectSoundError();
  auto mixer = std::make_shared<TMixer>(44100);
  mixer->device_ = device_factory(*mixer);
  if (!mixer->device_) throw EDirectSoundError();
  // The device decides the rate; nothing has rendered or made a voice yet.
  mixer->device_rate_ = std::max(mixer->device_->SampleRate(), 1);
  mixer->device_->Start();
  // Published only after Start returns, so a device that raises leaves no half-open mixer for
  // later callers.
  open_mixer = mixer;
  return mixer;
}

// A rate below 1 becomes 1, because UpdateStep divides by it.
TMixer::TMixer(int deviceRate) : device_rate_(std::max(deviceRate, 1)) {}

TMixer::~TMixer() {
  device_.reset();
}

// Splits the handle back into slot and generation: 129 is slot 0, generation 1. A handle kept
// after its voice was destroyed fails the InUse or generation test, so it does not reach the
// slot's next user. The caller must hold mutex_.
TMixer::TVoice* TMixer::Find(int voice) {
  if (voice <= 0) return nullptr;
  const int slot = (voice - 1) % MaxVoices;
  const int generation = (voice - 1) / MaxVoices;
  TVoice& v = voices_[slot];
  return v.InUse && v.Generation == generation ? &v : nullptr;
}

const TMixer::TVoice* TMixer::Find(int voice) const {
  return const_cast<TMixer*>(this)->Find(voice);
}

int TMixer::Allocate() {
  for (int slot = 0; slot < MaxVoices; ++slot) {
    TVoice& v = voices_[slot];
    if (v.InUse) continue;
    // Each reuse of a slot raises its generation, which makes older handles to it stale until the
    // count wraps after 2^20 uses.
    const int generation = (v.Generation + 1) % kMaxGeneration;
    v = TVoice{};
    v.InUse = true;
    v.Generation = generation;
    return slot + 1 + generation * MaxVoices;
  }
  throw EDirectSoundError(TSoundDeviceCode::Allocated);
}

void TMixer::UpdateGains(TVoice& v) {
  double left, right;
  PanToGains(v.Pan, left, right);
  const double gain = VolumeToGain(v.Volume);
  v.GainL = static_cast<float>(gain * left);
  v.GainR = static_cast<float>(gain * right);
}

// Source frames per output frame in 32.32 fixed point: 22050 Hz on a 44100 Hz device gives 0.5,
// stored as 0x80000000.
void TMixer::UpdateStep(TVoice& v) {
  v.Step = (static_cast<uint64_t>(v.Frequency) << 32) / static_cast<uint64_t>(device_rate_);
  if (v.Step == 0) v.Step = 1;
}

int TMixer::CreateVoice(std::shared_ptr<const TPcmBuffer> buffer) {
  if (!buffer || !buffer->Format.Valid()) throw EDirectSoundError(TSoundDeviceCode::BadFormat);
  std::lock_guard lock(mutex_);
  const int handle = Allocate();
  TVoice& v = *Find(handle);
  v.Data = buffer->Bytes.data();
  v.Frames = buffer->Frames();
  v.Channels = buffer->Format.Channels;
  v.Bits = buffer->Format.BitsPerSample;
  v.SourceRate = buffer->Format.SampleRate;
  // Moved last, since the lines above still read through `buffer`. The voice's share keeps the
  // bytes that Data points to alive.
  v.Buffer = std::move(buffer);
  v.Frequency = std::clamp(static_cast<uint32_t>(v.SourceRate), FrequencyMin, FrequencyMax);
  UpdateStep(v);
  UpdateGains(v);
  return handle;
}

// Stream voices have no Buffer and raise InvalidCall, as unknown handles do. The lock is dropped
// before CreateVoice takes it again; the copied pointer keeps the samples alive even if the source
// voice is destroyed in between.
int TMixer::DuplicateVoice(int voice) {
  std::shared_ptr<const TPcmBuffer> buffer;
  {
    std::lock_guard lock(mutex_);
    const TVoice* v = Find(voice);
    if (!v || !v->Buffer) throw EDirectSoundError(TSoundDeviceCode::InvalidCall);
    buffer = v->Buffer;
  }
  return CreateVoice(std::move(buffer));
}

int TMixer::CreateStream(int channels, int sampleRate, TStreamFill fill) {
  if ((channels != 1 && channels != 2) || sampleRate < 1 || !fill)
    throw EDirectSoundError(TSoundDeviceCode::BadFormat);
  // Allocated before locking, so the audio thread does not wait on it.
  std::vector<float> chunk(StreamChunkFrames * channels);
  std::lock_guard lock(mutex_);
  const int handle = Allocate();
  TVoice& v = *Find(handle);
  v.Channels = channels;
  v.SourceRate = sampleRate;
  v.Fill = std::move(fill);
  v.Chunk = std::move(chunk);
  v.Frequency = std::clamp(static_cast<uint32_t>(sampleRate), FrequencyMin, FrequencyMax);
  UpdateStep(v);
  UpdateGains(v);
  return handle;
}

void TMixer::DestroyVoice(int voice) {
  // Released outside the lock: freeing the buffer or the fill's captures may take time.
  std::shared_ptr<const TPcmBuffer> buffer;
  TStreamFill fill;
  std::vector<float> chunk;
  {
    std::lock_guard lock(mutex_);
    TVoice* v = Find(voice);
    if (!v) return;
    buffer = std::move(v->Buffer);
    fill = std::move(v->Fill);
    chunk = std::move(v->Chunk);
    const int generation = v->Generation;
    *v = TVoice{};
    // The generation survives the wipe so that the next Allocate counts on from it.
    v->Generation = generation;
  }
}

void TMixer::SetVolume(int voice, int32_t centibels) {
  std::lock_guard lock(mutex_);
  if (TVoice* v = Find(voice)) {
    v->Volume = std::clamp(centibels, VolumeSilent, VolumeFull);
    UpdateGains(*v);
  }
}

void TMixer::SetPan(int voice, int32_t pan) {
  std::lock_guard lock(mutex_);
  if (TVoice* v = Find(voice)) {
    v->Pan = std::clamp(pan, PanLeft, PanRight);
    UpdateGains(*v);
  }
}

void TMixer::SetFrequency(int voice, uint32_t hz) {
  std::lock_guard lock(mutex_);
  if (TVoice* v = Find(voice)) {
    v->Frequency = std::clamp(hz, FrequencyMin, FrequencyMax);
    UpdateStep(*v);
  }
}

uint32_t TMixer::Frequency(int voice) const {
  std::lock_guard lock(mutex_);
  const TVoice* v = Find(voice);
  return v ? v->Frequency : 0;
}

int32_t TMixer::Volume(int voice) const {
  std::lock_guard lock(mutex_);
  const TVoice* v = Find(voice);
  return v ? v->Volume : 0;
}

int32_t TMixer::Pan(int voice) const {
  std::lock_guard lock(mutex_);
  const TVoice* v = Find(voice);
  return v ? v->Pan : 0;
}

void TMixer::Play(int voice, bool loop) {
  std::lock_guard lock(mutex_);
  if (TVoice* v = Find(voice)) {
    v->Looping = loop;
    // An empty static buffer never starts playing.
    v->Playing = v->Fill ? true : v->Frames > 0;
    v->StreamEnded = false;
    // A once-only voice that stands at its end starts over, as a finished buffer does.
    if (!v->Fill && (v->Pos >> 32) >= v->Frames) v->Pos = 0;
  }
}

void TMixer::Stop(int voice) {
  std::lock_guard lock(mutex_);
  if (TVoice* v = Find(voice)) v->Playing = false;
}

// Stream frames count as 4-byte floats per channel, so 100 stereo frames are 800 bytes. A static
// cursor may stand past the end until the next mix wraps or stops it, hence the limit to Frames.
// Results too large for 32 bits saturate.
uint32_t TMixer::Position(int voice) const {
  std::lock_guard lock(mutex_);
  const TVoice* v = Find(voice);
  if (!v) return 0;
  const int align = v->Channels * (v->Fill ? 4 : v->Bits / 8);
  const uint64_t frame = v->Fill ? v->Fed : std::min<uint64_t>(v->Pos >> 32, v->Frames);
  return static_cast<uint32_t>(std::min<uint64_t>(frame * align, UINT32_MAX));
}

void TMixer::SetPosition(int voice, uint32_t bytes) {
  std::lock_guard lock(mutex_);
  TVoice* v = Find(voice);
  if (!v || v->Fill) return;
  // Rounds down to a whole frame: 7 bytes of 16-bit stereo give frame 1.
  const uint64_t frame =
      std::min<uint64_t>(bytes / static_cast<uint32_t>(v->Channels * v->Bits / 8), v->Frames);
  v->Pos = frame << 32;
}

uint32_t TMixer::Status(int voice) const {
  std::lock_guard lock(mutex_);
  const TVoice* v = Find(voice);
  if (!v || !v->Playing) return 0;
  return VoiceStatusPlaying | (v->Looping ? VoiceStatusLooping : 0);
}

int TMixer::AddTimeDriver(TTimeDriver driver) {
  std::lock_guard lock(driver_mutex_);
  const int id = next_driver_++;
  drivers_.emplace_back(id, std::move(driver));
  return id;
}

void TMixer::RemoveTimeDriver(int id) {
  std::lock_guard lock(driver_mutex_);
  std::erase_if(drivers_, [id](const auto& entry) { return entry.first == id; });
}

// Drivers run under driver_mutex_ but not mutex_, so they may control voices, but adding or
// removing a driver from inside one would deadlock.
void TMixer::DriveTime(int64_t clockMicros) {
  std::lock_guard lock(driver_mutex_);
  for (auto& entry : drivers_) entry.second(clockMicros);
}

int64_t TMixer::FramesRendered() const {
  std::lock_guard lock(mutex_);
  return frames_rendered_;
}

void TMixer::MixStatic(TVoice& v, float* acc, size_t frames) {
  const size_t total = v.Frames;
  for (size_t i = 0; i < frames; ++i) {
    size_t index = static_cast<size_t>(v.Pos >> 32);
    if (index >= total) {
      if (!v.Looping || total == 0) {
        v.Playing = false;
        // Parks the cursor exactly at the end, where Play recognises a finished voice and rewinds
        // it.
        v.Pos = static_cast<uint64_t>(total) << 32;
        return;
      }
      // A remainder rather than one subtraction, since a large step can pass a short loop several
      // times: with 3 frames, position 7.5 becomes 1.5.
      v.Pos %= static_cast<uint64_t>(total) << 32;
      index = static_cast<size_t>(v.Pos >> 32);
    }
    size_t next = index + 1;
    // The last frame blends into the first when looping; otherwise it is held.
    if (next >= total) next = v.Looping ? 0 : index;
    const float t = static_cast<float>(static_cast<uint32_t>(v.Pos)) * (1.0f / 4294967296.0f);
    float l = SampleAt(v.Data, index, 0, v.Channels, v.Bits);
    float ln = SampleAt(v.Data, next, 0, v.Channels, v.Bits);
    l += (ln - l) * t;
    float r = l;
    if (v.Channels == 2) {
      r = SampleAt(v.Data, index, 1, v.Channels, v.Bits);
      const float rn = SampleAt(v.Data, next, 1, v.Channels, v.Bits);
      r += (rn - r) * t;
    }
    acc[i * 2] += l * v.GainL;
    acc[i * 2 + 1] += r * v.GainR;
    v.Pos += v.Step;
  }
}

// Serves one source frame from the chunk, refilling it when used up. A short fill marks the end,
// but its frames are still served before this returns false. On failure the frame is zeroed, so
// the stream's last frame fades towards silence.
bool TMixer::PullStreamFrame(TVoice& v, int64_t deviceFrame, float* frame) {
  if (v.ChunkPos >= v.ChunkFrames) {
    frame[0] = frame[1] = 0;
    if (v.StreamEnded) return false;
    v.ChunkFrames =
        std::min(v.Fill(v.Chunk.data(), StreamChunkFrames, deviceFrame), StreamChunkFrames);
    v.ChunkPos = 0;
    if (v.ChunkFrames < StreamChunkFrames) v.StreamEnded = true;
    if (v.ChunkFrames == 0) return false;
  }
  const float* src = v.Chunk.data() + v.ChunkPos * v.Channels;
  frame[0] = src[0];
  frame[1] = v.Channels == 2 ? src[1] : src[0];
  ++v.ChunkPos;
  ++v.Fed;
  return true;
}

void TMixer::MixStream(TVoice& v, float* acc, size_t frames, int64_t firstFrame) {
  // Once primed, a voice stays on the resampling path even if its step returns to unity, because
  // Cur, Next and the chunk hold frames already taken from the fill.
  if (v.Step == kUnity && !v.Primed) {
    // At the device rate the fill writes straight into the block, so each output frame
    // is the one the fill was told.
    const size_t got = std::min(v.Fill(direct_.data(), frames, firstFrame), frames);
    for (size_t i = 0; i < got; ++i) {
      const float l = direct_[i * v.Channels];
      const float r = v.Channels == 2 ? direct_[i * 2 + 1] : l;
      acc[i * 2] += l * v.GainL;
      acc[i * 2 + 1] += r * v.GainR;
    }
    v.Fed += got;
    if (got < frames) {
      v.StreamEnded = true;
      v.Playing = false;
    }
    return;
  }
  if (!v.Primed) {
    v.CurValid = PullStreamFrame(v, firstFrame, v.Cur);
    v.NextValid = PullStreamFrame(v, firstFrame, v.Next);
    v.Primed = true;
  }
  for (size_t i = 0; i < frames; ++i) {
    if (!v.CurValid) {
      v.Playing = false;
      return;
    }
    const float t = static_cast<float>(v.Frac) * (1.0f / 4294967296.0f);
    acc[i * 2] += (v.Cur[0] + (v.Next[0] - v.Cur[0]) * t) * v.GainL;
    acc[i * 2 + 1] += (v.Cur[1] + (v.Next[1] - v.Cur[1]) * t) * v.GainR;
    // The sum's high half is the number of source frames to move on, the low half the new
    // fraction: 0.75 + 0.5 moves one frame and leaves 0.25.
    uint64_t advance = static_cast<uint64_t>(v.Frac) + v.Step;
    v.Frac = static_cast<uint32_t>(advance);
    for (advance >>= 32; advance > 0 && v.CurValid; --advance) {
      v.Cur[0] = v.Next[0];
      v.Cur[1] = v.Next[1];
      v.CurValid = v.NextValid;
      v.NextValid = PullStreamFrame(v, firstFrame + static_cast<int64_t>(i), v.Next);
    }
  }
}

// Works in blocks of at most 512 frames, the size of the scratch arrays: 1200 frames become 512,
// 512 and 176. Fills run with mutex_ held, so a fill that calls a locking mixer method deadlocks.
void TMixer::Render(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  while (frames > 0) {
    const size_t block = std::min(frames, BlockFrames);
    std::fill(acc_.begin(), acc_.begin() + block * 2, 0.0f);
    for (TVoice& v : voices_) {
      if (!v.InUse || !v.Playing) continue;
      if (v.Fill)
        MixStream(v, acc_.data(), block, frames_rendered_);
      else
        MixStatic(v, acc_.data(), block);
    }
    for (size_t i = 0; i < block * 2; ++i) {
      // Clips loud sums instead of letting them wrap: 1.0 scales to 32768 and becomes 32767.
      const float s = std::clamp(acc_[i] * 32768.0f, -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(std::lrint(s));
    }
    out += block * 2;
    frames -= block;
    // Advanced per block, so the next block's fills are told the right first output frame.
    frames_rendered_ += static_cast<int64_t>(block);
  }
}

}  // namespace tessel
