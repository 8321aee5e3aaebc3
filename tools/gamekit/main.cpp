// gamekit: builds game folders in code.
//   gamekit demo OUT_DIR          writes the demo game into OUT_DIR
//   gamekit battle OUT_DIR [weak] writes the battle game (a strong party, or a weak one)

#include <cstdio>
#include <exception>
#include <string>

#include "tools/gamekit/battle_game.h"
#include "tools/gamekit/demo_game.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: gamekit demo OUT_DIR | gamekit battle OUT_DIR [weak]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string kind = argv[1];
  const bool weak = argc == 4 && std::string(argv[3]) == "weak";
  if (!((kind == "demo" && argc == 3) || (kind == "battle" && (argc == 3 || weak)))) return Usage();
  try {
    if (kind == "demo")
      tessel::gamekit::WriteDemoGame(argv[2]);
    else
      tessel::gamekit::WriteBattleGame(argv[2], weak ? tessel::gamekit::battle::TParty::Weak
                                                     : tessel::gamekit::battle::TParty::Strong);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamekit: %s\n", e.what());
    return 1;
  }
  return 0;
}
