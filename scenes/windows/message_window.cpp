#include "scenes/windows/message_window.h"

#include <algorithm>
#include <limits>

#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/exception.h"
#include "platform/shift_jis.h"
#include "platform/text/format.h"
#include "state/battle/hero.h"
#include "state/map/party.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/system.h"

namespace tessel {

TKivMessageWindow* MessageWindow = nullptr;

namespace {

// The box: full screen width, four rows, at one of three heights.
constexpr int32_t kBoxWidth = 320;
constexpr int32_t kBoxHeight = 80;
constexpr int32_t kBattleBoxHeight = 32;
enum TBoxPosition : int32_t { bpTop = 0, bpMiddle = 1, bpBottom = 2 };
// Party screen y that sends the box away from the party.
constexpr int32_t kMiddleAvoidY = 120;
constexpr int32_t kLowPartyY = 112;
constexpr int32_t kHighPartyY = 151;

// Text layout inside the box.
constexpr int32_t kLineHeight = 16;
constexpr int32_t kTextTop = 8;
constexpr int32_t kCellWidth = 6;
constexpr int32_t kHalfSpaceWidth = 3;
// The last x at which a unit is still drawn, without and beside a face.
constexpr int32_t kTextRight = 298;
constexpr int32_t kFaceTextRight = 226;
// Choice cells, plain and beside a face.
constexpr int32_t kChoiceLeft = 14;
constexpr int32_t kChoiceMargin = 28;
constexpr int32_t kFaceChoiceLeft = 86;
constexpr int32_t kFaceChoiceMargin = 100;
constexpr const char* kChoiceIndent = "  ";
// Number input cells, plain and beside a face.
constexpr int32_t kDigitLeft = 20;
constexpr int32_t kFaceDigitLeft = 92;
constexpr int32_t kDigitWidth = 6;
constexpr int32_t kDigitColumnWidth = 12;
// The face, 16 pixels into the box on the left or 256 on the right.
constexpr int32_t kFaceInset = 16;
constexpr int32_t kFaceRightX = 256;
// The waiting arrow and the gold box.
constexpr int32_t kArrowHalfWidth = 8;
constexpr int32_t kArrowHeight = 8;
constexpr int32_t kGoldX = 232;
constexpr int32_t kGoldWidth = 88;
constexpr int32_t kGoldHeight = 32;
constexpr int32_t kGoldLowY = 208;

// Pauses of the delay codes and the text speed limits.
constexpr int32_t kShortPause = 15;
constexpr int32_t kLongPause = 60;
constexpr int32_t kMinSpeed = 1;
constexpr int32_t kMaxSpeed = 20;
constexpr int32_t kColourCount = 20;

// The byte a half space becomes.
constexpr char kHalfSpace = '\001';
constexpr char kEscape = '\\';
constexpr char kGlyphMark = '$';
// The source line of the missing-result assertion, as the game's error reports know it.
constexpr int kMissingResultLine = 1283;

bool Pressed(uint32_t word, int32_t input) {
  return (word & InputBit(input)) != 0;
}

bool Triggered(int32_t input) {
  return MainInput && Pressed(MainInput->Trigger, input);
}

bool Repeated(int32_t input) {
  return MainInput && Pressed(MainInput->Repeat, input);
}

bool DecisionOrCancel() {
  return Triggered(kInputDecision) || Triggered(kInputCancel);
}

// Test play with Shift held shows the text at once.
bool InstantText() {
  return Scenes().TestPlayMode() && MainInput && Pressed(MainInput->Press, kInputShift);
}

uint8_t Byte(const std::string& text, size_t index) {
  return static_cast<uint8_t>(text[index]);
}

// True when the byte after a backslash at `pos` of `text` is `upper` or its lower case.
bool CodeIs(const std::string& text, size_t pos, char upper) {
  if (pos + 1 >= text.size()) return false;
  const char c = text[pos + 1];
  return c == upper || c == upper - 'A' + 'a';
}

// Copies the character at `pos` of `text` onto `out` and returns the position after it.
size_t CopyChar(const std::string& text, size_t pos, std::string& out) {
  const size_t next = NextChar(text, pos);
  out.append(text, pos, next - pos);
  return next;
}

// The variable code, the doubled backslash and the half space.
std::string ReplaceVariables(const std::string& text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    if (text[pos] == kEscape && CodeIs(text, pos, 'V')) {
      int32_t at = static_cast<int32_t>(pos + 2);
      const int32_t id = TKivMessageWindow::ReadCodeNumber(text, at);
      out += FormatText("%d", GameSystem->GetVariable(id));
      pos = static_cast<size_t>(at);
    } else if (text[pos] == kEscape && pos + 1 < text.size() && text[pos + 1] == kEscape) {
      out.append(text, pos, 2);
      pos += 2;
    } else if (text[pos] == kEscape && pos + 1 < text.size() && text[pos + 1] == '_') {
      out += kHalfSpace;
      pos += 2;
    } else {
      pos = CopyChar(text, pos, out);
    }
  }
  return out;
}

// The name of the hero the name code names: hero n, or the first member for 0 while the
// party has members. A code without a number names no one.
std::string HeroName(int32_t id) {
  if (id < 0) return {};
  if (id == 0 && GamePartyInfo && GamePartyInfo->MemberCount > 0) id = GamePartyInfo->MemberIdAt(0);
  return GameHeroes->Get(id).GetName();
}

// The name code and the doubled backslash.
std::string ReplaceNames(const std::string& text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    if (text[pos] == kEscape && CodeIs(text, pos, 'N')) {
      int32_t at = static_cast<int32_t>(pos + 2);
      out += HeroName(TKivMessageWindow::ReadCodeNumber(text, at));
      pos = static_cast<size_t>(at);
    } else if (text[pos] == kEscape && pos + 1 < text.size() && text[pos + 1] == kEscape) {
      out.append(text, pos, 2);
      pos += 2;
    } else {
      pos = CopyChar(text, pos, out);
    }
  }
  return out;
}

