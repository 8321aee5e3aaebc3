#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/key_codes.h"

namespace tessel::playtest {

// One line of a key script: from presented frame `Frame` on, exactly `Keys` are held.
struct TKeyStep {
  int64_t Frame = 0;
  std::vector<TKey> Keys;
};

// The key that a script name stands for ("down", "decision", "7", "f12", ...); TKey::None
// for a name that is not one.
TKey ScriptKey(const std::string& name);

// Reads lines "FRAME KEY KEY ...": "#" starts a comment, blank lines are skipped, frames
// rise strictly from line to line. Raises Exception naming the first bad line.
std::vector<TKeyStep> ReadKeyScript(std::istream& in);

}  // namespace tessel::playtest
