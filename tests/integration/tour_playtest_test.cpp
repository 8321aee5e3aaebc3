// Whole games run by playtest: the tour game, whose opening event runs every family of event
// commands and then opens the save screen, read back from the save it leaves; and the
// demo's opening, played to its village.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/map_unit.h"
#include "database/resource_lookup.h"
#include "media/board.h"
#include "tests/integration/demo_graphics.h"
#include "tests/integration/playtest_run.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/midi_song.h"
#include "tools/gamekit/sound_synth.h"
#include "tools/gamekit/tour_game.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace gamekit;
using namespace gamekit::tour;
using nlohmann::ordered_json;

// A key script that presses `keys` in turn up to frame `frames`, each of them once in every
// 30 frames and held for two. The presses repeat, so a run does not hang on the frame
// a wait begins: the tour presses decision (the title's new game, the message, the choice,
// the inn, the save in slot 1) and the digit 7 half-way between (its two key waits).
std::string RepeatedKeys(int64_t frames, const std::vector<std::string>& keys) {
  // The keys share the 30 frames evenly: two keys give a step of 15, so decision goes down at 0,
  // 30, 60 and the digit at 15, 45, 75. Between one and ten keys fit. The step divides by their
  // count and must stay above kHeld, or a release would fall on the frame of the next press, which
  // the key script rejects as out of order.
  constexpr int64_t kEvery = 30, kHeld = 2;
  const int64_t step = kEvery / static_cast<int64_t>(keys.size());
  std::ostringstream script;
  // A press is written only if its whole step fits before `frames`. With 1000 frames and a step of
  // 15 the last one is at 975, since 990 + 15 would pass the end.
  for (int64_t frame = 0; frame + step <= frames; frame += step) {
    script << frame << ' ' << keys[static_cast<size_t>(frame / step) % keys.size()] << '\n';
    // A line with a frame number and no key lets go of what was held, so the next press counts as
    // a new one.
    script << frame + kHeld << '\n';
  }
  return script.str();
}

// The save screen opens near frame 750; the rest is room for slower steps.
constexpr int64_t kTourFrames = 1000;

// The signed little-endian numbers of `width` bytes (1, 2 or 4) in a dump's byte text
// ("07 00 00 00 ...").
std::vector<int32_t> Numbers(const ordered_json& bytes, size_t width) {
  // The dump separates its hexadecimal bytes by spaces, so reading word by word yields one octet
  // each, and an empty text gives an empty list.
  std::istringstream text(bytes.get<std::string>());
  std::vector<uint32_t> octets;
  for (std::string octet; text >> octet;)
    octets.push_back(static_cast<uint32_t>(std::stoul(octet, nullptr, 16)));
  std::vector<int32_t> numbers;
  // The shift puts the number's top bit at bit 31, and shifting back as a signed value repeats it
  // downwards. For width 2, "FE FF" is read as 0xFFFE, becomes 0xFFFE0000 and comes back as -2.
  // Width 4 needs no shift.
  const uint32_t shift = static_cast<uint32_t>(32 - 8 * width);
  // Bytes at the end that do not fill a whole number are dropped.
  for (size_t i = 0; i + width <= octets.size(); i += width) {
    uint32_t value = 0;
    // The highest byte goes in first, as the dump lists the lowest first: "07 01" gives 0x01, then
    // 0x0107, which is 263.
    for (size_t b = width; b-- > 0;) value = value << 8 | octets[i + b];
    numbers.push_back(static_cast<int32_t>(value << shift) >> shift);
  }
  return numbers;
}

// The suite plays the tour once and shares the result, since a whole run is costly. Tests only
// read that first play; one that needs another run makes its own through Play.
class TourPlaytest : public ::testing::Test {
 protected:
  // One tour game for the suite and its first run (seed 0), which each test reads.
  static void SetUpTestSuite() {
    // The order matters: Play copies the game from built_ and hands scratch_ to the run, so both
    // must exist and the game must be written before the first play.
    scratch_ = std::make_unique<test::TempFolder>();
    built_ = std::make_unique<test::TempFolder>();
    WriteTourGame(built_->Folder());
    first_ = std::make_unique<TPlay>(Play(0, "first"));
  }
  static void TearDownTestSuite() {
    // Released in the reverse order of their making, while the program still runs, and not left to
    // the destruction of statics at its exit.
    first_.reset();
    games_.clear();
    built_.reset();
    scratch_.reset();
  }

