/*
 * Plays timed MIDI messages through FluidSynth as a stream voice of the mixer. Senders do not
 * touch the synthesizer: Push stamps each message with a device frame and queues it, with long
 * messages keeping their bytes in a second ring. When the mixer asks for audio, Fill renders up to
 * each due message, applies it and goes on, so notes start at their own frame and not at block
 * edges. `queue_mutex_` guards both rings, the counters and the synthesizer.
 */
#include "platform/audio/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace tessel {

const char* const SoundFontVariable = "TESSEL_SOUNDFONT";

namespace {

const char* const kSoundFontFolder = "/usr/share/sounds/sf2";
const char* const kDefaultSoundFont = "timgm6mb.sf2";
constexpr double kGain = 0.6;
constexpr int kPolyphony = 96;

std::mutex soundfont_mutex;
std::string soundfont_setting;

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7F may be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void SilenceLog(int, const char*, void*) {}

}  // namespace

EMidiError::EMidiError(const std::string& reason) : Exception("MIDI Error\r(" + reason + ")") {}

void SetSoundFontPath(const std::string& path) {
  std::lock_guard lock(soundfont_mutex);
  soundfont_setting = path;
}

// The path set by SetSoundFontPath wins, then the environment variable, then the system folder;
// the first two are returned without checking that the file exists. An empty result means no font
// was found.
std::string FindSoundFont() {
  {
    std::lock_guard lock(soundfont_mutex);
    if (!soundfont_setting.empty()) return soundfont_setting;
  }
  if (const char* env = std::getenv(SoundFontVariable); env && *env) return env;
  // With an error code given, a missing folder yields an empty walk instead of an exception.
  std::error_code error;
  std::vector<std::filesystem::path> fonts;
  for (const auto& entry : std::filesystem::directory_iterator(kSoundFontFolder, error)) {
    if (Lower(entry.path().extension().string()) == ".sf2") fonts.push_back(entry.path());
  }
  // Folder order is unspecified; sorting makes the fallback choice repeatable.
  std::sort(fonts.begin(), fonts.end());
  for (const auto& f : fonts)
    if (Lower(f.filename().string()) == kDefaultSoundFont) return f.string();
  return fonts.empty() ? std::string() : fonts.front().string();
}

// Owns the FluidSynth handles, so a constructor that throws halfway still frees them. The
// synthesizer goes first because it uses the settings.
struct TMidiSynth::TFluid {
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  ~TFluid() {
    if (Synth) delete_fluid_synth(Synth);
    if (Settings) delete_fluid_settings(Settings);
  }
};

TMidiSynth::TMidiSynth() : queue_(QueueCapacity), long_bytes_(LongBytesCapacity) {
  soundfont_ = FindSoundFont();
  if (soundfont_.empty()) throw EMidiError("no SoundFont");
  try {
    mixer_ = AcquireMixer();
  } catch (const Exception& e) {
    throw EMidiError(e.Message);
  }
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, &SilenceLog, nullptr);
  fluid_ = std::make_unique<TFluid>();
  fluid_->Settings = new_fluid_settings();
  if (!fluid_->Settings) throw EMidiError("synthesizer");
  // The synthesizer takes its settings when it is created, so these calls must come before
  // new_fluid_synth. Using the device's own rate makes one rendered frame one device frame.
  fluid_settings_setnum(fluid_->Settings, "synth.sample-rate", mixer_->DeviceRate());
  fluid_settings_setnum(fluid_->Settings, "synth.gain", kGain);
  fluid_settings_setint(fluid_->Settings, "synth.polyphony", kPolyphony);
  // Chorus and reverb cost more than all the voices of a busy song; game music is mixed dry.
  fluid_settings_setint(fluid_->Settings, "synth.chorus.active", 0);
  fluid_settings_setint(fluid_->Settings, "synth.reverb.active", 0);
  // Every call into the synthesizer comes from the render, under the mixer's lock.
  fluid_settings_setint(fluid_->Settings, "synth.threadsafe-api", 0);
  fluid_->Synth = new_fluid_synth(fluid_->Settings);
  if (!fluid_->Synth) throw EMidiError("synthesizer");
  if (fluid_synth_sfload(fluid_->Synth, soundfont_.c_str(), 1) == FLUID_FAILED)
    throw EMidiError("cannot load " + soundfont_);
  // Linear interpolation: a small SoundFont's samples gain nothing audible from more.
  fluid_synth_set_interp_method(fluid_->Synth, -1, FLUID_INTERP_LINEAR);
  // Created after the font is loaded, because Fill uses the synthesizer as soon as the mixer asks
  // for audio.
  voice_ = mixer_->CreateStream(
      2, mixer_->DeviceRate(),
      [this](float* out, size_t frames, int64_t first) { return Fill(out, frames, first); });
  mixer_->Play(voice_, true);
}

TMidiSynth::~TMidiSynth() {
  // The voice goes first, while the synthesizer and queue that its callback uses still exist.
  if (mixer_ && voice_) mixer_->DestroyVoice(voice_);
}

void TMidiSynth::Push(const TQueued& entry, const uint8_t* data) {
  // `entry.Frame` arrives as clock microseconds and is stored as a device frame. Without a device
  // it becomes 0, and Fill treats such a message as due at once.
  const int64_t frame = mixer_->Device() ? mixer_->Device()->FrameAt(entry.Frame) : 0;
  std::lock_guard lock(queue_mutex_);
  // A message is queued whole or counted as dropped; a long one needs both a free slot and room
  // for all its bytes.
  if (count_ == QueueCapacity || entry.Length > LongBytesCapacity - long_used_) {
    ++dropped_;
    return;
  }
  TQueued& slot = queue_[(head_ + count_) % QueueCapacity];
  slot = entry;
  slot.Frame = frame;
  ++count_;
  for (uint32_t i = 0; i < entry.Length; ++i)
    long_bytes_[(long_head_ + long_used_ + i) % LongBytesCapacity] = data[i];
  long_used_ += entry.Length;
}

