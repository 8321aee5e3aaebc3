// Messages and choices: a message of up to four lines, the choice list or number input
// that may share its box, the face beside it, the message options, and the branches that
// follow a choice. The message window itself lives in the scenes; these handlers fill it
// through the scene link.

#include <string>

#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/script/result_handle.h"
#include "state/script/script_data.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

enum TMessageCode : int32_t {
  ecShowMessage = 10110,
  ecMessageLine = 20110,
  ecMessageOptions = 10120,
  ecFace = 10130,
  ecShowChoices = 10140,
  ecChoiceBranch = 20140,
  ecNumberInput = 10150,
};

// The lines a box holds.
constexpr int32_t kBoxLines = 4;
// The highest choice index a branch answers; the branch of 4 answers cancel.
constexpr int32_t kLastChoice = 3;
// The cancel rule whose cancel has a branch of its own, which is no visible choice.
constexpr int32_t kCancelBranch = 5;

// Text of an event script opens the window: its face shows.
void BeginScriptMessage() {
  if (GameSystem != nullptr) GameSystem->MessageFromScript = 1;
  Scenes().BeginFieldMessage();
}

// The choices and number inputs join the message in the window unless there is none, or
// it is closing: then they open a box of their own.
void BeginUnlessShowing() {
  TKivgSceneLink& scenes = Scenes();
  if (!scenes.MessageWindowCreated() || scenes.MessageCloseStep() > 0) BeginScriptMessage();
}

// The visible choices of the choice line at `index`: the choice branches of its indent
// that follow it, without the cancel branch of cancel rule 5.
int32_t VisibleChoices(const TKivgScriptData& frame, int32_t index) {
  const TKivEventScriptLine* choices = frame.Lines.GetLine(index);
  int32_t count = 0;
  for (int32_t i = index + 1; const TKivEventScriptLine* line = frame.Lines.GetLine(i); ++i) {
    if (line->Indent != choices->Indent) continue;
    if (line->Code != ecChoiceBranch) break;
    ++count;
  }
  if (choices->GetParam(0) == kCancelBranch) --count;
  return count;
}

void CommandShowChoices(const TKivgCommand& c);
void CommandNumberInput(const TKivgCommand& c);

void CommandShowMessage(const TKivgCommand& c) {
  TKivgSceneLink& scenes = Scenes();
  TKivgScriptData& frame = c.Frame;
  BeginScriptMessage();
  scenes.MessageAddLine(c.Line.Text);
  // Lines past the fourth are consumed; the window ignores them.
  while (const TKivEventScriptLine* line = frame.Lines.GetLine(frame.LineIndex)) {
    if (line->Code != ecMessageLine) break;
    scenes.MessageAddLine(line->Text);
    ++frame.LineIndex;
  }
  c.Scripter.WaitingForMessage = 1;

  // Choices or a number input that fit below the lines share the box.
  const TKivEventScriptLine* next = frame.Lines.GetLine(frame.LineIndex);
  if (next == nullptr) return;
  if (next->Code == ecShowChoices &&
      scenes.MessageLineCount() + VisibleChoices(frame, frame.LineIndex) <= kBoxLines) {
    ++frame.LineIndex;
    CommandShowChoices(TKivgCommand{c.Scripter, frame, *next});
  } else if (next->Code == ecNumberInput && scenes.MessageLineCount() < kBoxLines) {
    ++frame.LineIndex;
    CommandNumberInput(TKivgCommand{c.Scripter, frame, *next});
  }
}

void CommandMessageOptions(const TKivgCommand& c) {
  if (GameSystem == nullptr) return;
  GameSystem->MessageTransparent = c.Param(0);
  GameSystem->MessagePosition = c.Param(1);
  GameSystem->MessageAvoidHero = static_cast<uint8_t>(c.Param(2));
  GameSystem->MessageEventsMove = static_cast<uint8_t>(c.Param(3));
}

void CommandFace(const TKivgCommand& c) {
  if (GameSystem == nullptr) return;
  GameSystem->FaceName = c.Line.Text;
  GameSystem->FaceIndex = c.Param(0);
  GameSystem->FaceRight = c.Param(1);
  GameSystem->FaceFlipped = static_cast<uint8_t>(c.Param(2));
  GameSystem->LoadFace();
}

void CommandShowChoices(const TKivgCommand& c) {
  TKivgSceneLink& scenes = Scenes();
  TKivgScriptData& frame = c.Frame;
  BeginUnlessShowing();
  scenes.MessageSetCancelChoice(c.Param(0));
  // The branches of this indent up to the first that is not a visible choice; the cancel
  // branch therefore ends the list.
  for (int32_t i = frame.LineIndex; const TKivEventScriptLine* line = frame.Lines.GetLine(i); ++i) {
    if (line->Indent != c.Line.Indent) continue;
    if (line->Code != ecChoiceBranch || line->GetParam(0) > kLastChoice) break;
    scenes.MessageAddChoice(line->Text);
  }
  c.Scripter.WaitingForMessage = 1;
  scenes.MessageSetResult(TKivgResultHandle(frame, c.Line.Indent));
}

void CommandChoiceBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, c.Param(0));
}

void CommandNumberInput(const TKivgCommand& c) {
  BeginUnlessShowing();
  Scenes().MessageSetNumberInput(c.Param(0), c.Param(1));
  c.Scripter.WaitingForMessage = 1;
}

}  // namespace

void RegisterMessageCommands(TKivgCommandTable& table) {
  table.Register(ecShowMessage, CommandShowMessage);
  table.Register(ecMessageOptions, CommandMessageOptions);
  table.Register(ecFace, CommandFace);
  table.Register(ecShowChoices, CommandShowChoices);
  table.Register(ecChoiceBranch, CommandChoiceBranch);
  table.Register(ecNumberInput, CommandNumberInput);
}

}  // namespace tessel
