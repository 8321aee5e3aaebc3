/*
 * Turns the text of a key script into steps, one for each line that holds a frame number. A line
 * is cut at its comment and split into words: the first is read as the frame, the rest are looked
 * up through ScriptKey. The first line that fails ends the read with an exception carrying its
 * number, so a caller gets the whole script or nothing.
 */
#include "tools/playtest/key_script.h"

#include <charconv>
#include <sstream>
#include <utility>

#include "platform/exception.h"

namespace tessel::playtest {
namespace {

struct TNamedKey {
  const char* Name;
  TKey Key;
};

// Each logical input by one key of the default key table.
constexpr TNamedKey kNamedKeys[] = {
    {"down", TKey::Down},
    {"left", TKey::Left},
    {"right", TKey::Right},
    {"up", TKey::Up},
    {"decision", TKey::Enter},
    {"cancel", TKey::Escape},
    {"shift", TKey::Shift},
    {"ctrl", TKey::Ctrl},
    {"plus", TKey::KeypadAdd},
    {"minus", TKey::KeypadSubtract},
    {"multiply", TKey::KeypadMultiply},
    {"divide", TKey::KeypadDivide},
    {"point", TKey::KeypadDecimal},
    {"f9", TKey::F9},
    {"f10", TKey::F10},
    {"f12", TKey::F12},
};

std::string LineError(int line, const std::string& what) {
  return "input line " + std::to_string(line) + ": " + what;
}

}  // namespace

TKey ScriptKey(const std::string& name) {
  // The main row's digits: the keypad's 0 is also a cancel key.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return DigitKey(name[0] - '0');
  // The match is exact and case-sensitive: "Up" falls through to None.
  for (const TNamedKey& named : kNamedKeys)
    if (name == named.Name) return named.Key;
  return TKey::None;
}

std::vector<TKeyStep> ReadKeyScript(std::istream& in) {
  std::vector<TKeyStep> steps;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string frame;
    // A blank or comment-only line adds no step but is still counted, so error messages agree with
    // the file's own numbering.
    if (!(words >> frame)) continue;
    TKeyStep step;
    const auto [end, error] =
        std::from_chars(frame.data(), frame.data() + frame.size(), step.Frame);
    // from_chars stops at the first character that does not fit, so "12x" would pass as 12 without
    // the test of `end`.
    if (error != std::errc() || end != frame.data() + frame.size() || step.Frame < 0)
      throw Exception(LineError(line, "\"" + frame + "\" is not a frame number"));
    if (!steps.empty() && step.Frame <= steps.back().Frame)
      throw Exception(LineError(line, "frame " + frame + " is out of order"));
    // A frame number alone gives a step with no keys, which releases everything held.
    for (std::string name; words >> name;) {
      const TKey key = ScriptKey(name);
      if (key == TKey::None) throw Exception(LineError(line, "unknown key \"" + name + "\""));
      step.Keys.push_back(key);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace tessel::playtest
