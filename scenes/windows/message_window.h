#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/windows/gold_window.h"
#include "scenes/windows/window.h"
#include "state/script/result_handle.h"

namespace tessel {

class TVellumBoard;

// The box that shows the game's text: up to four lines printed character by character with
// inline control codes, an optional face picture beside them, an optional choice list or
// number input below them, and a small gold box. The interpreters fill it; the field and
// battle scenes update and draw it every frame.
//
// Text is bytes in the game's double-byte code page, laid out at 6 pixels a byte.
// Control codes (a backslash and a letter), as AddLine and Update read them:
//   \V[n] variable n's value, \N[n] hero n's name (\N[0] the first member's), \_ a half
//   space, \\ a backslash; \C[n] colour n, \S[n] text speed n (1 to 20), \! wait for a key,
//   \$ the gold box, \. a quarter-second pause, \| a second's pause, \> and \< print at once
//   or not, \^ close without waiting for a key.
class TKivMessageWindow : public TKivWindow {
 public:
  // The box's lines at most.
  static constexpr int32_t kMaxLines = 4;
  // The most digits a number input takes: every such number fits an int32.
  static constexpr int32_t kMaxDigits = 9;
  // Where text starts in a box: near the left edge, or past a face on the left.
  static constexpr int32_t kTextLeft = 8;
  static constexpr int32_t kFaceTextLeft = 80;

  // The face chosen for messages, when one shows, drawn into `board` for a box whose top
  // left is (boxX, boxY): 16 pixels in on the left, or at 256 on the right. Other boxes
  // that talk with the message face (the shop's) place it the same way.
  static void DrawFace(TVellumBoard& board, int32_t boxX, int32_t boxY);

  // The gold box and no lines; BoxPosition from the system state's MessagePosition. Becomes
  // MessageWindow when there is none. Needs the system state.
  TKivMessageWindow();
  ~TKivMessageWindow() override;

  // Prepares a box for a field message: placed by the message options (moved off the party
  // when asked), opened animated unless the box is being reopened for the next message.
  // Outside the field: at the top, opened at once. Every line, choice, number input and
  // printing state is reset.
  void BeginMessage();
  // Prepares the one-line battle box at the top, opened at once.
  void BeginBattleMessage();
  // Adds a line with its variable, name and half-space codes replaced; nothing when the
  // box is full. A hero that does not exist raises the hero message.
  void AddLine(const std::string& text);
  // Adds a choice below the lines; the choice counts even when the box is full.
  void AddChoice(const std::string& text);
  // The lines of the box, 0 to 4.
  int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }
  // Opens the gold box (on the field only) opposite the message box.
  void ShowGold();
  // The number in square brackets at `pos` of `text`: `pos` moves past the closing bracket.
  // -1 with `pos` unchanged when no bracket is there; -1 when nothing parses or the number
  // does not fit an int32.
  static int32_t ReadCodeNumber(const std::string& text, int32_t& pos);
  // Sets up a number input of `digits` digits (at most kMaxDigits; 0 none) whose value
  // goes into variable `variable` when the player confirms it.
  void SetNumberInput(int32_t digits, int32_t variable);

  // Empties the lines, closes the gold box and ends a reopening, then hides the box.
  void Close() override;
  // Starts closing the gold box and the box; in battle the box closes at once.
  void StartClose() override;
  // Once a frame: the animations, then printing with its codes and waits, and at the end
  // of the text the key that closes the box, the choice or the number input.
  void Update() override;
  // The up and down keys change the digit under the cursor of the number input.
  void UpdateNumberInput();
  // The box with its number input, face, waiting arrow and gold box.
  void Draw() override;

  // The gold box.
  TKivGoldWindow GoldWindow;
  // The lines of the box, at most four.
  std::vector<std::string> Lines;
  int32_t PrintLine = 0;         // line being printed
  int32_t PrintPos = 0;          // byte position in that line
  int32_t PrintX = 0;            // x of the next character in pixels
  int32_t BoxPosition = 0;       // 0 top, 1 middle, 2 bottom
  int32_t Colour = 0;            // text colour 0 to 19
  int32_t TextSpeed = 1;         // 1 to 20; the battle box's 0 prints as 1
  int32_t Delay = 0;             // frames to wait before printing goes on
  bool WaitForKey = false;       // printing waits for the decision or cancel key
  bool CloseWithoutKey = false;  // the box closes by itself when the text is complete
  // 0: cancel does nothing; else cancel answers choice CancelChoice - 1.
  int32_t CancelChoice = 0;
  // Where the chosen index goes: a script frame's result byte. Dropped when the frame is
  // gone.
  TKivgResultHandle Result;
  int32_t Number = 0;          // value of the number input
  int32_t Digits = 0;          // digits of the number input; 0 none
  int32_t NumberVariable = 0;  // variable that receives the number
  bool InnPayment = false;     // the choices are an inn's (stay, leave)
  int32_t InnPrice = 0;        // the inn's price
  // The box was opened for a field message and not closed since: the next message
  // replaces it without the animations.
  bool Reopen = false;

 private:
  // The common reset of both kinds of box.
  void ResetBox();
  // The face shows beside the text, on the left or on the right.
  bool FaceShown() const;
  bool FaceOnLeft() const;
  // Runs the control codes at PrintPos of `line`. False when the frame ends there.
  bool RunCodes(const std::string& line, bool& instant);
  // Prints the next unit of the current line. False when the frame ends.
  bool PrintUnit(bool instant);
  // All lines are printed: the closing key, the choices or the number input.
  void UpdateEndOfText();
};

// The message window, while it exists.
extern TKivMessageWindow* MessageWindow;

}  // namespace tessel
