#pragma once

#include <bitset>
#include <cstdint>

namespace tessel {

// The physical keys the engine knows, independent of any backend's codes. Shift, Ctrl and
// Alt stand for either key of the pair; Enter is the main and the keypad Enter key.
enum class TKey : uint8_t {
  None = 0,
  Up,
  Down,
  Left,
  Right,
  Space,
  Enter,
  Escape,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Tab,
  Backspace,
  Shift,
  Ctrl,
  Alt,
  Digit0,  // Digit0 .. Digit9 are consecutive
  Digit9 = Digit0 + 9,
  A,  // A .. Z are consecutive
  Z = A + 25,
  Keypad0,  // Keypad0 .. Keypad9 are consecutive
  Keypad9 = Keypad0 + 9,
  KeypadAdd,
  KeypadSubtract,
  KeypadMultiply,
  KeypadDivide,
  KeypadDecimal,
  F1,  // F1 .. F12 are consecutive
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(TKey::Count);

// One bit per key.
using TKeySet = std::bitset<kKeyCount>;

inline constexpr int KeyIndex(TKey key) {
  return static_cast<int>(key);
}
// Digit key n, keypad key n (n = 0..9), letter key 'A'..'Z', function key F n (n = 1..12).
inline constexpr TKey DigitKey(int n) {
  return static_cast<TKey>(KeyIndex(TKey::Digit0) + n);
}
inline constexpr TKey KeypadKey(int n) {
  return static_cast<TKey>(KeyIndex(TKey::Keypad0) + n);
}
inline constexpr TKey LetterKey(char letter) {
  return static_cast<TKey>(KeyIndex(TKey::A) + (letter - 'A'));
}
inline constexpr TKey FunctionKey(int n) {
  return static_cast<TKey>(KeyIndex(TKey::F1) + n - 1);
}

}  // namespace tessel
