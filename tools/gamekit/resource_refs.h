#pragma once

#include <string>
#include <vector>

#include "database/map_event.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/resource_lookup.h"

namespace tessel::gamekit {

// A resource file that game data names: its folder, its name, the extension list the
// engine looks it up with, and where the data names it (for messages).
struct TResourceRef {
  std::string Folder;
  std::string Name;
  const TResourceExts* Exts;
  std::string Where;
};

// Every picture, sound and music file the loaded database tables name: records, common
// events and troop battle pages. Empty names and the music or sound name "(OFF)" name
// nothing and are left out.
std::vector<TResourceRef> DatabaseResources();
// The music and backdrops of the map tree's nodes.
std::vector<TResourceRef> MapTreeResources(const TKivMapTree& tree);
// The panorama and every event page's sheet, move route and script of a map.
std::vector<TResourceRef> MapResources(const TKivMap& map);
// The files the commands of a script name (faces, graphics, music, sounds, pictures,
// backdrops, movies, panoramas, and the graphics and sounds of set move routes). Route
// bytes that end inside a command raise the stream read error.
std::vector<TResourceRef> ScriptResources(const TKivEventScriptList& script,
                                          const std::string& where);

}  // namespace tessel::gamekit
