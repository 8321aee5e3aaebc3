/*
 * Sequences a loaded song against a microsecond clock. Play rewinds the shared TCore state; after
 * that Tick, driven by the timer thread or by virtual time, walks through the start-up stages,
 * then advances the song position and sends the events that have come due. Exclusive messages and
 * tempo changes are posted to the main thread with the song generation they belong to, and Stop
 * raises that generation so that pending posts turn stale. TCore's own methods take no lock: the
 * caller must hold Mutex, which is not recursive, so code under the lock calls them and not the
 * locking methods of TMidiPlayer.
 */
#include "media/sound/midi_player.h"

#include <algorithm>
#include <array>

#include "media/sound/mul_div.h"
#include "platform/main_thread.h"

namespace tessel {

namespace {

constexpr int kChannels = 16;
constexpr int32_t kNeutralPanpot = 50;
constexpr int32_t kFullVolume = 100;
constexpr int32_t kNormalSpeed = 100;
constexpr int32_t kMaxSpeed = 10000;
constexpr int32_t kFullLevel = 100;
constexpr int16_t kStartChannelVolume = 100;
constexpr int16_t kStartChannelPan = 64;
constexpr int32_t kMaxController = 127;

// Start-up schedule, in ms after the start time.
constexpr int64_t kResetAt = 50;
constexpr int64_t kBendRangeAt = 100;
constexpr int64_t kVolumesAt = 120;
constexpr int64_t kPansAt = 130;
constexpr int64_t kPlaybackAt = 140;
constexpr int64_t kVolumeResendMs = 100;
// A timer thread that is late by no more than this runs the missed periods back to back: 30 ms
// late means about 30 steps without a sleep.
constexpr int64_t kMaxCatchUpMicros = 100000;

constexpr uint32_t kController = 0xB0;
constexpr uint32_t kNoteOn = 0x90;
constexpr uint8_t kVolumeController = 7;
constexpr uint8_t kPanController = 10;
constexpr uint8_t kDataEntry = 6;
constexpr uint8_t kDataEntryFine = 38;
constexpr uint8_t kSustain = 64;
constexpr uint8_t kRpnFine = 100;
constexpr uint8_t kRpnCoarse = 101;
constexpr uint8_t kLoopController = 111;
constexpr uint8_t kResetControllers = 121;
constexpr uint8_t kAllNotesOff = 123;
constexpr uint8_t kBendRangeSemitones = 2;

constexpr int kMaxStepDivisor = 128;
constexpr uint32_t kStepFactorLimit = 65536;
constexpr uint32_t kFallbackDivisor = 1024;

// Packs a controller message with the status in the low byte: channel 2, controller 7, value 100
// gives 0x6407B2. The value must already be within 0..127 and the channel within 0..15, since
// neither is masked here.
uint32_t ControllerMessage(int channel, uint8_t controller, int32_t value) {
  return kController | static_cast<uint32_t>(channel) | (static_cast<uint32_t>(controller) << 8) |
         (static_cast<uint32_t>(value) << 16);
}

}  // namespace

// Everything the sequencer thread and the main thread share, under one lock. Main-thread
// hand-offs hold it weakly and check the song generation, so a hand-off for a song that has
// since been stopped, replaced or freed does nothing.
struct TMidiPlayer::TCore {
  std::mutex Mutex;
  std::unique_ptr<TMidiOut> Out;
  std::string FileName;
  TMidiSong Song;
  bool HasSong = false;
  bool Playing = false;
  bool Looped = false;
  uint32_t Tempo = DefaultMidiTempo;
  // The tempo with the speed worked in, in microseconds per quarter note. It must stay at least 1,
  // because AdvanceTicks divides by it.
  uint32_t Step = DefaultMidiTempo;
  // The volumes and pans the song last asked for, before the player's own settings, so that
  // ApplyVolume and ApplyPan can work them out afresh after a change.
  std::array<int16_t, kChannels> ChannelVolumes{};
  std::array<int16_t, kChannels> ChannelPans{};
  size_t NextIndex = 0;
  uint32_t SongPosition = 0;
  uint64_t Remainder = 0;
  int32_t Panpot = kNeutralPanpot;
  int32_t Volume = kFullVolume;
  int32_t Speed = kNormalSpeed;
  bool FadingIn = false;
  bool FadingOut = false;
  int32_t FadeTime = 0;
  int32_t FadeLevel = kFullLevel;
  int32_t FadeStartLevel = 0;
  // Start-up progress: 0 reset handed over, 1 reset sent, 2 bend range, 3 volumes, 4 pans. Play
  // clears them and Stop does not; the volume, fade and panpot setters send at once only when
  // stage 3 or 4 is done, and otherwise leave it to that stage.
  std::array<bool, 5> Stages{};
  // Set while an exclusive message of the song waits for the main thread. Tick returns early
  // meanwhile, so song time stands still and no later event overtakes the message.
  bool AwaitingLong = false;
  int64_t FadeStart = 0;
  int64_t LastVolumeSend = 0;
  int64_t StartTime = 0;
  uint64_t Generation = 0;

