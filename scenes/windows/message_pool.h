#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace tessel {

// Text lines that game code outside scripts produces (battle results, level-ups, learned
// skills), queued first in, first out until an interpreter moves them into the message
// window: four to a box on the field, one to a box in battle. An empty line ends a box.
class TKivMessagePool {
 public:
  // Empty. Becomes MessagePool when there is none.
  TKivMessagePool();
  ~TKivMessagePool();
  TKivMessagePool(const TKivMessagePool&) = delete;
  TKivMessagePool& operator=(const TKivMessagePool&) = delete;

  // Lines waiting.
  int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
  // Drops every line; each game reset does.
  void Clear() { lines_.clear(); }
  // Appends `line`; an empty line ends a box.
  void Add(const std::string& line) { lines_.push_back(line); }
  // Removes and returns the first line; "" when the pool is empty.
  std::string Take();

 private:
  std::deque<std::string> lines_;
};

// The message pool, while it exists.
extern TKivMessagePool* MessagePool;

}  // namespace tessel