// The bytes of the next printed unit at `pos` of `line`: a double-byte character, a glyph
// pair ("$" and the next character, "$$" a dollar sign), at speed 1 two single-byte
// characters, else one byte; 0 at the line's end. Never reaches past the line.
size_t UnitLength(const std::string& line, size_t pos, int32_t speed) {
  if (pos >= line.size()) return 0;
  if (pos + 1 >= line.size()) return 1;
  const uint8_t first = Byte(line, pos);
  if (IsLeadByte(first)) return 2;
  const uint8_t second = Byte(line, pos + 1);
  if (IsLeadByte(second) || second == kEscape) return 1;
  if (second == kGlyphMark && first != kGlyphMark) return 1;
  if (speed > 1 && first != kGlyphMark) return 1;
  return 2;
}

}  // namespace

TKivMessageWindow::TKivMessageWindow() {
  BoxPosition = GameSystem->MessagePosition;
  if (!MessageWindow) MessageWindow = this;
}

TKivMessageWindow::~TKivMessageWindow() {
  if (MessageWindow == this) MessageWindow = nullptr;
}

int32_t TKivMessageWindow::ReadCodeNumber(const std::string& text, int32_t& pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= text.size() || text[pos] != '[') return -1;
  ++pos;
  // The number text is parsed again after every byte and the last good parse counts, so
  // "[12x]" reads 12; a number too long for an int32 is no number at all.
  int32_t result = -1;
  int64_t value = 0;
  bool negative = false, digits = false, broken = false, overflow = false;
  const int32_t start = pos;
  while (static_cast<size_t>(pos) < text.size() && text[pos] != ']') {
    const char c = text[pos];
    if (!broken && !overflow) {
      if (pos == start && (c == '-' || c == '+')) {
        negative = c == '-';
      } else if (c >= '0' && c <= '9') {
        digits = true;
        value = value * 10 + (c - '0');
        const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + (negative ? 1 : 0);
        if (value > limit)
          overflow = true;
        else
          result = static_cast<int32_t>(negative ? -value : value);
      } else {
        broken = true;
      }
    }
    ++pos;
  }
  ++pos;
  if (overflow || !digits) return -1;
  return result;
}