  int32_t Division() const { return HasSong ? Song.Division : DefaultMidiDivision; }
  void ComputeStep() { Step = TMidiPlayer::ComputeStep(Tempo, static_cast<uint32_t>(Speed)); }

  void Send(uint32_t message, int64_t now) { Out->SendShort(message, now); }

  // Works in microseconds times division, so no fraction of a tick is lost. With division 96 and
  // step 500000 each period adds 96000: five periods give 480000 and no tick, the sixth gives
  // 576000, one tick and a remainder of 76000.
  void AdvanceTicks() {
    const uint64_t t =
        static_cast<uint64_t>(PeriodMicros) * static_cast<uint64_t>(Division()) + Remainder;
    const uint64_t ticks = t / Step;
    Remainder = t - ticks * Step;
    SongPosition += static_cast<uint32_t>(ticks);
  }

  // Brings a running fade up to date, then sends all channels their volume. A fade-in of 1000 ms
  // is at level 25 after 250 ms; a channel volume of 100 with player volume 50 and fade level 50
  // goes out as 25. The fade flag is cleared in the call that reaches the final level, and that
  // level is still sent below.
  void ApplyVolume(int64_t now) {
    const int64_t nowMs = now / 1000;
    if (FadingIn && FadeTime > 0) {
      FadeLevel = static_cast<int32_t>(
          std::min<int64_t>(MulDiv(nowMs - FadeStart, 100, FadeTime) + FadeStartLevel, kFullLevel));
      if (FadeLevel >= kFullLevel) FadingIn = false;
    } else if (FadingOut && FadeTime > 0) {
      FadeLevel = static_cast<int32_t>(
          std::max<int64_t>(FadeStartLevel - MulDiv(nowMs - FadeStart, 100, FadeTime), 0));
      if (FadeLevel <= 0) FadingOut = false;
    }
    for (int ch = 0; ch < kChannels; ++ch) {
      const int64_t value = MulDiv(MulDiv(ChannelVolumes[ch], Volume, 100), FadeLevel, 100);
      Send(ControllerMessage(ch, kVolumeController,
                             static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxController))),
           now);
    }
    LastVolumeSend = nowMs;
  }

  // Panpot 50 adds nothing and each point away from it shifts the pan by 2: a channel pan of 64
  // goes out as 14 at panpot 25, and is held at 0 at panpot 0.
  void ApplyPan(int64_t now) {
    for (int ch = 0; ch < kChannels; ++ch)
      Send(ControllerMessage(ch, kPanController,
                             std::clamp(ChannelPans[ch] + 2 * Panpot - 100, 0, kMaxController)),
           now);
  }

  void Stop(int64_t now) {
    // Raised even when nothing plays, so that a hand-off posted earlier cannot touch the next
    // song.
    ++Generation;
    if (!Playing) return;
    Playing = false;
    Looped = false;
    for (int ch = 0; ch < kChannels; ++ch) {
      Send(ControllerMessage(ch, kSustain, 0), now);
      Send(ControllerMessage(ch, kAllNotesOff, 0), now);
    }
  }
};

