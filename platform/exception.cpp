#include "platform/exception.h"

namespace tessel {

const char* const SStreamReadError = "Stream read error";

EAssertionFailed::EAssertionFailed(const std::string& unit, int line)
    : Exception("Assertion failure (" + unit + ", line " + std::to_string(line) + ")"),
      Unit(unit),
      Line(line) {}

}  // namespace tessel
