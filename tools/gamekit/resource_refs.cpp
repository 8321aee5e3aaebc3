/*
 * Lists the files a game names, by walking the loaded database, a map tree, a map or a single
 * script. The public functions differ in what they walk: each makes its own TCollector, feeds it
 * names together with a text saying where they stand, and returns its Refs. Scripts and move
 * routes go through the same two methods wherever they occur, and a route packed inside a script
 * passes from Script to Route. Nothing is looked up on disk here.
 */
#include "tools/gamekit/resource_refs.h"

#include <cstdint>

#include "database/database.h"
#include "database/move_route.h"
#include "tools/gamekit/script.h"

namespace tessel::gamekit {

namespace {

// The first operand of a set-move-route command that holds route bytes.
constexpr int32_t kRouteFirstByte = 4;

// Pairs a name with its folder and the extension list for its kind. Callers may pass name fields
// unchecked, because Add drops the empty ones.
class TCollector {
 public:
  void Picture(const std::string& folder, const std::string& name, const std::string& where) {
    Add(folder, name, ImageExts, where);
  }
  void Music(const std::string& name, const std::string& where) {
    // A name equal to kSoundOff is passed over, here and in Sound, so it never counts as a file.
    if (name != kSoundOff) Add("Music", name, MusicExts, where);
  }
  void Sound(const std::string& name, const std::string& where) {
    if (name != kSoundOff) Add("Sound", name, SoundExts, where);
  }
  // Looks only at the two route commands that name a file and adds " route" to the place, which
  // tells these names from those standing directly in a page or script line.
  void Route(const std::vector<TKivMoveRouteItem>& commands, const std::string& where) {
    for (const TKivMoveRouteItem& c : commands) {
      if (c.Code == mcChangeGraphic) Picture("CharSet", c.SheetName, where + " route");
      if (c.Code == mcPlaySound) Sound(c.SoundName, where + " route");
    }
  }
  // Goes through the lines in a flat pass without following conditions or jumps, so a file named
  // in a branch that is not taken is listed too. A new command that names a file needs a case
  // here, or its file goes unlisted.
  void Script(const TKivEventScriptList& script, const std::string& where) {
    for (const TKivEventScriptLine& line : script.Lines) {
      const std::string at = where + " line code " + std::to_string(line.Code);
      switch (line.Code) {
        case cmFace:
        case cmFaceGraphic:
          Picture("FaceSet", line.Text, at);
          break;
        case cmWalkingGraphic:
        case cmVehicleGraphic:
          Picture("CharSet", line.Text, at);
          break;
        case cmSystemMusic:
        case cmPlayMusic:
          Music(line.Text, at);
          break;
        case cmSystemSound:
        case cmPlaySound:
          Sound(line.Text, at);
          break;
        case cmSystemGraphic:
          Picture("System", line.Text, at);
          break;
        case cmShowPicture:
          Picture("Picture", line.Text, at);
          break;
        case cmChangePanorama:
          Picture("Panorama", line.Text, at);
          break;
        case cmBackdrop:
          Picture("Backdrop", line.Text, at);
          break;
        case cmMovie:
          Add("Movie", line.Text, MovieExts, at);
          break;
        case cmBattle:
          // The text counts as a backdrop only when operand 2 is 1; with other values it is
          // ignored, even if it is not empty.
          if (line.GetParam(2) == 1) Picture("Backdrop", line.Text, at);
          break;
        case cmMoveRoute: {
          // The route is stored one byte per operand, starting at kRouteFirstByte. The bytes are
          // gathered and unpacked into a TKivMoveRoute, so that Route can read the names inside as
          // it does for an event page's own route.
          std::vector<uint8_t> bytes;
          for (int32_t i = kRouteFirstByte; i < line.ParamCount(); ++i)
            bytes.push_back(static_cast<uint8_t>(line.GetParam(i)));
          TKivMoveRoute route;
          route.SetPacked(bytes);
          Route(route.Commands, at);
          break;
        }
        default:
          break;
      }
    }
  }

  // In the order found, duplicates included: a sheet used by two heroes appears twice, with a
  // different place each time.
  std::vector<TResourceRef> Refs;