// Looks for the divisor that loses least when S is cut to a multiple of it; the strict comparison
// keeps the smallest among equals. Tempo 500000 at speed 100 gives 62500 * 8 with nothing lost; at
// speed 300, S is 166666 and the best is 55555 * 3 = 166665.
uint32_t TMidiPlayer::ComputeStep(uint32_t tempo, uint32_t speed) {
  const uint64_t s = static_cast<uint64_t>(tempo) * 100 / std::max<uint32_t>(speed, 1);
  uint64_t q = 0, d = 0, best = UINT64_MAX;
  for (uint64_t divisor = 1; divisor <= kMaxStepDivisor; ++divisor) {
    if (s / divisor < kStepFactorLimit && s % divisor < best) {
      best = s % divisor;
      q = s / divisor;
      d = divisor;
    }
  }
  // No divisor fits once S reaches 128 * 65536 = 8388608. Tempo 500000 at speed 5 gives S =
  // 10000000, which becomes 9765 * 1024 = 9999360.
  if (d == 0) {
    q = s / kFallbackDivisor;
    d = kFallbackDivisor;
  }
  // A step of 0 (a tempo of 0, or below 1 µs at high speed) would stop the song dead and
  // divide by zero: the fastest step stands in.
  return static_cast<uint32_t>(std::max<uint64_t>(q * d, 1));
}

TMidiPlayer::TMidiPlayer(std::unique_ptr<TMidiOut> output) : core_(std::make_shared<TCore>()) {
  core_->Out = output ? std::move(output) : std::make_unique<TMidiSynth>();
  core_->ComputeStep();
  StartTimer();
}

TMidiPlayer::~TMidiPlayer() {
  // The sequencer must end before the lock is taken: Tick needs the same lock, and joining the
  // thread while holding it could wait forever.
  StopTimer();
  std::lock_guard lock(core_->Mutex);
  const int64_t now = ClockMicros();
  core_->Stop(now);
  core_->Out->Reset(now);
}

void TMidiPlayer::StartTimer() {
  next_deadline_ = ClockMicros() + PeriodMicros;
  if (!ClockIsVirtual()) {
    thread_ = std::thread([this] { TimerThread(); });
    return;
  }
  // Virtual time: step before the audio of that time is rendered, or with the clock when
  // the output renders nowhere.
  if (TMixer* mixer = core_->Out->OutputMixer())
    driver_ = mixer->AddTimeDriver([this](int64_t now) { StepUntil(now); });
  else
    listener_ = TClockListenerHandle([this](int64_t now) { StepUntil(now); });
}

// Detaches whichever of the three drivers StartTimer chose; the others are still in their empty
// state. Each of them calls back into this object, so this has to happen before its members go
// away.
void TMidiPlayer::StopTimer() {
  quit_ = true;
  if (thread_.joinable()) thread_.join();
  if (driver_ != 0) core_->Out->OutputMixer()->RemoveTimeDriver(driver_);
  driver_ = 0;
  listener_.Reset();
}

// Runs one Tick for each deadline passed, with the deadline as its time and not the current time.
// A jump of 5 ms gives five steps 1 ms apart, so events keep their spacing.
void TMidiPlayer::StepUntil(int64_t nowMicros) {
  for (; next_deadline_ <= nowMicros; next_deadline_ += PeriodMicros) Tick(next_deadline_);
}

// Sleeps to absolute deadlines, so a late wake-up does not shift the steps after it. The time is
// read again after each sleep, which makes an early wake-up harmless.
void TMidiPlayer::TimerThread() {
  int64_t next = ClockMicros() + PeriodMicros;
  while (!quit_) {
    const int64_t now = ClockMicros();
    if (now < next) {
      ClockSleepMicros(next - now);
      continue;
    }
    // After a long stall (a suspended machine) the schedule restarts instead of racing.
    if (now - next > kMaxCatchUpMicros) next = now;
    Tick(next);
    next += PeriodMicros;
  }
}

// The old song is dropped before the file is read, so when reading raises an exception the player
// is left stopped, with no song and an empty file name.
void TMidiPlayer::LoadFromFile(const std::string& path) {
  {
    std::lock_guard lock(core_->Mutex);
    core_->Stop(ClockMicros());
    core_->Song = TMidiSong{};
    core_->HasSong = false;
    core_->FileName.clear();
  }
  TMidiSong song = LoadMidiSong(path);  // outside the lock: the sequencer keeps running
  std::lock_guard lock(core_->Mutex);
  const int64_t now = ClockMicros();
  for (int ch = 0; ch < kChannels; ++ch)
    core_->Send(ControllerMessage(ch, kResetControllers, 0), now);
  // Stop has raised it once already; this second step also drops anything posted while the file
  // was being read.
  ++core_->Generation;
  core_->Song = std::move(song);
  core_->HasSong = true;
  core_->FileName = path;
}