  // What one run left behind. Dump is filled only when Save has bytes, so both stay empty after a
  // run that never reached the save.
  struct TPlay {
    test::TPlaytestRun Run;
    std::string Save;  // the bytes of Save01.ksd
    std::string Dump;  // its kivdump
  };

  static TPlay Play(uint32_t seed, const std::string& name) {
    // Each play gets a fresh copy of the built game, because the run writes its save into the game
    // folder and a second run must not find the save of the first. The copies are kept until the
    // suite ends.
    games_.emplace_back(std::make_unique<test::TempFolder>());
    const fs::path game = games_.back()->Path();
    fs::copy(built_->Path(), game, fs::copy_options::recursive);
    const test::TPlaytestSetup setup{
        .Frames = kTourFrames, .Seed = seed, .Keys = RepeatedKeys(kTourFrames, {"decision", "7"})};
    // The run's name tells its output apart from that of other runs, as they all use the same
    // scratch folder.
    TPlay play{test::RunPlaytest(game, setup, *scratch_, name), {}, {}};
    play.Save = test::ReadFileText(game / "Save01.ksd");
    // Without a save there is nothing to dump. Skipping the dump lets ExpectPlayed report the
    // missing save along with the program's own error text.
    if (!play.Save.empty()) play.Dump = test::Kivdump(game / "Save01.ksd", *scratch_);
    return play;
  }

  // The ASSERT in here leaves only this helper, not the test that called it. Callers therefore
  // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on to parse an empty dump.
  static void ExpectPlayed(const TPlay& play) {
    EXPECT_EQ(play.Run.Status, 0) << play.Run.Err;
    EXPECT_EQ(play.Run.Err, "");
    ASSERT_FALSE(play.Save.empty()) << "no save in slot 1\n" << play.Run.Err;
  }

  // Static because the suite's set-up and tear-down are static and each test runs on a fixture
  // object of its own.
  static std::unique_ptr<test::TempFolder> scratch_, built_;
  static std::vector<std::unique_ptr<test::TempFolder>> games_;
  static std::unique_ptr<TPlay> first_;
};

std::unique_ptr<test::TempFolder> TourPlaytest::scratch_, TourPlaytest::built_;
std::vector<std::unique_ptr<test::TempFolder>> TourPlaytest::games_;
std::unique_ptr<TourPlaytest::TPlay> TourPlaytest::first_;

