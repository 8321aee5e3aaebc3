#pragma once

#include <stdexcept>
#include <string>

namespace tessel {

// The root of every failure the engine reports. The message is what the user sees.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;
};

// A stream could not deliver the bytes asked for, or a file's content is not what its
// reader accepts.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

// A file could not be opened or created.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

// An internal invariant does not hold. The message names the unit and line.
class EAssertionFailed : public Exception {
 public:
  EAssertionFailed(const std::string& unit, int line);

  std::string Unit;
  int Line;
};

// Raises EAssertionFailed when `condition` is false. `unit` names the source unit the way
// the rest of the engine refers to it (for example "GS_Scripter").
inline void Assert(bool condition, const char* unit, int line) {
  if (!condition) throw EAssertionFailed(unit, line);
}

extern const char* const SStreamReadError;  // "Stream read error"

}  // namespace tessel