void TMidiSynth::SendShort(uint32_t message, int64_t clockMicros) {
  const uint32_t status = message & 0xFF;
  // Accepts channel messages only: a first byte below 0x80 is data without a status, and 0xF0 and
  // up are system messages.
  if (status < 0x80 || status >= 0xF0) return;
  Push({clockMicros, message & 0xFFFFFF, 0}, nullptr);
}

void TMidiSynth::SendLong(const uint8_t* data, size_t size, int64_t clockMicros) {
  if (size < 2 || data[0] != 0xF0) return;
  if (size > MaxLongMessage) {
    std::lock_guard lock(queue_mutex_);
    ++dropped_;
    return;
  }
  Push({clockMicros, 0, static_cast<uint32_t>(size)}, data);
}

void TMidiSynth::Reset(int64_t clockMicros) {
  Push({clockMicros, ResetMarker, 0}, nullptr);
}

int TMidiSynth::ActiveVoices() const {
  // Fill holds this mutex while rendering, so the synthesizer, whose own locking is switched off,
  // is not read in the middle of a render.
  std::lock_guard lock(queue_mutex_);
  return fluid_synth_get_active_voice_count(fluid_->Synth);
}

uint64_t TMidiSynth::Dropped() const {
  std::lock_guard lock(queue_mutex_);
  return dropped_;
}

uint64_t TMidiSynth::Delivered() const {
  std::lock_guard lock(queue_mutex_);
  return delivered_;
}

int64_t TMidiSynth::LastDeliveredFrame() const {
  std::lock_guard lock(queue_mutex_);
  return last_frame_;
}

// Runs with `queue_mutex_` already held by Fill.
void TMidiSynth::Apply(const TQueued& e) {
  fluid_synth_t* s = fluid_->Synth;
  if (e.Message == ResetMarker) {
    fluid_synth_system_reset(s);
    return;
  }
  if (e.Length > 0) {
    // Long bytes lie in queue order without separators, so each message must take out exactly its
    // Length, or those after it would read the wrong bytes.
    for (uint32_t i = 0; i < e.Length; ++i) {
      long_scratch_[i] = long_bytes_[long_head_];
      long_head_ = (long_head_ + 1) % LongBytesCapacity;
    }
    long_used_ -= e.Length;
    // The synthesizer takes the body between F0 and the closing F7.
    int length = static_cast<int>(e.Length) - 1;
    // F0, four bytes and F7 make Length 6, and 4 bytes are passed on. A message without the
    // closing F7 loses only its F0.
    if (long_scratch_[e.Length - 1] == 0xF7) --length;
    if (length > 0)
      fluid_synth_sysex(s, reinterpret_cast<const char*>(long_scratch_.data() + 1), length, nullptr,
                        nullptr, nullptr, 0);
    return;
  }
  // The status is in the low byte: 0x643C90 is a note-on for channel 0, key 60, velocity 100.
  const int channel = static_cast<int>(e.Message & 0x0F);
  const int d1 = static_cast<int>((e.Message >> 8) & 0x7F);
  const int d2 = static_cast<int>((e.Message >> 16) & 0x7F);
  switch (e.Message & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(s, channel, d1);
      break;
    case 0x90:
      fluid_synth_noteon(s, channel, d1, d2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(s, channel, d1, d2);
      break;
    case 0xB0:
      fluid_synth_cc(s, channel, d1, d2);
      break;
    case 0xC0:
      fluid_synth_program_change(s, channel, d1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(s, channel, d1);
      break;
    case 0xE0:
      // Two 7-bit halves, low first, make a value from 0 to 16383; 0 and 64 give 8192, the centre.
      fluid_synth_pitch_bend(s, channel, d1 | (d2 << 7));
      break;
    default:
      break;
  }
}

// For a block of 512 frames starting at frame 1000, a message stamped 1100 makes Fill render 100
// frames, apply it, then render the other 412.
size_t TMidiSynth::Fill(float* out, size_t frames, int64_t firstFrame) {
  std::lock_guard lock(queue_mutex_);
  size_t done = 0;
  const auto render = [&](size_t until) {
    if (until <= done) return;
    const int n = static_cast<int>(until - done);
    // Left and right go to the same buffer at offsets 0 and 1 with a step of 2, which gives
    // interleaved stereo.
    fluid_synth_write_float(fluid_->Synth, n, out + done * 2, 0, 2, out + done * 2, 1, 2);
    done = until;
  };
  while (count_ > 0) {
    const TQueued& e = queue_[head_];
    const int64_t end = firstFrame + static_cast<int64_t>(frames);
    // Messages leave in the order they were queued, so one due later also holds back those behind
    // it, even if they carry an earlier stamp.
    if (e.Frame >= end) break;
    // A message stamped before this block is late: it goes out at the block's start.
    const size_t at = e.Frame <= firstFrame ? 0 : static_cast<size_t>(e.Frame - firstFrame);
    // Rendered audio cannot be taken back, so a message stamped earlier than the one before it is
    // applied at the point already reached.
    render(std::max(at, done));
    Apply(e);
    last_frame_ = firstFrame + static_cast<int64_t>(done);
    ++delivered_;
    head_ = (head_ + 1) % QueueCapacity;
    --count_;
  }
  render(frames);
  return frames;
}

}  // namespace tessel