// Reads the save as a record of the whole event: each group of checks below looks at the part of
// the save where one family of commands leaves its mark.
TEST_F(TourPlaytest, TheSaveInSlot1HoldsWhatEachCommandFamilyDid) {
  ASSERT_NO_FATAL_FAILURE(ExpectPlayed(*first_));
  const ordered_json save = ordered_json::parse(first_->Dump);
  const ordered_json& system = save.at("GameSystem");

  // Switches and variables: the variables hold what the other families left.
  EXPECT_EQ(Numbers(system.at("Switches"), 1), (std::vector<int32_t>{1, 1, 0, 1, 0, 0, 1}));
  // Variables are numbered from 1, so variable n stands at index n - 1. The exact size shows that
  // the list ends just before vrAfterSave, and the ASSERT stops the test before the checks below
  // index a list of the wrong length.
  const std::vector<int32_t> variables = Numbers(system.at("Variables"), 4);
  ASSERT_EQ(variables.size(), static_cast<size_t>(vrAfterSave - 1))
      << "nothing after the save screen is in the save";
  struct TVariableCase {
    int32_t Id;
    int32_t Value;
  };
  // Sums and products stop at 9999999 on either side of zero. The negative quotient and remainder
  // fit a division that cuts towards zero, as in -7 / 2 = -3 with -1 left over, where rounding
  // down would give -4 and 1. vrTimesSaved is still 0 although the save itself counts 1, so it was
  // read before the saving.
  const TVariableCase cases[] = {
      {vrDivideByZero, 7},
      {vrRemainderByZero, 0},
      {vrClampedSum, 9999999},
      {vrClampedProduct, -9999999},
      {vrNegativeQuotient, -3},
      {vrNegativeRemainder, -1},
      {vrCopy, 7},
      {vrIndirect, 7},
      {vrPotionStock, 3},
      {vrSwordsWorn, 0},  // Alden took the spear for it
      {vrMiraLevel, 4},
      {vrAldenWeapon, demo::itIronSpear},
      {vrPartyMapId, mpYard},
      {vrPartyX, 8},       // (6, 5) and two steps right
      {vrPartyFacing, 6},  // right, as on the keypad
      {vrGold, 400},       // 500 - 120 + 30, less the inn's 10
      {vrPartySize, 3},
      {vrTimesSaved, 0},
      {vrTimer2Seconds, 90},
      {vrEnemyHp, 0},
      {vrDamage, 20},
      {vrPlaceMap, mpYard},
      {vrPlaceX, 4},
      {vrPlaceY, 4},
      {vrTerrain, dtGrass},
      {vrEventAt, evSign},
      {vrHeldKey, 0},
      {vrPressedKey, 17},  // the digit 7
      {vrKeysDone, 1},
      {vrChoice, 1},
      {vrInnFree, 1},
      {vrInnPaid, 1},
  };
  for (const TVariableCase& c : cases)
    EXPECT_EQ(variables[static_cast<size_t>(c.Id - 1)], c.Value) << "variable " << c.Id;
  // Random results cannot be compared with one value, so only their range, 3 to 10 with both ends
  // included, is checked. The test of the seeds below relies on these same ids.
  for (int32_t id = vrRandomFirst; id <= vrRandomLast; ++id) {
    EXPECT_GE(variables[static_cast<size_t>(id - 1)], 3) << "variable " << id;
    EXPECT_LE(variables[static_cast<size_t>(id - 1)], 10) << "variable " << id;
  }

  // Settings, permissions and media.
  EXPECT_EQ(system.at("TimesSaved"), 1);
  EXPECT_EQ(system.at("LastSaveSlot"), 1);
  // Of the four permissions one stays on and three are off, so a command that wrote to the wrong
  // field would show here.
  EXPECT_EQ(system.at("TeleportAllowed"), 0);
  EXPECT_EQ(system.at("EscapeAllowed"), 0);
  EXPECT_EQ(system.at("SaveAllowed"), 1);
  EXPECT_EQ(system.at("MenuAllowed"), 0);
  EXPECT_EQ(system.at("SystemGraphicOverride"), art::kSkin);
  EXPECT_EQ(system.at("WindowTiledOverride"), 1);
  EXPECT_EQ(system.at("BattleMusicOverride").at("FileName"), SongName(sgFanfare));
  EXPECT_EQ(system.at("InnMusicOverride").at("FileName"), "(OFF)");
  EXPECT_EQ(system.at("BuzzerSoundOverride").at("FileName"), SoundEffectName(seCancel));
  EXPECT_EQ(system.at("TeleportEraseTransitionOverride"), 3);
  EXPECT_EQ(system.at("CurrentMusic").at("FileName"), SongName(sgTheme))
      << "the memorized music again";
  EXPECT_EQ(system.at("CurrentMusic").at("Volume"), 90);
  EXPECT_EQ(system.at("MemorizedMusic").at("FileName"), SongName(sgTheme));

  // Gold, items, party, timers.
  const ordered_json& info = save.at("GamePartyInfo");
  EXPECT_EQ(info.at("Gold"), 400);
  // The order is that of the party. Tobin is not in it, yet his hero record is still in the save
  // and is checked below.
  EXPECT_EQ(Numbers(info.at("Members"), 2),
            (std::vector<int32_t>{demo::hrAlden, demo::hrMira, demo::hrYuki}));
  // Ids and counts are parallel lists with different widths, two bytes for an id and one for a
  // count. Their sizes must agree before entry i of one can be read as belonging to entry i of the
  // other.
  const std::vector<int32_t> ids = Numbers(info.at("ItemIds"), 2);
  const std::vector<int32_t> counts = Numbers(info.at("ItemCounts"), 1);
  ASSERT_EQ(ids.size(), counts.size());
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[0], demo::itPotion);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(ids[1], demo::itEther);
  EXPECT_EQ(counts[1], 3) << "five gained, two lost";
  EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).count(demo::itIronSpear), 0u)
      << "the spear gained went to Alden";
  EXPECT_EQ(info.at("Timer1Running"), 1);
  EXPECT_EQ(info.at("Timer1Visible"), 1);
  // A timer is stored in frames, 60 to the second, with 59 more so that the full number of seconds
  // shows at first. Timer 1 is running and has counted down from 30 * 60 + 59 = 1859, so only an
  // upper bound holds.
  EXPECT_LE(info.at("Timer1Frames").get<int32_t>(), 30 * 60 + 59);
  EXPECT_EQ(info.at("Timer2Running"), 0);
  // This timer stands still, so its value is exact: 5459 frames, which whole division by 60 turns
  // into the 90 seconds held by vrTimer2Seconds.
  EXPECT_EQ(info.at("Timer2Frames"), 90 * 60 + 59);

  // Heroes: settings and hero commands.
  const ordered_json& heroes = save.at("GameHeroes");
  const ordered_json& alden = heroes.at(0);
  const ordered_json& mira = heroes.at(1);
  const ordered_json& tobin = heroes.at(2);
  const ordered_json& yuki = heroes.at(3);
  EXPECT_EQ(alden.at("OwnName"), "Tourist");
  EXPECT_EQ(alden.at("OwnCharSetName"), art::kHeroes);
  EXPECT_EQ(alden.at("OwnCharSetIndex"), hcSage);
  EXPECT_EQ(alden.at("MaxHpPlus"), 50);
  // The weapon is the first of the five equipment slots. `at` throws when a list is too short,
  // which fails the test and does not read past the end.
  EXPECT_EQ(Numbers(alden.at("Equipment"), 2).at(0), demo::itIronSpear);
  EXPECT_EQ(Numbers(alden.at("ConditionTurns"), 2).at(1), 1) << "poisoned";
  EXPECT_EQ(Numbers(alden.at("BattleCommands"), 4).at(4), bcEscape);
  EXPECT_EQ(mira.at("OwnTitle"), "Guide");
  EXPECT_EQ(mira.at("OwnFaceName"), art::kFaces);
  EXPECT_EQ(mira.at("OwnFaceIndex"), fcSage);
  EXPECT_EQ(mira.at("Level"), 4);
  // Compared as raw text, so the list must have no entries at all; a list of zeros would not pass.
  EXPECT_EQ(mira.at("ConditionTurns"), "") << "fully recovered";
  EXPECT_EQ(tobin.at("ClassId"), 2);
  EXPECT_EQ(yuki.at("Exp"), 40);
  EXPECT_EQ(Numbers(yuki.at("Skills"), 2).back(), demo::skNova);
  // Five zeros mean that each slot is still there and holds nothing.
  EXPECT_EQ(Numbers(yuki.at("Equipment"), 2), (std::vector<int32_t>{0, 0, 0, 0, 0}));

  // Teleport list and escape point; places; routes.
  const ordered_json& teleports = save.at("GameTeleports");
  // The escape point takes the first entry and the teleport targets follow, one to a map. A second
  // entry for the yard kept beside the first would make four.
  ASSERT_EQ(teleports.size(), 3u);
  const auto place = [](const ordered_json& t) {
    return std::vector<int32_t>{t.at("TeleportMap"), t.at("TeleportX"), t.at("TeleportY"),
                                t.at("TeleportSetsSwitch"), t.at("TeleportSwitch")};
  };
  EXPECT_EQ(place(teleports[0]), (std::vector<int32_t>{mpStart, 2, 2, 0, 0})) << "escape point";
  EXPECT_EQ(place(teleports[1]), (std::vector<int32_t>{mpStart, 3, 4, 0, 0}));
  EXPECT_EQ(place(teleports[2]), (std::vector<int32_t>{mpYard, 5, 6, 1, swSingle}))
      << "the second entry of the yard replaced the first";
  const ordered_json& party = save.at("GameParty");
  EXPECT_EQ(party.at("MapId"), mpYard);
  EXPECT_EQ(party.at("X"), 8);
  EXPECT_EQ(party.at("Y"), 5);
  EXPECT_EQ(party.at("Hidden"), 0);
  EXPECT_EQ(party.at("RouteForced"), 0) << "routes cancelled";
  EXPECT_EQ(party.at("SpriteName"), art::kHeroes) << "the leader's new walking graphic";
  EXPECT_EQ(party.at("SpriteIndex"), hcSage);
  const ordered_json& boat = save.at("GameBoat");
  // The boat has its own map and position, apart from the party's, so both are checked.
  EXPECT_EQ((std::vector<int32_t>{boat.at("MapId"), boat.at("X"), boat.at("Y"), boat.at("Facing")}),
            (std::vector<int32_t>{mpYard, 2, 8, 3}));
  EXPECT_EQ(boat.at("GraphicNameOverride"), art::kVehicles);
  // The boat is given the ship's index in the vehicle sheet, which shows that the override is kept
  // apart from the boat's own kind.
  EXPECT_EQ(boat.at("GraphicIndexOverride"), vhShip);

  // The map: its settings and its events placed and swapped.
  const ordered_json& map = save.at("GameMap");
  EXPECT_EQ(map.at("EncounterOverride"), 40);
  EXPECT_EQ(map.at("ChipSetOverride"), 1);
  EXPECT_EQ(map.at("PanoramaName"), art::kSky);
  EXPECT_EQ(map.at("PanoramaSpeedX"), 2);
  // The table has one byte for each lower tile, indexed by the tile to replace and holding the one
  // drawn for it.
  EXPECT_EQ(Numbers(map.at("LowerSubst"), 1).at(lcGrass), lcFlowers);
  const ordered_json& events = map.at("Events");
  ASSERT_EQ(events.size(), 3u);
  // Event ids start at 1, hence the index of id - 1. The events are saved with map id 0, unlike
  // the party and the boat, which name the yard.
  const auto at = [](const ordered_json& e) {
    return std::vector<int32_t>{e.at("MapId"), e.at("X"), e.at("Y")};
  };
  EXPECT_EQ(at(events[evSign - 1]), (std::vector<int32_t>{0, 10, 3})) << "placed";
  EXPECT_EQ(at(events[evCrate - 1]), (std::vector<int32_t>{0, kStatueX, kStatueY})) << "swapped";
  EXPECT_EQ(at(events[evStatue - 1]), (std::vector<int32_t>{0, kCrateX, kCrateY}));

  // Pictures and screen.
  const ordered_json& pictures = save.at("GamePictures");
  // The save has a slot for each of the 50 pictures whether shown or not, so picture n is at index
  // n - 1.
  ASSERT_EQ(pictures.size(), 50u);
  // Read as doubles, so that a picture caught part of the way through a move would not be rounded
  // into a match.
  const auto shown = [](const ordered_json& p) {
    return std::vector<double>{p.at("PictureX"), p.at("PictureY"), p.at("Magnify"),
                               p.at("TopTransparency")};
  };
  EXPECT_EQ(pictures[kShownPicture - 1].at("PictureName"), art::kWorldMap);
  EXPECT_EQ(shown(pictures[kShownPicture - 1]), (std::vector<double>{160, 120, 100, 0}));
  EXPECT_EQ(pictures[kMovedPicture - 1].at("PictureName"), art::kWorldMap);
  EXPECT_EQ(shown(pictures[kMovedPicture - 1]), (std::vector<double>{200, 100, 80, 20}))
      << "moved to the end";
  EXPECT_EQ(pictures[kErasedPicture - 1].at("PictureName"), "");
  // The target is where a tint is heading and ScreenToneGreen is where it stands now; both at 60
  // mean the tint has finished.
  const ordered_json& screen = save.at("GameScreen");
  EXPECT_EQ((std::vector<int32_t>{screen.at("TargetToneRed"), screen.at("TargetToneGreen"),
                                  screen.at("TargetToneBlue"), screen.at("TargetToneSaturation")}),
            (std::vector<int32_t>{100, 60, 40, 80}));
  EXPECT_EQ(screen.at("ScreenToneGreen"), 60.0) << "tinted at once";
  EXPECT_EQ(screen.at("FlashMode"), 1) << "repeating";
  EXPECT_EQ(screen.at("FlashRed"), 31);
  EXPECT_EQ(screen.at("ShakeMode"), 1) << "until stopped";
  EXPECT_EQ(screen.at("ShakePower"), 5);
  EXPECT_EQ(screen.at("WeatherType"), 2);
  EXPECT_EQ(screen.at("WeatherStrength"), 1);
  // The id stays after the animation has ended, so AnimationPlaying alone tells whether it still
  // runs.
  EXPECT_EQ(screen.at("AnimationId"), demo::anStrike);
  EXPECT_EQ(screen.at("AnimationPlaying"), 0) << "waited for";
}

