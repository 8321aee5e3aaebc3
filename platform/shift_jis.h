#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel {

// Game text is bytes in the Japanese double-byte code page (Shift-JIS, CP932): a lead byte
// 0x81-0x9F or 0xE0-0xFC starts a two-byte character; 0xA1-0xDF are single half-width kana.

// True when `byte` starts a two-byte character.
bool IsLeadByte(uint8_t byte);

// True when `byte` may follow a lead byte as the second byte of a character (0x40-0x7E,
// 0x80-0xFC). Text stepping does not ask (a lead byte always takes the next byte along),
// but a test for separators in file names must: 0x5C, the backslash, is a trail byte.
bool IsTrailByte(uint8_t byte);

// Byte length (1 or 2) of the character that starts at `index` of `text`; 0 at or past the
// end. A lead byte in the last position is a character of its own (length 1), so a cut
// string never reads past its end.
size_t CharLength(const std::string& text, size_t index);

// Index of the character after the one at `index` (text.size() at most).
inline size_t NextChar(const std::string& text, size_t index) {
  return index + CharLength(text, index);
}

// Calls `visit(index, length)` for each character of `text` in order.
template <typename Visit>
void ForEachChar(const std::string& text, Visit&& visit) {
  for (size_t i = 0; i < text.size(); i = NextChar(text, i)) visit(i, CharLength(text, i));
}

// The text with the single-byte letters 'A'-'Z' made lower case; the bytes of two-byte
// characters stay as they are (a trail byte may look like a letter). Case-insensitive
// comparison of names and keys goes through this.
std::string ShiftJisLowerCase(const std::string& text);

// The text converted to UTF-8 (CP932 rules). Bytes that do not form a character become
// U+FFFD; never throws.
std::string ShiftJisToUtf8(const std::string& text);

}  // namespace tessel
