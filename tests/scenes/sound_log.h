// Scene tests that ask which of the system's four menu sounds played last.
#pragma once

#include <string>
#include <vector>

#include "state/system.h"

namespace tessel::test {

// Notes the sounds played.
class TSoundLog : public TKivgAudio {
 public:
  void PlaySound(const std::string& path, int32_t, int32_t, int32_t) override {
    Played.push_back(path);
  }
  // The file name of the last sound ("cursor", "decision", "cancel", "buzzer"), or empty.
  std::string Last() const {
    if (Played.empty()) return {};
    const std::string& path = Played.back();
    const size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
    return path.substr(slash + 1, dot - slash - 1);
  }
  std::vector<std::string> Played;
};

// Gives `system` the four menu sounds, each a file of its own name, and routes its sound
// to `log` while alive.
class TMenuSounds {
 public:
  template <class AddResource>
  TMenuSounds(TKivgSystem& system, TSoundLog& log, AddResource&& add)
      : system_(system), saved_(system.Audio) {
    const auto make = [&](const char* name) {
      add(std::string(name) + ".wav");
      TKivSound sound;
      sound.FileName = name;
      return sound;
    };
    system.SetCursorSound(make("cursor"));
    system.SetDecisionSound(make("decision"));
    system.SetCancelSound(make("cancel"));
    system.SetBuzzerSound(make("buzzer"));
    system.Audio = &log;
  }
  ~TMenuSounds() { system_.Audio = saved_; }
  TMenuSounds(const TMenuSounds&) = delete;
  TMenuSounds& operator=(const TMenuSounds&) = delete;

 private:
  TKivgSystem& system_;
  TKivgAudio* saved_;
};

}  // namespace tessel::test