TEST_F(TourPlaytest, OneSeedPlaysAndSavesAlikeAndAnotherChangesOnlyTheRandomVariables) {
  ASSERT_NO_FATAL_FAILURE(ExpectPlayed(*first_));
  // A fresh copy of the game with the same seed. Equal hashes mean that each frame looked the
  // same, and equal save bytes mean that nothing in the file depends on the clock or on the folder
  // it was played in.
  const TPlay again = Play(0, "again");
  ASSERT_NO_FATAL_FAILURE(ExpectPlayed(again));
  EXPECT_EQ(again.Run.Hashes.size(), static_cast<size_t>(kTourFrames));
  EXPECT_EQ(again.Run.Hashes, first_->Run.Hashes);
  EXPECT_EQ(again.Save, first_->Save);

  const TPlay other = Play(7, "other");
  ASSERT_NO_FATAL_FAILURE(ExpectPlayed(other));
  // DumpDifferences names the fields that differ. The random numbers may reach the variables only,
  // and the test stops here if they changed anything else.
  ASSERT_EQ(test::DumpDifferences(first_->Dump, other.Dump),
            std::vector<std::string>{"GameSystem.Variables"});
  const auto variables = [](const TPlay& play) {
    return Numbers(ordered_json::parse(play.Dump).at("GameSystem").at("Variables"), 4);
  };
  const std::vector<int32_t> one = variables(*first_), two = variables(other);
  ASSERT_EQ(one.size(), two.size());
  // Collects ids, not indices, so that they can be held against vrRandomFirst and vrRandomLast.
  std::vector<int32_t> differing;
  for (size_t i = 0; i < one.size(); ++i)
    if (one[i] != two[i]) differing.push_back(static_cast<int32_t>(i + 1));
  // Without this a seed that had no effect would pass, as the loop below would have nothing to
  // check.
  EXPECT_FALSE(differing.empty());
  for (int32_t id : differing) {
    EXPECT_GE(id, vrRandomFirst);
    EXPECT_LE(id, vrRandomLast);
  }
}

