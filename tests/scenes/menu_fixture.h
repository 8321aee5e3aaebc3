// Menus on a small game: the window fixture with a started display (the menu's fades run
// whole frames), heroes named per test in the party, and the menu sounds as files whose
// plays are noted by name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/system.h"
#include "tests/scenes/window_fixture.h"
#include "tools/gamekit/game_folder.h"

namespace tessel::test {

// Notes the file name of every sound and the music fades.
class TMenuAudio : public TKivgAudio {
 public:
  void PlaySound(const std::string& path, int32_t, int32_t, int32_t) override {
    Calls.push_back(std::filesystem::path(path).stem().string());
  }
  void FadeOutMusic(int32_t ms) override { Calls.push_back("fade out " + std::to_string(ms)); }
  void ReserveSound(const std::string&) override {}
  void CancelSound(const std::string&) override {}
  // The calls since the last Take.
  std::vector<std::string> Take() { return std::exchange(Calls, {}); }
  std::vector<std::string> Calls;
};

class MenuGameTest : public WindowGameTest {
 protected:
  MenuGameTest() {
    draw_.SetFrameRate(60);
    draw_.SetMaxLag(20);
    draw_.SetScreenMode(TScreenMode::smWindow);
    draw_.Start();
    draw_.ResetTiming();
    system_.Audio = &audio_;
    const struct {
      TKivSound& sound;
      const char* name;
    } sounds[] = {{DbSystem->CursorSound, "cursor"},
                  {DbSystem->DecisionSound, "decision"},
                  {DbSystem->CancelSound, "cancel"},
                  {DbSystem->BuzzerSound, "buzzer"},
                  {DbSystem->ItemUseSound, "itemuse"}};
    for (const auto& s : sounds) {
      s.sound.FileName = s.name;
      AddResource("Sound", std::string(s.name) + ".wav");
    }
    EnterScene(scnMenu);
  }

  // The party becomes heroes `ids` in order, each named by `names` in turn (default
  // "H<id>"); heroes other than the minimal game's get curves of their own.
  void SetParty(std::initializer_list<int32_t> ids, std::vector<std::string> names = {}) {
    size_t k = 0;
    for (int32_t id : ids) {
      TKivPlayerItem& hero = *DbPlayer->FindOrAdd(id);
      if (id != 1) gamekit::SetCurves(hero, {50, 10, 10, 10, 10, 20}, {5, 1, 1, 1, 1, 1});
      hero.Name = k < names.size() ? names[k] : 'H' + std::to_string(id);
      ++k;
    }
    heroes_.Reset();
    while (party_.MemberCount > 0) party_.RemoveMember(party_.MemberIdAt(0));
    for (int32_t id : ids) party_.AddMember(id);
  }
  std::vector<int32_t> PartyIds() const {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < party_.MemberCount; ++i) ids.push_back(party_.MemberIdAt(i));
    return ids;
  }

  TMenuAudio audio_;
};

}  // namespace tessel::test
