// Flow control: conditional branches and their else parts, labels and jumps, loops and
// break, ending and erasing the running event, calls of events and common events, and
// comments. Scripts are flat lists of lines with indents; these commands move the frame's
// LineIndex over them.

#include "database/messages.h"
#include "media/sound/tonalis.h"
#include "platform/exception.h"
#include "state/battle/hero.h"
#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/party_info.h"
#include "state/script/command_table.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

enum TFlowCode : int32_t {
  ecEndOfScript = 0,
  ecCallCommonEvent = 1005,
  ecBranch = 12010,
  ecElse = 22010,
  ecLabel = 12110,
  ecJumpToLabel = 12120,
  ecLoop = 12210,
  ecLoopEnd = 22210,
  ecBreakLoop = 12220,
  ecEndEvent = 12310,
  ecEraseEvent = 12320,
  ecCallEvent = 12330,
  ecComment = 12410,
  ecCommentLine = 22410,
};

// Conditional branch kinds (p0).
enum TBranchKind : int32_t {
  bkSwitch = 0,
  bkVariable = 1,
  bkTimer1 = 2,
  bkGold = 3,
  bkItem = 4,
  bkHero = 5,
  bkFacing = 6,
  bkVehicle = 7,
  bkDecisionKey = 8,
  bkMusicLooped = 9,
  bkTimer2 = 10,
};

// Hero conditions (p2 of kind 5).
enum THeroCondition : int32_t {
  hcInParty = 0,
  hcName = 1,
  hcLevel = 2,
  hcHp = 3,
  hcSkill = 4,
  hcEquipped = 5,
  hcCondition = 6,
};

// Call event sources (p0 of 12330).
enum TCallSource : int32_t {
  csCommonEvent = 0,
  csMapEvent = 1,
  csVariables = 2,
};

// The result byte of a branch that failed; one that held is marked taken at once.
constexpr uint8_t kConditionFailed = 1;

// Facings 0 up .. 3 left.
constexpr int32_t kFacingCount = 4;

// p2 0: at least `bound`; any other: at most.
bool AtLeastOrMost(int32_t value, int32_t bound, int32_t mode) {
  return mode == 0 ? value >= bound : value <= bound;
}

bool HeroCondition(const TKivgCommand& c) {
  const int32_t heroId = c.Param(1);
  const int32_t kind = c.Param(2);
  if (kind == hcInParty) return GamePartyInfo != nullptr && GamePartyInfo->IsMember(heroId);
  if (kind < hcName || kind > hcCondition) return false;
  if (GameHeroes == nullptr) throw Exception(SHeroMissing);
  const TKivgPlayerItem& hero = GameHeroes->Get(heroId);
  const int32_t operand = c.Param(3);
  switch (kind) {
    case hcName:
      return hero.GetName() == c.Line.Text;
    case hcLevel:
      return hero.GetLevel() >= operand;
    case hcHp:
      return hero.Hp >= operand;
    case hcSkill:
      return hero.HasSkill(operand);
    case hcEquipped:
      return hero.IsEquipped(operand);
    default:
      return hero.HasCondition(operand);
  }
}

bool Condition(const TKivgCommand& c) {
  const TKivgPartyInfo* party = GamePartyInfo;
  switch (c.Param(0)) {
    case bkSwitch: {
      const bool on = GameSystem != nullptr && GameSystem->GetSwitch(c.Param(1)) != 0;
      return c.Param(2) == 0 ? on : !on;
    }
    case bkVariable: {
      const int32_t operand = c.Param(2) == 0 ? c.Param(3) : VariableValue(c.Param(3));
      // An unknown operator fails here, where a page condition would hold.
      return CompareByOp(VariableValue(c.Param(1)), c.Param(4), operand, false);
    }
    case bkTimer1:
      return AtLeastOrMost(party != nullptr ? party->Timer1Seconds() : 0, c.Param(1), c.Param(2));
    case bkTimer2:
      return AtLeastOrMost(party != nullptr ? party->Timer2Seconds() : 0, c.Param(1), c.Param(2));
    case bkGold:
      return AtLeastOrMost(party != nullptr ? party->Gold : 0, c.Param(1), c.Param(2));
    case bkItem: {
      const bool held = party != nullptr && party->HasItem(c.Param(1));
      return c.Param(2) == 0 ? held : !held;
    }
    case bkHero:
      return HeroCondition(c);
    case bkFacing: {
      const int32_t facing = c.Param(2);
      if (facing < 0 || facing >= kFacingCount) return false;
      const TKivgCharacter* character = c.Scripter.GetCharacter(c.Param(1), c.Frame);
      return character != nullptr && character->Facing == facing;
    }
    case bkVehicle:
      return GameParty != nullptr && GameParty->VehicleKind == c.Param(1) + 1;
    case bkDecisionKey:
      return c.Frame.StartedByDecisionKey != 0;
    case bkMusicLooped:
      return TonalisGetMusicLooping() != 0;
    default:
      return false;
  }
}

