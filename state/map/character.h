#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "database/field_table.h"
#include "database/move_route.h"

namespace tessel {

class TVellumBoard;

// MaxInt: a position chunk holding it is written for every real value, and a FromX of
// CanMoveTo holding it asks about the landing tile only.
inline constexpr int32_t kNoPosition = 2147483647;
// Sub-steps of one tile: a step or a jump starts at this StepProgress and counts down.
inline constexpr int32_t kTileSteps = 256;
// Animation types (AnimationType, 0 .. 5): 0 to 3 step through the walking patterns, 2 to 4
// fix the facing, 4 and 5 show the page's pattern, 5 spins.
inline constexpr uint8_t kFirstFixedAnimation = 2;
inline constexpr uint8_t kLastFixedAnimation = 4;
inline constexpr uint8_t kFirstPatternAnimation = 4;
inline constexpr uint8_t kSpinAnimation = 5;

// Move directions (`Direction`); the first four are also the sprite facings (`Facing`).
enum TKivDirection : uint8_t {
  drUp = 0,
  drRight = 1,
  drDown = 2,
  drLeft = 3,
  drUpRight = 4,
  drDownRight = 5,
  drDownLeft = 6,
  drUpLeft = 7,
};

// Passage-bit numbers of DirectionTo (and of TKivgMap::IsPassable).
enum TKivPassSide : int32_t {
  psDown = 0,
  psLeft = 1,
  psRight = 2,
  psUp = 3,
  psNone = 4,  // no single side: a diagonal, or no move at all
};

// The characters the map enumerates after its events.
enum TKivgMapCharacterKind : int32_t { mkParty = 0, mkBoat = 1, mkShip = 2, mkAirship = 3 };

// The movement table: six sections of speeds and frequencies.
inline constexpr std::array<int32_t, 38> MovementTable{
    256, 128, 64, 32, 16, 8,   4, 0,  // route wait, by frequency 1..8
    12,  10,  8,  6,  5,  4,          // walking frame interval, by speed 1..6
    16,  12,  10, 8,  7,  6,          // standing return interval
    24,  16,  12, 8,  6,  4,          // spin interval
    4,   8,   16, 32, 64, 128,        // step per frame
    8,   12,  16, 24, 32, 64,         // jump step per frame
};
// The table's entries, each by the nearest frequency 1..8 or speed 1..6 (a saved value
// outside the range reads the end of its section).
int32_t RouteWait(int32_t frequency);
int32_t WalkFrameInterval(int32_t speed);
int32_t StandFrameInterval(int32_t speed);
int32_t SpinInterval(int32_t speed);
int32_t StepPerFrame(int32_t speed);
int32_t JumpStepPerFrame(int32_t speed);

// A map character: the base of the map events, the party character and the vehicles. It
// stands on a tile, steps toward the next one in 256 sub-steps, runs a forced move route,
// jumps, flashes, and draws itself as a character-sheet cell or an upper tile.
class TKivgCharacter : public TRecord<TKivgCharacter, TCatalogItem> {
 public:
  explicit TKivgCharacter(int32_t id) : TRecord(id) { TKivgCharacter::Clear(); }
  ~TKivgCharacter() override = default;
  TKivgCharacter(const TKivgCharacter&) = delete;
  TKivgCharacter& operator=(const TKivgCharacter&) = delete;

  static const TFieldTable<TKivgCharacter>& Table();