void TKivMessageWindow::ResetBox() {
  Lines.clear();
  Columns = 1;
  ItemCount = 0;
  ItemLeft = kChoiceLeft;
  ItemWidth = Width - kChoiceMargin;
  PrintLine = 0;
  PrintPos = 0;
  PrintX = 0;
  Colour = 0;
  TextSpeed = kMinSpeed;
  Delay = 0;
  WaitForKey = false;
  CloseWithoutKey = false;
  CancelChoice = 0;
  Result.Reset();
  Number = 0;
  Digits = 0;
  NumberVariable = 0;
  InnPayment = false;
}

void TKivMessageWindow::BeginMessage() {
  // The layout of an earlier number input must not split the new box into columns.
  Columns = 1;
  if (GameSystem->SceneCode != scnField) {
    BoxPosition = bpTop;
    Open(0, 0, kBoxWidth, kBoxHeight, false);
  } else {
    BoxPosition = GameSystem->MessagePosition;
    if (GameSystem->MessageAvoidHero && GameParty) {
      const int32_t y = GameParty->ScreenY();
      if (BoxPosition == bpMiddle)
        BoxPosition = y >= kMiddleAvoidY ? bpTop : bpBottom;
      else if (y <= kLowPartyY)
        BoxPosition = bpBottom;
      else if (y > kHighPartyY)
        BoxPosition = bpTop;
    }
    // The position comes from scripts and saves: keep the box on the screen.
    BoxPosition = std::clamp(BoxPosition, int32_t{bpTop}, int32_t{bpBottom});
    Open(0, BoxPosition * kBoxHeight, kBoxWidth, kBoxHeight, !Reopen);
    Reopen = true;
    if (Transparent != 0) {
      // Only the text shows: no skin, no background.
      WindowSheet.FillRect(WindowSheet.GetBounds(), 0);
      BackgroundSheet.FillRect(BackgroundSheet.GetBounds(), 0);
      WindowSheet.Transparent = true;
    }
  }
  ResetBox();
}

void TKivMessageWindow::BeginBattleMessage() {
  Columns = 1;
  BoxPosition = bpTop;
  Open(0, 0, kBoxWidth, kBattleBoxHeight, false);
  ResetBox();
  TextSpeed = 0;
}

void TKivMessageWindow::AddLine(const std::string& text) {
  if (LineCount() >= kMaxLines) return;
  if (Lines.empty() && text.size() >= 2 && text[0] == kEscape && text[1] == kGlyphMark) ShowGold();
  Lines.push_back(ReplaceNames(ReplaceVariables(text)));
}

void TKivMessageWindow::AddChoice(const std::string& text) {
  if (ItemCount == 0) ItemTop = LineCount() * kLineHeight + kTextTop;
  AddLine(kChoiceIndent + text);
  ++ItemCount;
}

void TKivMessageWindow::SetNumberInput(int32_t digits, int32_t variable) {
  Digits = std::clamp(digits, 0, kMaxDigits);
  NumberVariable = variable;
}

void TKivMessageWindow::ShowGold() {
  if (GameSystem->SceneCode != scnField) return;
  if (GoldWindow.IsCreated() && GoldWindow.CloseStep == 0) return;
  const bool animate = GoldWindow.CloseStep != 1;
  if (!animate) GoldWindow.Close();
  const int32_t y = BoxPosition == bpTop ? kGoldLowY : 0;
  GoldWindow.OpenAndRefresh(kGoldX, y, kGoldWidth, kGoldHeight, animate);
}

void TKivMessageWindow::Close() {
  Lines.clear();
  GoldWindow.Close();
  Reopen = false;
  TKivWindow::Close();
}

void TKivMessageWindow::StartClose() {
  GoldWindow.StartClose();
  TKivWindow::StartClose();
  if (GameSystem->SceneCode == scnBattle) Close();
}

