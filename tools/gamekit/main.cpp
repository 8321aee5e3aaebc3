// gamekit: builds game folders in code.
//   gamekit demo OUT_DIR   writes the demo game into OUT_DIR
//   gamekit tour OUT_DIR   writes the tour game (every event command family) into OUT_DIR

#include <cstdio>
#include <exception>
#include <string>

#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/tour_game.h"

int main(int argc, char** argv) {
  const std::string game = argc == 3 ? argv[1] : "";
  if (game != "demo" && game != "tour") {
    std::fprintf(stderr, "usage: gamekit demo|tour OUT_DIR\n");
    return 2;
  }
  try {
    if (game == "demo")
      tessel::gamekit::WriteDemoGame(argv[2]);
    else
      tessel::gamekit::WriteTourGame(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamekit: %s\n", e.what());
    return 1;
  }
  return 0;
}