// Volume, panpot, speed and fades go back to neutral here, so callers set them after Play, not
// before. Nothing sounds yet: Tick first has to get through the start-up stages.
void TMidiPlayer::Play() {
  std::lock_guard lock(core_->Mutex);
  TCore& c = *core_;
  const int64_t now = ClockMicros();
  c.Stop(now);
  if (!c.HasSong || c.Song.Events.empty()) return;
  c.NextIndex = 0;
  c.SongPosition = 0;
  c.Remainder = 0;
  c.Panpot = kNeutralPanpot;
  c.Volume = kFullVolume;
  c.Speed = kNormalSpeed;
  c.FadingIn = c.FadingOut = false;
  c.FadeLevel = kFullLevel;
  c.Stages.fill(false);
  c.AwaitingLong = false;
  c.Tempo = DefaultMidiTempo;
  // The first tempo event counts from the start of the song, wherever it stands, so the lead-in
  // already runs at the song's own tempo.
  for (const TMidiEvent& e : c.Song.Events) {
    if (e.Kind == TMidiEventKind::Tempo) {
      c.Tempo = e.Tempo;
      break;
    }
  }
  c.ComputeStep();
  // Start half a beat before the first event that sounds.
  for (const TMidiEvent& e : c.Song.Events) {
    const bool noteOn = e.Kind == TMidiEventKind::Channel && (e.Status() & 0xF0) == kNoteOn;
    const bool marker = e.Kind == TMidiEventKind::Channel && (e.Status() & 0xF0) == kController &&
                        e.Data1() == kLoopController;
    if (noteOn || marker || e.Kind == TMidiEventKind::Exclusive) {
      // With division 480 and the first note at tick 960 the song starts at 720. NextIndex stays
      // 0, so the events up to that tick all go out in the first playback step, ahead of the note.
      c.SongPosition = static_cast<uint32_t>(
          std::max<int64_t>(0, static_cast<int64_t>(e.Tick) - c.Song.Division / 2));
      break;
    }
  }
  c.ChannelVolumes.fill(kStartChannelVolume);
  c.ChannelPans.fill(kStartChannelPan);
  c.Playing = true;
  c.Looped = false;
  c.StartTime = now / 1000;
}

void TMidiPlayer::Stop() {
  std::lock_guard lock(core_->Mutex);
  core_->Stop(ClockMicros());
}

// Always restarts from silence, even when the song is at full level.
void TMidiPlayer::FadeIn(int32_t ms) {
  std::lock_guard lock(core_->Mutex);
  TCore& c = *core_;
  const int64_t now = ClockMicros();
  c.FadingIn = true;
  c.FadingOut = false;
  c.FadeTime = ms;
  c.FadeLevel = 0;
  c.FadeStartLevel = 0;
  c.FadeStart = now / 1000;
  if (ms <= 0) {
    c.FadeLevel = kFullLevel;
    c.FadingIn = false;
  }
  if (c.Stages[3]) c.ApplyVolume(now);
}

void TMidiPlayer::FadeOut(int32_t ms) {
  std::lock_guard lock(core_->Mutex);
  TCore& c = *core_;
  const int64_t now = ClockMicros();
  c.FadingOut = true;
  c.FadingIn = false;
  c.FadeTime = ms;
  // Starting from the present level avoids a jump when a fade-in is cut short. The slope is still
  // that of a full fade: from level 40, a 1000 ms fade is silent after about 400 ms.
  c.FadeStartLevel = c.FadeLevel;
  c.FadeStart = now / 1000;
  if (ms <= 0) {
    c.FadeLevel = 0;
    c.FadingOut = false;
  }
  if (c.Stages[3]) c.ApplyVolume(now);
}

void TMidiPlayer::SetVolume(int32_t volume) {
  std::lock_guard lock(core_->Mutex);
  core_->Volume = std::clamp(volume, 0, kFullVolume);
  if (core_->Stages[3]) core_->ApplyVolume(ClockMicros());
}

