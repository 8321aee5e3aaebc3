// The program Tessel: the main form on the real backend (an SDL window, the audio
// device, keyboard and joystick). The command-line words are the game's own: "TestPlay"
// or "BattleTest", "HideTitle", "Window", then the battle-test words.
//
// SIGINT and SIGTERM close the program as the window's close button does: the SDL event
// layer turns both into a quit request, which the display component's close handles
// between two frames, so everything is freed in order and the exit status is 0.

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "scenes/main_form.h"

int main(int argc, char** argv) {
  using namespace tessel;
  SetProgramPath(argc > 0 ? argv[0] : "");
  TSdlBackend backend;
  UseSdlAudio();
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunGameProgram(words);
}