void TKivMessageWindow::DrawFace(TVellumBoard& board, int32_t boxX, int32_t boxY) {
  if (!GameSystem->FaceVisible()) return;
  TVellumSheet& face = GameSystem->FaceSheet;
  const int32_t x = boxX + (GameSystem->FaceRight != 0 ? kFaceRightX : kFaceInset);
  board.Draw(x, boxY + kFaceInset, face.GetBounds(), face);
}

bool TKivMessageWindow::FaceShown() const {
  return GameSystem->FaceVisible();
}

bool TKivMessageWindow::FaceOnLeft() const {
  return FaceShown() && GameSystem->FaceRight == 0;
}

void TKivMessageWindow::Update() {
  TKivWindow::Update();
  GoldWindow.Update();
  if (OpenStep < kOpenSteps) return;
  if (Delay > 0) {
    --Delay;
    return;
  }
  if (WaitForKey) {
    if (!DecisionOrCancel()) return;
    WaitForKey = false;
  }
  bool instant = InstantText();
  for (;;) {
    if (PrintLine >= LineCount()) {
      UpdateEndOfText();
      return;
    }
    const std::string& line = Lines[PrintLine];
    if (PrintPos == 0) instant = InstantText();
    if (!RunCodes(line, instant)) return;
    if (!PrintUnit(instant)) return;
  }
}

bool TKivMessageWindow::RunCodes(const std::string& line, bool& instant) {
  while (static_cast<size_t>(PrintPos) + 1 < line.size() && line[PrintPos] == kEscape) {
    char code = line[PrintPos + 1];
    if (code == 'c') code = 'C';
    if (code == 's') code = 'S';
    if (code == 'C' || code == 'S') {
      PrintPos += 2;
      const int32_t n = ReadCodeNumber(line, PrintPos);
      if (code == 'S')
        TextSpeed = std::max(kMinSpeed, std::min(kMaxSpeed, n));
      else if (n >= 0 && n < kColourCount)
        Colour = n;
      continue;
    }
    if (code == kEscape) {
      // The second backslash prints as a character.
      ++PrintPos;
      break;
    }
    switch (code) {
      case '!':
        WaitForKey = true;
        FrameCounter = 0;  // the waiting arrow shows at once
        break;
      case kGlyphMark:
        ShowGold();
        break;
      case '.':
        if (!instant) Delay = kShortPause;
        break;
      case '|':
        if (!instant) Delay = kLongPause;
        break;
      case '>':
        instant = true;
        break;
      case '<':
        instant = false;
        break;
      case '^':
        CloseWithoutKey = true;
        break;
      default:
        break;  // an unknown code is skipped
    }
    PrintPos += 2;
    if (!instant) {
      Delay = std::max(Delay, TextSpeed - 1);
      return false;
    }
  }
  return true;
}

bool TKivMessageWindow::PrintUnit(bool instant) {
  const std::string& line = Lines[PrintLine];
  const size_t pos = static_cast<size_t>(PrintPos);
  const size_t length = UnitLength(line, pos, TextSpeed);
  const std::string unit = line.substr(std::min(pos, line.size()), length);
  const bool faceShown = FaceShown();
  if (length > 0 && PrintX <= (faceShown ? kFaceTextRight : kTextRight)) {
    const int32_t left = FaceOnLeft() ? kFaceTextLeft : kTextLeft;
    DrawText(PrintX + left, PrintLine * kLineHeight + kTextTop, unit, Colour, true);
  }
  PrintPos += static_cast<int32_t>(length);
  PrintX += kCellWidth * static_cast<int32_t>(length);
  if (unit.size() == 2 && unit[0] == kGlyphMark && unit[1] == kGlyphMark) PrintX -= kCellWidth;
  for (const char c : unit)
    if (c == kHalfSpace) PrintX -= kHalfSpaceWidth;

  if (static_cast<size_t>(PrintPos) >= line.size()) {
    PrintPos = 0;
    PrintX = 0;
    ++PrintLine;
  }
  if (PrintLine >= LineCount()) {
    FrameCounter = 0;
    if (ItemCount > 0) {
      if (faceShown) {
        ItemWidth = Width - kFaceChoiceMargin;
        ItemLeft = FaceOnLeft() ? kFaceChoiceLeft : kChoiceLeft;
      }
      SetActive(true);
    }
    Delay = 1;
    return false;
  }
  if (instant) return true;
  if (TextSpeed >= 2) Delay = std::max(Delay, static_cast<int32_t>(length) * TextSpeed / 2);
  return false;
}