  // --- Virtual operations, in slot order (9 to 20)
  // The sprite's point lies within -32..352 and -32..272.
  virtual bool IsOnScreen();
  // Whether this character and `other` block each other; `flag` also blocks a character
  // of layer 1 (a tile-graphic event that closes the side being crossed).
  virtual bool CollidesWith(TKivgCharacter& other, bool flag);
  // Whether a step from (fromX, fromY) to (toX, toY) is possible; fromX kNoPosition asks
  // only about entering the target.
  virtual bool CanMoveTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
  // Starts a step in direction `dir` (TKivDirection) when possible.
  virtual void Move(int32_t dir);
  // Advances the step in progress by `amount` sub-steps.
  virtual void AdvanceStep(int32_t amount);
  virtual void UpdateAnimation();
  // Chooses the next step: player input, the event's own movement, a vehicle's route.
  virtual void UpdateMovement() = 0;
  // Turns `Facing` to follow `Direction` (nothing under a direction fix).
  virtual void UpdateSpriteDirection();
  // Makes sure sheet `name` is in the map's sheet cache, then shows it.
  virtual void SetGraphic(const std::string& name, int32_t index);
  virtual void SetPosition(int32_t mapId, int32_t x, int32_t y);
  // Once per frame; repeated calls do nothing until `Updated` is cleared.
  virtual void Update();
  // Onto the screen board.
  virtual void Draw(TVellumBoard& board);

  // --- What the map state asks of the party character (the party overrides these; the
  // defaults are what a party that never panned and has no leader answers)
  // The party's place on the screen in 1/256 tile, kept by the view.
  virtual int32_t ViewOffsetX() const;
  virtual int32_t ViewOffsetY() const;
  // Current and target screen offsets back to the screen point 9, 7 (a pan ends).
  virtual void ResetViewOffsets() {}
  // Takes the walking graphic of the party leader (the vehicles: of their kind).
  virtual void RefreshGraphic() {}
  // The save counter of the map file when the game was saved (chunk 131 of the party).
  virtual int32_t SavedMapStamp() const { return 0; }

  // --- Movement and facing
  // The passage-bit number (TKivPassSide) of a move from (x1, y1) to (x2, y2).
  static int32_t DirectionTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Jumps to tile (tx, ty), or in place.
  void Jump(int32_t tx, int32_t ty);
  void FaceToward(int32_t tx, int32_t ty);
  void FaceHero();
  void FaceAwayFromHero();
  void FaceRandom();
  void TurnLeft();
  void TurnRight();
  void TurnAround();
  void TurnRandom();

  // --- Move routes
  // Starts a forced route from packed commands (the stored form of a move route).
  void ForceMoveRoute(const uint8_t* packed, size_t count, int32_t frequency, bool repeat,
                      bool skip);
  void ForceMoveRoute(const std::vector<uint8_t>& packed, int32_t frequency, bool repeat,
                      bool skip) {
    ForceMoveRoute(packed.data(), packed.size(), frequency, repeat, skip);
  }
  void CancelMoveRoute();
  // The route interpreter: runs `route` from `index` for this frame. Events pass their
  // page's route; every character passes MoveRoute, RouteIndex and forced true.
  void ProcessMoveRoute(const TKivMoveRoute& route, int32_t& index, bool forced);

  // --- Screen position and looks
  // The sprite's centre x and bottom y on the screen, in pixels.
  int32_t ScreenX() const;
  int32_t ScreenY() const;
  // The terrain of the lower tile under the character.
  int32_t TerrainId() const;
  // Pixels above the ground of a jump in progress, 0 to 16.
  int32_t JumpHeight() const;
  // 0 to 3: how much of the sprite the terrain hides.
  int32_t BushDepth() const;
  // The upper tile shown without a sprite name; an index outside the upper chips gives the
  // first id past them, which has no flags and no picture.
  int32_t SpriteTileId() const;
  // Same tile, and neither has a step in progress.
  bool SameTileAs(const TKivgCharacter& other) const;
  // Starts a character flash that fades to 0 over `frames` frames.
  void Flash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames);
  // The hide-hero command: `Hidden` := value; `Through` := `RouteThrough`.
  void SetThrough(bool value);

