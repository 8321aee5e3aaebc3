#pragma once

#include <cstdint>

#include "database/field_table.h"
#include "database/map_event.h"
#include "state/script/script_data.h"

namespace tessel {

class TKivgCharacter;

// Character ids that commands use besides map event ids.
enum TKivgCharacterId : int32_t {
  ciParty = 10001,
  ciBoat = 10002,
  ciShip = 10003,
  ciAirship = 10004,
  ciThisEvent = 10005,  // the map event that owns the running frame
};

// Key codes of the key-input command; 0 is no key.
enum TKivgKeyCode : int32_t {
  kcNone = 0,
  kcDown = 1,
  kcLeft = 2,
  kcRight = 3,
  kcUp = 4,
  kcDecision = 5,
  kcCancel = 6,
  kcShift = 7,
  kcDigit0 = 10,  // digits 0-9 are 10-19
  kcPlus = 20,
  kcMinus = 21,
  kcMultiply = 22,
  kcDivide = 23,
  kcDecimal = 24,
};

// Lines one interpreter runs at most in one frame, so a script without waits cannot freeze
// the frame loop; the rest runs in the following frames.
inline constexpr int32_t kScriptLineBudget = 10000;

// The base of every event-script interpreter: a stack of frames, the wait states, and the
// execution of one line through the command table. Saved as a record.
class TKivgBaseScripter : public TRecord<TKivgBaseScripter, TCatalogBaseItem> {
 public:
  TKivgBaseScripter();
  ~TKivgBaseScripter() override;
  TKivgBaseScripter(const TKivgBaseScripter&) = delete;
  TKivgBaseScripter& operator=(const TKivgBaseScripter&) = delete;

  static const TFieldTable<TKivgBaseScripter>& Table();

  // Empties the stack and sets every wait state to 0. While one of this interpreter's own
  // commands runs, the clearing waits until that command returns.
  void Clear() override;
  // Clear, then the saved state only when the party's map stamp matches the map file at
  // hand: frames fit only the map they were saved on. Otherwise the interpreter stays idle.
  void LoadFromStream(TStream& stream) override;

  bool IsRunning() const { return Frames.Count() > 0; }
  bool IsWaiting() const { return FramesToWait > 0; }
  // True while a command of this interpreter runs (frames run from inside it must not run
  // it again).
  bool Executing() const { return executing_ > 0; }
  // The top frame; raises "Event script referenced an event that does not exist." when the
  // stack is empty.
  TKivgScriptData& CurrentFrame() const;
  // The character a command's character id names (TKivgCharacterId, or a map event id);
  // raises the missing-event message for a map event that does not exist, and for 10005
  // from a frame that no map event owns.
  TKivgCharacter* GetCharacter(int32_t id, const TKivgScriptData& frame) const;

  // Clear, then one frame holding a copy of `script`, owned by map event `eventId` (0 for
  // none). Starts parallel scripts; no stack limit applies. While one of this interpreter's
  // own commands runs, the start waits until that command returns.
  void Start(int32_t eventId, const TKivEventScriptList& script);
  // The stack-limit test, then a frame with a copy of database common event
  // `commonEventId`'s script (missing id: the common event message).
  void CallCommonEvent(int32_t commonEventId);
  // The stack-limit test, then a frame with a copy of page `pageId` of map event `eventId`
  // of the current map (missing: the event or page message).
  void CallMapEvent(int32_t eventId, int32_t pageId);

  // Runs at most one line. False when the line must wait (it is then not consumed).
  bool ExecuteCommand();
  // Moves `frame`'s LineIndex forward to the next line with `line`'s indent, which runs
  // next; never past the script's last line.
  static void SkipBranch(TKivgScriptData& frame, const TKivEventScriptLine& line);
  // Ends the top frame; nothing on an empty stack.
  virtual void EndScript();

  // The key code of the accepted key groups, from the keys newly pressed this frame
  // (`newlyPressed`) or held now; later groups overwrite earlier ones.
  int32_t PressedKeyCode(bool newlyPressed) const;

  TKivgScriptDataList Frames;
  uint8_t WaitingForMessage;
  uint8_t EscapeEndsEvent;
  uint8_t WaitingForRoutes;
  uint8_t WaitingForKeyInput;
  // Saved whole in its own chunk; the older byte chunk keeps the low 8 bits, and a save
  // without the whole id falls back on it.
  int32_t KeyInputVariable;
  uint8_t KeyDirections;
  uint8_t KeyDecision;
  uint8_t KeyCancel;
  int32_t FramesToWait;
  uint8_t WaitingForKey;
  uint8_t KeyTiming;
  int32_t KeyTimingVariable;
  int32_t KeyTimingCounter;  // not saved
  uint8_t KeyDigits;
  uint8_t KeyArithmetic;
  uint8_t KeyShift;
  uint8_t KeyDown;
  uint8_t KeyLeft;
  uint8_t KeyRight;
  uint8_t KeyUp;

 private:
  // Steps 1-5 of a line: the waits that hold it. False when the line must wait.
  bool PassWaits();
  void ResetState();
  // Runs the Clear or Start that arrived while a command ran.
  void RunDeferred();

  uint8_t keyInputVariableLow_ = 0;  // chunk 22's byte
  int32_t executing_ = 0;
  enum class TDeferred : uint8_t { None, Clear, Start };
  TDeferred deferred_ = TDeferred::None;
  int32_t deferredEventId_ = 0;
  TKivEventScriptList deferredScript_;
};

// The main map interpreter: the field updates it once a frame; it starts the autostart
// common events and the map events that asked to start, and shows the message pool.
class TKivgScripter : public TKivgBaseScripter {
 public:
  // Becomes GameScripter when there is none.
  TKivgScripter();
  ~TKivgScripter() override;

  // One field frame.
  void Update();

 private:
  // Moves pool lines into the message window; see Update.
  void ShowPool();
  // Pushes the first ready autostart common event, then the first requested map event.
  void StartScripts();
  // The message window, the party's boarding or the airship's climb holds the script.
  static bool Halted();
};

// The interpreter of a parallel script: every map event and common event owns one. A
// frame runs at most one pass of the script.
class TKivgRegularScripter : public TKivgBaseScripter {
 public:
  // One field frame.
  void Update();
  // With one frame left the script rewinds to its first line instead of ending.
  void EndScript() override;
};

// The main map interpreter; created with the save data.
extern TKivgScripter* GameScripter;

}  // namespace tessel
