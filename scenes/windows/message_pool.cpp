/*
 * Queues text lines behind a global pointer that the first live pool claims.
 */
#include "scenes/windows/message_pool.h"

#include <utility>

namespace tessel {

TKivMessagePool* MessagePool = nullptr;

TKivMessagePool::TKivMessagePool() {
  if (!MessagePool) MessagePool = this;
}

TKivMessagePool::~TKivMessagePool() {
  if (MessagePool == this) MessagePool = nullptr;
}

std::string TKivMessagePool::Take() {
  // A stored empty line also returns "", so only Count tells the two apart.
  if (lines_.empty()) return {};
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

}  // namespace tessel