  // Saved fields, in chunk order.
  uint8_t Active;
  int32_t MapId;
  int32_t X;
  int32_t Y;
  uint8_t Direction;  // TKivDirection
  uint8_t Facing;     // 0..3
  int32_t AnimFrame;
  int32_t Transparency;
  int32_t StepProgress;
  int32_t Frequency;
  uint8_t Layer;  // 0 below the party, 1 the party's, 2 above
  uint8_t NoOverlap;
  uint8_t AnimationType;  // 0..5
  uint8_t DirectionFixed;
  int32_t Speed;
  TKivMoveRoute MoveRoute;
  uint8_t RouteForced;
  int32_t RouteIndex;
  uint8_t RouteDone;
  uint8_t Hidden;
  uint8_t RouteThrough;
  uint8_t AnimationPaused;
  uint8_t Through;
  int32_t WaitCounter;
  int32_t AnimCounter;
  int32_t WaitLimit;
  uint8_t Jumping;
  int32_t JumpFromX;
  int32_t JumpFromY;
  uint8_t ScriptRunning;
  uint8_t Riding;
  std::string SpriteName;
  int32_t SpriteIndex;
  uint8_t Updated;
  int32_t FlashRed;
  int32_t FlashGreen;
  int32_t FlashBlue;
  double FlashLevel;
  int32_t FlashFrames;
  // Not saved: the frequency before the forced route started.
  int32_t SavedFrequency = 2;

 protected:
  // The move direction as a step: dx, dy of `dir` (a direction outside 0..7 acts as down).
  static void StepOf(int32_t dir, int32_t& dx, int32_t& dy);
  // `Direction` held to 0..7 (others act as down).
  int32_t MoveDirection() const;

 private:
  // Runs one route command; returns false when the interpreter must stop for this frame.
  bool RunRouteCommand(const TKivMoveRoute& route, int32_t& index, bool forced);
  // The begin-jump block starting at `index` (the command 24).
  void RunRouteJump(const TKivMoveRoute& route, int32_t& index, bool forced);
  // Turns `Direction` for a face or turn command; any other code leaves it.
  void ApplyFacingCommand(int32_t code);
  // Draws a character-sheet sprite at (x, y) with its loop copies.
  void DrawSheetSprite(TVellumBoard& board, int32_t x, int32_t y);
  void DrawTileSprite(TVellumBoard& board, int32_t x, int32_t y);
};

// The character chunks as entries of a subclass's table, followed by the subclass's own:
//
//   static const TFieldTable<TKivgParty> table(WithCharacterFields<TKivgParty>({
//       FByte<TKivgParty>(101, "Boarding", &TKivgParty::Boarding, 0), ...}));
template <class T>
std::vector<typename TFieldTable<T>::TEntry> WithCharacterFields(
    std::initializer_list<typename TFieldTable<T>::TEntry> own) {
  static_assert(std::is_base_of_v<TKivgCharacter, T>);
  std::vector<typename TFieldTable<T>::TEntry> entries;
  for (const auto& e : TKivgCharacter::Table().Entries()) {
    typename TFieldTable<T>::TReset reset;
    if (e.Reset) reset = [r = e.Reset](T& record) { r(record); };
    entries.push_back(
        {e.Id, e.Name,
         [d = e.Define](T& record, TCatalogVarData& v, bool loading) { d(record, v, loading); },
         reset});
  }
  entries.insert(entries.end(), own.begin(), own.end());
  return entries;
}

// The party character and the vehicles as map characters (kind TKivgMapCharacterKind):
// GameParty, GameBoat, GameShip and GameAirship register themselves here when created and
// remove themselves when destroyed, so that the map state reaches them through the
// character interface. Null while absent.
TKivgCharacter* MapCharacter(int32_t kind);
void SetMapCharacter(int32_t kind, TKivgCharacter* character);

// Whether the main interpreter (GameScripter) runs a script. Until the interpreter
// installs its answer (nullptr puts "idle" back), the answer is false.
bool MainScriptRunning();
void SetMainScriptRunningQuery(bool (*query)());

}  // namespace tessel