 private:
  void Add(const std::string& folder, const std::string& name, const TResourceExts& exts,
           const std::string& where) {
    // The reference keeps the address of the extension list, so the list passed in has to outlive
    // the references.
    if (!name.empty()) Refs.push_back({folder, name, &exts, where});
  }
};

std::string Named(const char* table, int32_t id) {
  return std::string(table) + " " + std::to_string(id);
}

}  // namespace

// Reads the global tables, so a database must be loaded before the call. The casts rely on a table
// holding items of its own type only.
std::vector<TResourceRef> DatabaseResources() {
  TCollector c;
  for (const auto& item : DbPlayer->Items) {
    const auto& h = static_cast<const TKivPlayerItem&>(*item);
    c.Picture("CharSet", h.SheetName, Named("hero", h.Id));
    c.Picture("FaceSet", h.FaceName, Named("hero", h.Id));
  }
  for (const auto& item : DbSkill->Items) {
    const auto& s = static_cast<const TKivSkillItem&>(*item);
    c.Sound(s.Sound.FileName, Named("skill", s.Id));
  }
  for (const auto& item : DbMonster->Items) {
    const auto& m = static_cast<const TKivMonsterItem&>(*item);
    c.Picture("Monster", m.PictureName, Named("monster", m.Id));
  }
  for (const auto& item : DbMonGroup->Items) {
    const auto& troop = static_cast<const TKivMonGroupItem&>(*item);
    // Battle pages are scripts as well; their place reads like "troop 3 page 1".
    for (const auto& page : troop.EventPages.Items)
      c.Script(static_cast<const TKivBattleEventPageItem&>(*page).Script,
               Named("troop", troop.Id) + " page " + std::to_string(page->Id));
  }
  for (const auto& item : DbGround->Items) {
    const auto& g = static_cast<const TKivGroundItem&>(*item);
    c.Picture("Backdrop", g.BackdropName, Named("terrain", g.Id));
    c.Sound(g.StepSound.FileName, Named("terrain", g.Id));
    c.Picture("Frame", g.Layer1Name, Named("terrain", g.Id));
    c.Picture("Frame", g.Layer2Name, Named("terrain", g.Id));
  }
  for (const auto& item : DbAnimation->Items) {
    const auto& a = static_cast<const TKivAnimationItem&>(*item);
    // LargeCells decides the folder, so the same picture name may stand for two different files.
    c.Picture(a.LargeCells != 0 ? "Battle2" : "Battle", a.PictureName, Named("animation", a.Id));
    for (const auto& timing : a.Timings.Items)
      c.Sound(static_cast<const TKivAnimationTimingItem&>(*timing).Sound.FileName,
              Named("animation", a.Id));
  }
  for (const auto& item : DbAnimation2->Items) {
    const auto& set = static_cast<const TKivAnimation2Item&>(*item);
    // Poses and weapons of a set use separate folders but share one place text, so the folder
    // tells them apart.
    for (const auto& pose : set.Poses.Items)
      c.Picture("BattleCharSet", static_cast<const TKivBattleMyCharacterItem&>(*pose).FileName,
                Named("battler set", set.Id));
    for (const auto& weapon : set.Weapons.Items)
      c.Picture("BattleWeapon", static_cast<const TKivCBAWeaponItem&>(*weapon).FileName,
                Named("battler set", set.Id));
  }
  for (const auto& item : DbChipSet->Items) {
    const auto& t = static_cast<const TKivChipSetItem&>(*item);
    c.Picture("ChipSet", t.SheetName, Named("tileset", t.Id));
  }
  for (const auto& item : DbCommonEvent->Items)
    c.Script(static_cast<const TKivCommonEventItem&>(*item).Script,
             Named("common event", item->Id));

  TKivSystem& s = *DbSystem;
  c.Picture("CharSet", s.BoatSheet, "system boat");
  c.Picture("CharSet", s.ShipSheet, "system ship");
  c.Picture("CharSet", s.AirshipSheet, "system airship");
  c.Picture("Title", s.TitlePicture, "system title");
  c.Picture("GameOver", s.GameOverPicture, "system game over");
  c.Picture("System", s.SystemGraphic, "system graphic");
  c.Picture("System2", s.System2Graphic, "system graphic 2");
  c.Picture("Backdrop", s.TestBackdrop, "system test backdrop");
  // The frame counts only while it is switched on; a name left in the field with ShowFrame 0 is
  // not listed.
  if (s.ShowFrame != 0) c.Picture("Frame", s.FrameGraphic, "system frame");
  // All system tracks share one place text, as do the system sounds below, so only the file name
  // tells the entries apart.
  for (TKivMusic* music : s.Musics()) c.Music(music->FileName, "system music");
  for (TKivSound* sound : s.Sounds()) c.Sound(sound->FileName, "system sound");
  return c.Refs;
}

// A node's music or backdrop counts only in its "own" mode; under other modes a name still in the
// field is skipped.
std::vector<TResourceRef> MapTreeResources(const TKivMapTree& tree) {
  TCollector c;
  for (const auto& item : tree.Items) {
    const auto& node = static_cast<const TKivMapTreeItem&>(*item);
    if (node.MusicMode == mmOwn) c.Music(node.Music.FileName, Named("map node", node.Id));
    if (node.BackdropMode == bmOwn)
      c.Picture("Backdrop", node.BackdropName, Named("map node", node.Id));
  }
  return c.Refs;
}

// Covers the map's panorama and, for all pages of its events, the sheet, the move route and the
// script. Music and backdrop come from the map's tree node, through MapTreeResources.
std::vector<TResourceRef> MapResources(const TKivMap& map) {
  TCollector c;
  const std::string where = Named("map", map.Id);
  c.Picture("Panorama", map.PanoramaName, where);
  for (const auto& item : map.Events.Items) {
    const auto& event = static_cast<const TKivEventItem&>(*item);
    for (const auto& p : event.Pages.Items) {
      const auto& page = static_cast<const TKivEventPageItem&>(*p);
      const std::string at =
          where + " event " + std::to_string(event.Id) + " page " + std::to_string(page.Id);
      c.Picture("CharSet", page.SheetName, at);
      c.Route(page.MoveRoute.Commands, at);
      c.Script(page.Script, at);
    }
  }
  return c.Refs;
}

// For a script that stands alone; the caller's `where` becomes the start of the place text.
std::vector<TResourceRef> ScriptResources(const TKivEventScriptList& script,
                                          const std::string& where) {
  TCollector c;
  c.Script(script, where);
  return c.Refs;
}

}  // namespace tessel::gamekit
