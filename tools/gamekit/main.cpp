// gamekit: builds game folders in code.
//   gamekit demo OUT_DIR          writes the demo game into OUT_DIR
//   gamekit tour OUT_DIR          writes the tour game (every event command family) into OUT_DIR
//   gamekit battle OUT_DIR [weak] writes the battle game (a strong party, or a weak one)

#include <cstdio>
#include <exception>
#include <string>

#include "tools/gamekit/battle_game.h"
#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/tour_game.h"

int main(int argc, char** argv) {
  const std::string game = argc >= 3 ? argv[1] : "";
  const bool weak = argc == 4 && std::string(argv[3]) == "weak";
  const bool known = ((game == "demo" || game == "tour") && argc == 3) ||
                     (game == "battle" && (argc == 3 || weak));
  if (!known) {
    std::fprintf(stderr, "usage: gamekit demo|tour OUT_DIR | gamekit battle OUT_DIR [weak]\n");
    return 2;
  }
  try {
    if (game == "demo")
      tessel::gamekit::WriteDemoGame(argv[2]);
    else if (game == "tour")
      tessel::gamekit::WriteTourGame(argv[2]);
    else
      tessel::gamekit::WriteBattleGame(argv[2], weak ? tessel::gamekit::battle::TParty::Weak
                                                     : tessel::gamekit::battle::TParty::Strong);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamekit: %s\n", e.what());
    return 1;
  }
  return 0;
}