void TMidiPlayer::SetPanpot(int32_t panpot) {
  std::lock_guard lock(core_->Mutex);
  core_->Panpot = std::clamp(panpot, 0, 100);
  if (core_->Stages[4]) core_->ApplyPan(ClockMicros());
}

void TMidiPlayer::SetSpeed(int32_t speed) {
  std::lock_guard lock(core_->Mutex);
  core_->Speed = std::clamp(speed, 1, kMaxSpeed);
  // The step is recomputed on the main thread, like a tempo change from the song.
  std::weak_ptr<TCore> weak = core_;
  // A Stop, Play or load before the task runs makes it stale; Play then sets its own speed and
  // step.
  const uint64_t generation = core_->Generation;
  const uint32_t tempo = core_->Tempo;
  PostToMainThread([weak, generation, tempo] {
    auto core = weak.lock();
    if (!core) return;
    std::lock_guard lock(core->Mutex);
    if (core->Generation != generation) return;
    core->Tempo = tempo;
    core->ComputeStep();
  });
}

void TMidiPlayer::ComputeStep() {
  std::lock_guard lock(core_->Mutex);
  core_->ComputeStep();
}

void TMidiPlayer::AdvanceTicks() {
  std::lock_guard lock(core_->Mutex);
  core_->AdvanceTicks();
}

// Each call does at most one start-up stage, or one period of playback.
void TMidiPlayer::Tick(int64_t nowMicros) {
  std::lock_guard lock(core_->Mutex);
  TCore& c = *core_;
  if (!c.Playing || c.AwaitingLong) return;
  const int64_t nowMs = nowMicros / 1000;
  std::weak_ptr<TCore> weak = core_;
  const uint64_t generation = c.Generation;
  // The main thread sends exclusive messages; the sequencer waits for it without blocking.
  const auto handOffLong = [&](int32_t index) {
    PostToMainThread([weak, generation, index] {
      auto core = weak.lock();
      if (!core) return;
      std::lock_guard lock(core->Mutex);
      if (core->Generation != generation) return;
      const int64_t now = ClockMicros();
      // An index outside the list sends nothing, yet the wait below still ends, so the song goes
      // on.
      if (index >= 0 && static_cast<size_t>(index) < core->Song.LongMessages.size()) {
        const auto& m = core->Song.LongMessages[static_cast<size_t>(index)];
        core->Out->SendLong(m.data(), m.size(), now);
      }
      if (index == 0) {
        core->Stages[1] = true;
        // Moves the start time so that the reset counts as sent at 50 ms. However late the main
        // thread was, the output gets 50 ms before the bend range follows.
        core->StartTime = now / 1000 - kResetAt;
      }
      core->AwaitingLong = false;
    });
  };

  if (!c.Stages[0]) {
    if (nowMs >= c.StartTime + kResetAt) {
      c.Stages[0] = true;
      handOffLong(0);
    }
    return;
  }
  if (!c.Stages[1]) return;
  if (!c.Stages[2] && nowMs >= c.StartTime + kBendRangeAt) {
    for (int ch = 0; ch < kChannels; ++ch) {
      // The parameter number must be selected before the data entry, because data entry acts on
      // the parameter selected last. Number 0,0 is the pitch bend range, set here to 2 semitones
      // and 0 cents.
      c.Send(ControllerMessage(ch, kRpnCoarse, 0), nowMicros);
      c.Send(ControllerMessage(ch, kRpnFine, 0), nowMicros);
      c.Send(ControllerMessage(ch, kDataEntry, kBendRangeSemitones), nowMicros);
      c.Send(ControllerMessage(ch, kDataEntryFine, 0), nowMicros);
    }
    c.Stages[2] = true;
    return;
  }
  if (!c.Stages[3] && nowMs >= c.StartTime + kVolumesAt) {
    c.ApplyVolume(nowMicros);
    c.Stages[3] = true;
    return;
  }
  if (!c.Stages[4] && nowMs >= c.StartTime + kPansAt) {
    c.ApplyPan(nowMicros);
    c.Stages[4] = true;
    return;
  }
  // The stages above all fall due before this time and each returns after its work, so playback
  // cannot begin until every one is done, even when the steps run late.
  if (nowMs < c.StartTime + kPlaybackAt) return;

  c.AdvanceTicks();
  // A fade sends 16 messages at a time, so it is limited to one round per 100 ms.
  if ((c.FadingIn || c.FadingOut) && nowMs - c.LastVolumeSend >= kVolumeResendMs)
    c.ApplyVolume(nowMicros);
  const auto& events = c.Song.Events;
  for (;;) {
    if (c.NextIndex >= events.size()) {
      c.Looped = true;
      if (c.Song.LoopTick >= c.Song.EndTick) return;  // rests at its end, still playing
      // Without a marker this is event 0, and the position becomes that event's own tick, so
      // silence ahead of the first event is not repeated.
      c.NextIndex = c.Song.LoopIndex;
      c.SongPosition = events[c.NextIndex].Tick;
      c.Remainder = 0;
      continue;
    }
    const TMidiEvent& e = events[c.NextIndex];
    if (e.Tick > c.SongPosition) return;
    // Moved on before the event is handled, so that after the return for an exclusive message the
    // next playback step resumes behind it.
    ++c.NextIndex;
    switch (e.Kind) {
      case TMidiEventKind::Channel: {
        uint32_t message = e.ShortMessage;
        const bool controller = (e.Status() & 0xF0) == kController;
        const int ch = e.Status() & 0x0F;
        const int32_t value = e.Data2();
        // Volume and pan pass through the player's own volume, fade and panpot.
        if (controller && e.Data1() == kVolumeController) {
          // The song's raw value is kept, and only the message sent is scaled.
          c.ChannelVolumes[ch] = static_cast<int16_t>(value);
          const int32_t scaled = value * c.Volume / 100 * c.FadeLevel / 100;
          message = ControllerMessage(ch, kVolumeController, std::clamp(scaled, 0, kMaxController));
        } else if (controller && e.Data1() == kPanController) {
          c.ChannelPans[ch] = static_cast<int16_t>(value);
          message = ControllerMessage(ch, kPanController,
                                      std::clamp(value + 2 * c.Panpot - 100, 0, kMaxController));
        }
        c.Send(message, nowMicros);
        break;
      }
      case TMidiEventKind::Tempo: {
        const uint32_t tempo = e.Tempo;
        // Unlike an exclusive message this does not hold the song up: ticks go on at the old step
        // until the task has run. The task takes the lock held here, so it cannot take effect
        // before this step ends.
        PostToMainThread([weak, generation, tempo] {
          auto core = weak.lock();
          if (!core) return;
          std::lock_guard lock(core->Mutex);
          if (core->Generation != generation) return;
          core->Tempo = tempo;
          core->ComputeStep();
        });
        break;
      }
      case TMidiEventKind::Exclusive:
        // Set before the hand-off and cleared by it.
        c.AwaitingLong = true;
        handOffLong(e.LongIndex);
        return;
      default:
        break;
    }
  }
}

