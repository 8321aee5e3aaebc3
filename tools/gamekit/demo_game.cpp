/*
 * Builds the demo in a fixed order: database, maps and title first, then pictures, sounds and
 * music, with the data files written last.
 */
#include "tools/gamekit/demo_game.h"

#include "tools/gamekit/art.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/midi_song.h"
#include "tools/gamekit/sound_synth.h"

namespace tessel::gamekit {

void WriteDemoGame(const std::string& folder) {
  TGameFolder game(folder);
  BuildDemoDatabase();
  BuildDemoMaps(game);
  game.SetTitle("Tessel Demo");
  WriteArt(game.Folder());
  WriteSounds(game.Folder());
  WriteMusic(game.Folder());
  game.Write();
}

}  // namespace tessel::gamekit