// The village's two tile layers as the field shows them once the opening has walked the
// party two steps north: the party's cell at the tenth column and eighth row of the view, the
// view held inside the map.
TVellumBoard VillageView(const fs::path& demo) {
  constexpr int32_t kTile = 16, kScreenWidth = 320, kScreenHeight = 240;
  // GameFolder is global, so it is pointed at the demo for the loading only and then put back for
  // the code that runs afterwards.
  const std::string saved = GameFolder;
  GameFolder = demo.string() + "/";
  TKivDataBase database;
  database.LoadFromGameFolder();
  TKivMap map(demo::mpVillage, test::NewChipSetGraphic(), test::NewCharSetGraphic());
  map.LoadMap(demo::mpVillage);
  GameFolder = saved;

  // The whole map is drawn first and the view cut out of it, which keeps the tile drawing free of
  // any scrolling.
  TVellumBoard whole;
  whole.SetSize(map.Width * kTile, map.Height * kTile);
  // The lower layer must come first, because the upper one is laid over it and leaves it visible
  // where its own tiles are empty.
  test::DrawTiles(whole, *map.ChipSetGraphic(), map.Width, map.Height, map.LowerLayer.Tiles(),
                  false);
  test::DrawTiles(whole, *map.ChipSetGraphic(), map.Width, map.Height, map.UpperLayer.Tiles(),
                  true);
  // The screen is 20 by 15 tiles, so (20 - 1) / 2 = 9 columns and (15 - 1) / 2 = 7 rows lie before
  // the party. Column 12 would start the view at (12 - 9) * 16 = 48 pixels; column 5 would give
  // -64 and is held at 0. The map must be at least as large as the screen, or the upper bound
  // would fall below 0.
  const auto view = [](int32_t cell, int32_t screen, int32_t mapPixels) {
    return std::clamp((cell - (screen / kTile - 1) / 2) * kTile, 0, mapPixels - screen);
  };
  const int32_t left = view(demo::kStartX, kScreenWidth, whole.GetWidth());
  const int32_t top = view(demo::kStartY - 2, kScreenHeight, whole.GetHeight());
  TVellumBoard shown;
  shown.SetSize(kScreenWidth, kScreenHeight);
  for (int32_t y = 0; y < kScreenHeight; ++y)
    std::copy_n(whole.ScanLine(top + y) + left, kScreenWidth, shown.ScanLine(y));
  return shown;
}

