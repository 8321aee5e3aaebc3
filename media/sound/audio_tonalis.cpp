/*
 * Routes music and sound requests to three optional players and turns every exception they throw
 * into a false result. A player that was not opened is a null pointer, so each use tests it first.
 * Music goes to one player chosen by the file's first bytes or extension, while stop, fades and
 * settings go to whichever players exist. Sounds live in the wave player's slots, found by
 * comparing expanded paths, so playing, reserving and cancelling must all expand names the same
 * way. InitWave has to run before sounds can play.
 */
#include "media/sound/audio_tonalis.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace tessel {

std::unique_ptr<TAudioTonalis> MainAudio;

namespace {

// Runs `f`; any exception is a false result.
template <typename F>
bool Guard(F f) {
  // Only an exception counts as failure: a plain early return inside f still yields true. Callers
  // that can give up early therefore keep their own flag, such as played in PlayMusic.
  try {
    f();
    return true;
  } catch (...) {
    return false;
  }
}

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The cast to unsigned char matters because tolower is undefined for negative values, which
  // non-ASCII bytes become where char is signed.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

TAudioTonalis::TAudioTonalis() {
  try {
    mp3_ = std::make_unique<TMP3Player>();
  } catch (...) {
    mp3_.reset();
  }
}

TAudioTonalis::~TAudioTonalis() {
  // Implicit destruction runs in reverse order of declaration and would free the wave player
  // before the MIDI player; the explicit resets put MIDI first.
  mp3_.reset();
  midi_.reset();
  wave_.reset();
}

int32_t TAudioTonalis::WholeSeconds(double seconds) {
  // Converting an out-of-range double to int32_t is undefined, so the test comes before the cast.
  // The limits lie one beyond the integer range because the cast truncates: 2147483647.9 still
  // passes and gives 2147483647.
  if (!std::isfinite(seconds) || seconds <= -2147483649.0 || seconds >= 2147483648.0) return 0;
  return static_cast<int32_t>(seconds);
}

std::string TAudioTonalis::ExpandFileName(const std::string& fileName) {
  std::error_code error;
  const auto full = std::filesystem::absolute(fileName, error);
  // Normalising folds different spellings together, so "a/../b.wav" and "b.wav" find the same
  // slot. Letter case is kept, and on error the name is returned as given.
  return error ? fileName : full.lexically_normal().string();
}

bool TAudioTonalis::InitMidi() {
  if (midi_) return true;
  return Guard([&] { midi_ = std::make_unique<TMidiPlayer>(); });
}

bool TAudioTonalis::InitWave() {
  return Guard([&] {
    if (!wave_) wave_ = std::make_unique<TWavePlayer>();
    wave_->SetSoundCount(SoundSlots);
  });
}

bool TAudioTonalis::TermMidi() {
  midi_.reset();
  return true;
}

bool TAudioTonalis::TermWave() {
  wave_.reset();
  // The slots are gone, and so are their reservations; kept, they would pin empty slots
  // and every later reservation would take another.
  reserved_.fill(false);
  return true;
}

bool TAudioTonalis::PlayMusic(const std::string& fileName) {
  StopMusic();
  bool played = false;
  const bool ok = Guard([&] {
    const std::string path = ExpandFileName(fileName);
    char head[4] = {};
    {
      // The inner block closes the file before a player opens it. A file shorter than four bytes
      // ends here with played still false, whatever its extension.
      std::ifstream in(path, std::ios::binary);
      if (!in.read(head, 4)) return;
    }
    const std::string magic(head, 4);
    if (magic == "MThd" && midi_) {
      midi_->LoadFromFile(path);
      midi_->Play();
      played = true;
    } else if (magic == "RIFF" && wave_) {
      wave_->MusicBuffer().LoadFromFile(path);
      wave_->MusicBuffer().Play(100, 100, 50, true);
      // The extension is tried last, so a file starting with "MThd" but named "x.mp3" reaches the
      // MP3 player when no MIDI player is open.
      played = true;
    } else if (LowerExtension(path) == ".mp3" && mp3_) {
      mp3_->Play(path);
      played = true;
    }
  });
  return ok && played;
}

bool TAudioTonalis::StopMusic() {
  return Guard([&] {
    if (mp3_) mp3_->Stop();
    if (wave_) wave_->MusicBuffer().Stop();
    if (midi_) midi_->Stop();
  });
}

bool TAudioTonalis::FadeInMusic(int32_t ms) {
  return Guard([&] {
    if (mp3_) mp3_->FadeIn(ms);
    if (wave_) wave_->MusicBuffer().FadeIn(ms);
    if (midi_) midi_->FadeIn(ms);
  });
}

bool TAudioTonalis::FadeOutMusic(int32_t ms) {
  return Guard([&] {
    if (mp3_) mp3_->FadeOut(ms);
    if (wave_) wave_->MusicBuffer().FadeOut(ms);
    if (midi_) midi_->FadeOut(ms);
  });
}

bool TAudioTonalis::SetMusicVolume(int32_t volume) {
  return Guard([&] {
    if (mp3_) mp3_->SetVolume(volume);
    if (wave_) wave_->MusicBuffer().SetVolume(TWaveBuffer::AllInstances, volume);
    if (midi_) midi_->SetVolume(volume);
  });
}

bool TAudioTonalis::SetMusicSpeed(int32_t percent) {
  return Guard([&] {
    if (mp3_) mp3_->SetSpeed(percent);
    if (wave_) wave_->MusicBuffer().SetTempo(TWaveBuffer::AllInstances, percent);
    if (midi_) midi_->SetSpeed(percent);
  });
}

bool TAudioTonalis::SetMusicPanpot(int32_t balance) {
  return Guard([&] {
    if (mp3_) mp3_->SetBalance(balance);
    if (wave_) wave_->MusicBuffer().SetPan(TWaveBuffer::AllInstances, balance);
    if (midi_) midi_->SetPanpot(balance);
  });
}

bool TAudioTonalis::GetMusicPlaying() {
  bool playing = false;
  const bool ok = Guard([&] {
    playing = (mp3_ && mp3_->Playing()) || (wave_ && wave_->MusicBuffer().IsPlaying()) ||
              (midi_ && midi_->Playing());
  });
  return ok && playing;
}

bool TAudioTonalis::GetMusicLooping() {
  bool looping = false;
  const bool ok = Guard([&] { looping = (mp3_ && mp3_->Looped()) || (midi_ && midi_->Looped()); });
  return ok && looping;
}

int32_t TAudioTonalis::GetMidiTick() {
  int32_t tick = 0;
  if (!Guard([&] {
        if (mp3_ && mp3_->Playing()) tick = WholeSeconds(mp3_->GetPosition());
        // Wave music overwrites an MP3 position, and both are truncated, so 12.9 seconds gives 12.
        if (wave_ && wave_->MusicBuffer().IsPlaying())
          tick = WholeSeconds(wave_->MusicBuffer().GetPosition());
      }))
    tick = 0;
  // A separate Guard keeps a failure above from hiding the MIDI position, which replaces the
  // seconds when a song is playing.
  Guard([&] {
    if (midi_ && midi_->Playing()) tick = static_cast<int32_t>(midi_->SongPosition());
  });
  return tick;
}

int TAudioTonalis::FindSoundSlot(const std::string& path) {
  if (!wave_) return -1;
  for (int s = 0; s < SoundSlots; ++s)
    if (wave_->GetSoundBuffer(s).FileName() == path) return s;
  return -1;
}

int TAudioTonalis::FindReservedSlot(const std::string& path) {
  if (!wave_) return -1;
  for (int s = 0; s < SoundSlots; ++s)
    if (reserved_[s] && wave_->GetSoundBuffer(s).FileName() == path) return s;
  return -1;
}

int TAudioTonalis::PickSoundSlot() {
  if (!wave_) return -1;
  for (int s = 0; s < SoundSlots; ++s) {
    if (!reserved_[s] && !wave_->GetSoundBuffer(s).IsPlaying()) {
      last_slot_ = s;
      return s;
    }
  }
  // With no free slot the choice rotates regardless of reservation or playback: after slot 15
  // comes (15 + 1) % 16 = 0.
  last_slot_ = (last_slot_ + 1) % SoundSlots;
  return last_slot_;
}

bool TAudioTonalis::PlaySoundEx(const std::string& fileName, int32_t volume, int32_t tempo,
                                int32_t balance) {
  if (!wave_) return false;
  bool played = false;
  const bool ok = Guard([&] {
    const std::string path = ExpandFileName(fileName);
    int s = FindSoundSlot(path);
    if (s < 0) {
      s = PickSoundSlot();
      if (s < 0) return;
      // Loading happens only when no slot holds the path; if it throws, played stays false.
      wave_->GetSoundBuffer(s).LoadFromFile(path);
    }
    wave_->GetSoundBuffer(s).Play(volume, tempo, balance, false);
    played = true;
  });
  return ok && played;
}

bool TAudioTonalis::StopSound() {
  if (!wave_) return true;
  return Guard([&] {
    for (int s = 0; s < SoundSlots; ++s) wave_->GetSoundBuffer(s).Stop();
  });
}

bool TAudioTonalis::ReserveSound(const std::string& fileName) {
  if (!wave_) return true;
  return Guard([&] {
    const std::string path = ExpandFileName(fileName);
    // A file already reserved keeps its slot, and a file already loaded is reserved where it
    // is: reserving the same sounds again (every reset does) never takes more slots.
    if (FindReservedSlot(path) >= 0) return;
    int s = FindSoundSlot(path);
    if (s < 0) {
      s = PickSoundSlot();
      if (s < 0) return;
      wave_->GetSoundBuffer(s).LoadFromFile(path);
    }
    // Set last, so a failed load leaves the slot unreserved.
    reserved_[s] = true;
  });
}

bool TAudioTonalis::CancelSound(const std::string& fileName) {
  if (!wave_) return true;
  return Guard([&] {
    const int s = FindReservedSlot(ExpandFileName(fileName));
    // Only the flag is cleared. The file stays loaded and can be played without reloading until
    // its slot is picked for another.
    if (s >= 0) reserved_[s] = false;
  });
}

}  // namespace tessel
