// gamekit: builds game folders in code.
//   gamekit demo OUT_DIR   writes the demo game into OUT_DIR

#include <cstdio>
#include <exception>
#include <string>

#include "tools/gamekit/demo_game.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "demo") {
    std::fprintf(stderr, "usage: gamekit demo OUT_DIR\n");
    return 2;
  }
  try {
    tessel::gamekit::WriteDemoGame(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamekit: %s\n", e.what());
    return 1;
  }
  return 0;
}
