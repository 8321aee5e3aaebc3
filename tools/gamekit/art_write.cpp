/*
 * Draws the kit's pictures and saves them as PNG files in subfolders of a game folder. A table
 * built once pairs each folder and name with a drawing function, and saving either walks the whole
 * table or looks up one entry. Both ways fetch the encoded bytes from a cache shared by the
 * process, so writing several games does not draw the same picture again.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/image/png.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "tools/gamekit/art.h"

namespace tessel::gamekit {

namespace {

// Folder and Name together identify a picture; Name alone does not, since the same skin name
// serves System and System2. Draw runs only when the bytes are first needed.
struct TArtEntry {
  std::string Folder;
  std::string Name;
  std::function<TCanvas()> Draw;
};

const std::vector<TArtEntry>& Entries() {
  static const std::vector<TArtEntry> entries = [] {
    std::vector<TArtEntry> e;
    e.push_back({"ChipSet", art::kChipSet, ChipSetPicture});
    // The lambdas here and below capture by value because they run after their loop has ended,
    // when a reference to the loop variable would dangle.
    for (const char* sheet : {art::kHeroes, art::kVillagers, art::kObjects, art::kVehicles})
      e.push_back({"CharSet", sheet, [sheet] { return CharacterSheet(sheet); }});
    e.push_back({"FaceSet", art::kFaces, FaceSheet});
    e.push_back({"System", art::kSkin, SystemPicture});
    e.push_back({"System2", art::kSkin, System2Picture});
    e.push_back({"Title", art::kTitle, TitlePicture});
    e.push_back({"GameOver", art::kGameOver, GameOverPicture});
    e.push_back({"Panorama", art::kSky, SkyPanorama});
    e.push_back({"Picture", art::kWorldMap, WorldMapPicture});
    for (const char* backdrop : {art::kPlains, art::kWoods, art::kCavern})
      e.push_back({"Backdrop", backdrop, [backdrop] { return BackdropPicture(backdrop); }});
    // Relies on the monster pictures being numbered from 0 without gaps up to kMonsterArts.
    for (int m = 0; m < kMonsterArts; ++m) {
      const auto monster = static_cast<TMonsterArt>(m);
      e.push_back(
          {"Monster", MonsterArtName(monster), [monster] { return MonsterPicture(monster); }});
    }
    for (const char* sheet : {art::kStrike, art::kSpells})
      e.push_back({"Battle", sheet, [sheet] { return BattleAnimationSheet(sheet); }});
    e.push_back({"Battle2", art::kNova, [] { return BattleAnimationSheet(art::kNova); }});
    for (THeroCharacter hero : {hcAlden, hcMira, hcTobin, hcYuki})
      e.push_back(
          {"BattleCharSet", BattleSheetName(hero), [hero] { return BattleCharacterSheet(hero); }});
    e.push_back({"BattleWeapon", art::kWeapons, WeaponSheet});
    return e;
  }();
  return entries;
}

// The PNG bytes of an entry, drawn the first time they are asked for.
const std::vector<uint8_t>& PngOf(const TArtEntry& entry) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<uint8_t>> drawn;
  // The lock is held while drawing too, so two threads cannot draw the same picture twice.
  const std::lock_guard<std::mutex> lock(mutex);
  const std::string key = entry.Folder + "/" + entry.Name;
  auto it = drawn.find(key);
  if (it == drawn.end()) {
    TMemoryStream bytes;
    WritePngImage(entry.Draw().Bitmap(), bytes);
    // Stored only after encoding succeeds; if drawing throws, the next request tries again. The
    // returned reference outlives the lock because entries are never erased and a map does not
    // move them when it grows.
    it = drawn.emplace(key, bytes.Bytes()).first;
  }
  return it->second;
}

// `gameFolder` must end with a separator, as the subfolder name is appended directly. The bytes
// are fetched before the file is opened, so a failed drawing leaves no empty file behind.
void Save(const std::string& gameFolder, const TArtEntry& entry) {
  std::filesystem::create_directories(gameFolder + entry.Folder);
  const std::vector<uint8_t>& bytes = PngOf(entry);
  TFileStream file(gameFolder + entry.Folder + "/" + entry.Name + ".png", TFileMode::Create);
  file.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace

void WriteArt(const std::string& gameFolder) {
  for (const TArtEntry& entry : Entries()) Save(gameFolder, entry);
}

void WritePicture(const std::string& gameFolder, const std::string& folder,
                  const std::string& name) {
  for (const TArtEntry& entry : Entries())
    if (entry.Folder == folder && entry.Name == name) return Save(gameFolder, entry);
  // Reached before any folder or file is created, so an unknown picture changes nothing on disk.
  throw Exception("gamekit: no picture " + folder + "/" + name);
}

}  // namespace tessel::gamekit