void TKivMessageWindow::UpdateEndOfText() {
  if (!Active && Digits > 0) {
    Columns = Digits;
    ItemCount = Digits;
    ItemLeft = FaceOnLeft() ? kFaceDigitLeft : kDigitLeft;
    ItemTop = LineCount() * kLineHeight + kTextTop;
    ItemWidth = kDigitWidth;
    ColumnWidth = kDigitColumnWidth;
    SetActive(true);
  }
  if (!Active) {
    if (CloseWithoutKey || DecisionOrCancel()) StartClose();
    return;
  }
  if (Digits > 0) {
    UpdateNumberInput();
    if (Triggered(kInputDecision)) {
      GameSystem->PlaySound(GameSystem->GetDecisionSound());
      GameSystem->SetVariable(NumberVariable, Number);
      StartClose();
    }
    return;
  }
  if (Triggered(kInputDecision)) {
    if (InnPayment && Index == 0 && GamePartyInfo->Gold < InnPrice) {
      GameSystem->PlaySound(GameSystem->GetBuzzerSound());
      return;
    }
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    Assert(Result.IsSet(), kWindowsAssertUnit, kMissingResultLine);
    Result.Write(static_cast<uint8_t>(Index));
    StartClose();
  }
  if (Triggered(kInputCancel) && CancelChoice != 0) {
    GameSystem->PlaySound(GameSystem->GetCancelSound());
    Assert(Result.IsSet(), kWindowsAssertUnit, kMissingResultLine);
    Result.Write(static_cast<uint8_t>(CancelChoice - 1));
    StartClose();
  }
}

void TKivMessageWindow::UpdateNumberInput() {
  if (!IsCreated() || Digits <= 0) return;
  std::string text = FormatText("%0*d", Digits, Number);
  if (Index < 0 || Index >= static_cast<int32_t>(text.size())) return;
  int32_t step = 0;
  if (Repeated(kInputDown)) step = 9;
  if (Repeated(kInputUp)) step = 1;
  if (step == 0) return;
  char& digit = text[Index];
  digit = static_cast<char>('0' + (digit - '0' + step) % 10);
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  Number = std::stoi(text);
}

void TKivMessageWindow::Draw() {
  if (Digits > 0 && Active) {
    const std::string digits = FormatText("%0*d", Digits, Number);
    const int32_t y = PrintLine * kLineHeight + kTextTop;
    for (int32_t i = 0; i < static_cast<int32_t>(digits.size()); ++i) {
      ContentsSheet.FillRect(GetContentsRect(i), 0);
      DrawText(i * kDigitColumnWidth + ItemLeft, y, digits.substr(i, 1), kNormalColor, false);
      RedrawItem(i, i == Index);
    }
  }
  TKivWindow::Draw();
  if (OpenStep == kOpenSteps) {
    TVellumBoard& board = MainDraw->Board();
    DrawFace(board, X, Y);
    const bool allPrinted = PrintLine >= LineCount();
    if (!Active && Digits == 0 && (FrameCounter / kArrowFrames) % 2 == 0 &&
        (WaitForKey || allPrinted) && !CloseWithoutKey)
      GameSystem->Graphic.DrawDownArrow(board, X + Width / 2 - kArrowHalfWidth,
                                        Y + Height - kArrowHeight);
  }
  GoldWindow.Draw();
}

}  // namespace tessel