// The end line and the end-event command alike end the frame.
void CommandEndScript(const TKivgCommand& c) {
  c.Scripter.EndScript();
}

void CommandBranch(const TKivgCommand& c) {
  TakeBranch(c, Condition(c));
}

void CommandJumpToLabel(const TKivgCommand& c) {
  const int32_t label = c.Param(0);
  const std::vector<TKivEventScriptLine>& lines = c.Frame.Lines.Lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].Code == ecLabel && lines[i].GetParam(0) == label) {
      c.Frame.LineIndex = static_cast<int32_t>(i) + 1;
      return;
    }
  }
}

void CommandLoopEnd(const TKivgCommand& c) {
  // From the loop end line itself back to the first line.
  for (int32_t i = c.Frame.LineIndex - 1; i >= 0; --i) {
    const TKivEventScriptLine* line = c.Frame.Lines.GetLine(i);
    if (line != nullptr && line->Code == ecLoop && line->Indent == c.Line.Indent) {
      c.Frame.LineIndex = i + 1;
      return;
    }
  }
}

void CommandBreakLoop(const TKivgCommand& c) {
  // Leaves through the next loop end of any indent; the end line stops the scan.
  TKivgScriptData& frame = c.Frame;
  while (const TKivEventScriptLine* line = frame.Lines.GetLine(frame.LineIndex)) {
    if (line->Code == ecEndOfScript) return;
    ++frame.LineIndex;
    if (line->Code == ecLoopEnd) return;
  }
}

void CommandEraseEvent(const TKivgCommand& c) {
  if (c.Frame.EventId == 0 || GameMap == nullptr) return;
  if (TKivgEventItem* event = GameMap->Events.Find(c.Frame.EventId)) event->Active = 0;
}

void CommandCallEvent(const TKivgCommand& c) {
  switch (c.Param(0)) {
    case csCommonEvent:
      c.Scripter.CallCommonEvent(c.Param(1));
      return;
    case csMapEvent: {
      const int32_t id = c.Param(1) == ciThisEvent ? c.Frame.EventId : c.Param(1);
      // A common event's frame has no event of its own.
      if (id == 0) throw Exception(SEventMissing);
      c.Scripter.CallMapEvent(id, c.Param(2));
      return;
    }
    case csVariables:
      c.Scripter.CallMapEvent(VariableValue(c.Param(1)), VariableValue(c.Param(2)));
      return;
    default:
      return;
  }
}

void CommandCallCommonEvent(const TKivgCommand& c) {
  c.Scripter.CallCommonEvent(c.Param(0));
}

void CommandComment(const TKivgCommand& c) {
  TKivgScriptData& frame = c.Frame;
  while (const TKivEventScriptLine* line = frame.Lines.GetLine(frame.LineIndex)) {
    if (line->Code != ecCommentLine) return;
    ++frame.LineIndex;
  }
}

}  // namespace

// Labels (12110), loop heads (12210), comment lines (22410) and block end markers do
// nothing when they run: their places are what the jumps read.
void TakeBranch(const TKivgCommand& c, bool held) {
  const int32_t indent = c.Line.Indent;
  if (!held) {
    c.Frame.SetResultAt(indent, kConditionFailed);
    TKivgBaseScripter::SkipBranch(c.Frame, c.Line);
    return;
  }
  // Held: marked taken at once, so the else of this indent skips.
  c.Frame.SetResultAt(indent, kResultBranchTaken);
}

void CommandElse(const TKivgCommand& c) {
  const int32_t indent = c.Line.Indent;
  if (c.Frame.ResultAt(indent) == kConditionFailed) {
    c.Frame.SetResultAt(indent, kResultBranchTaken);
    return;
  }
  TKivgBaseScripter::SkipBranch(c.Frame, c.Line);
}

void TakeOutcomeBranch(const TKivgCommand& c, int32_t outcome) {
  const int32_t indent = c.Line.Indent;
  if (c.Frame.ResultAt(indent) != outcome) {
    TKivgBaseScripter::SkipBranch(c.Frame, c.Line);
    return;
  }
  c.Frame.SetResultAt(indent, kResultBranchTaken);
}

void RegisterFlowCommands(TKivgCommandTable& table) {
  table.Register(ecEndOfScript, CommandEndScript);
  table.Register(ecCallCommonEvent, CommandCallCommonEvent);
  table.Register(ecBranch, CommandBranch);
  table.Register(ecElse, CommandElse);
  table.Register(ecJumpToLabel, CommandJumpToLabel);
  table.Register(ecLoopEnd, CommandLoopEnd);
  table.Register(ecBreakLoop, CommandBreakLoop);
  table.Register(ecEndEvent, CommandEndScript);
  table.Register(ecEraseEvent, CommandEraseEvent);
  table.Register(ecCallEvent, CommandCallEvent);
  table.Register(ecComment, CommandComment);
}

}  // namespace tessel