// The demo from start-up: the logo, the title's new game and the two lines of its opening,
// each answered by decision, leave the party in the village.
TEST(DemoOpening, PlaysFromTheTitleToTheVillage) {
  // The presses end before frame 600 and leave 300 frames for the opening to finish with no key
  // touching the village. Frames count from 0, so the last one to capture is 899.
  constexpr int64_t kPressing = 600, kFrames = 900;
  test::TempFolder scratch, demo;
  fs::copy(TESSEL_DEMO_FOLDER, demo.Path(), fs::copy_options::recursive);
  const test::TPlaytestSetup setup{
      .Frames = kFrames, .Keys = RepeatedKeys(kPressing, {"decision"}), .CaptureAt = {kFrames - 1}};
  const test::TPlaytestRun run = test::RunPlaytest(demo.Path(), setup, scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");

  const test::TCapturedFrame frame = test::ReadCapture(run.Capture(kFrames - 1));
  const TVellumBoard village = VillageView(demo.Path());
  // Sizes must match before the loop below uses one pair of coordinates on both pictures.
  ASSERT_EQ(frame.Width, village.GetWidth());
  ASSERT_EQ(frame.Height, village.GetHeight());
  size_t same = 0, black = 0;
  for (int32_t y = 0; y < frame.Height; ++y)
    for (int32_t x = 0; x < frame.Width; ++x) {
      same += frame.At(x, y) == village.ScanLine(y)[x];
      black += frame.At(x, y) == 0;
    }
  // Of 320 * 240 = 76800 pixels, more than 61440 must match and fewer than 768 may be black.
  // Multiplying by 8 before dividing by 10 keeps the bound exact.
  const size_t pixels = frame.Pixels.size();
  // Only the characters, the animated water and the fountain differ from the tiles.
  EXPECT_GT(same, pixels * 8 / 10) << same << " of " << pixels << " pixels are the village's";
  // Catches a screen that is still dark or only partly drawn.
  EXPECT_LT(black, pixels / 100);
}

}  // namespace
}  // namespace tessel