bool TMidiPlayer::Playing() const {
  std::lock_guard lock(core_->Mutex);
  return core_->Playing;
}

bool TMidiPlayer::Looped() const {
  std::lock_guard lock(core_->Mutex);
  return core_->Looped;
}

uint32_t TMidiPlayer::SongPosition() const {
  std::lock_guard lock(core_->Mutex);
  return core_->SongPosition;
}

std::string TMidiPlayer::FileName() const {
  std::lock_guard lock(core_->Mutex);
  return core_->FileName;
}

uint32_t TMidiPlayer::Step() const {
  std::lock_guard lock(core_->Mutex);
  return core_->Step;
}

uint32_t TMidiPlayer::Tempo() const {
  std::lock_guard lock(core_->Mutex);
  return core_->Tempo;
}

uint32_t TMidiPlayer::Remainder() const {
  // The remainder is smaller than the 32-bit step it was divided by, so the cast loses nothing.
  std::lock_guard lock(core_->Mutex);
  return static_cast<uint32_t>(core_->Remainder);
}

int32_t TMidiPlayer::FadeLevel() const {
  std::lock_guard lock(core_->Mutex);
  return core_->FadeLevel;
}

int32_t TMidiPlayer::Division() const {
  std::lock_guard lock(core_->Mutex);
  return core_->Division();
}

size_t TMidiPlayer::EventCount() const {
  std::lock_guard lock(core_->Mutex);
  return core_->Song.Events.size();
}

}  // namespace tessel
