#pragma once

#include <functional>

#include "platform/headless/headless_backend.h"

namespace tessel::test {

// The headless backend with a hook after every served frame.
class TWatchedBackend : public THeadlessBackend {
 public:
  void FrameDone() override {
    THeadlessBackend::FrameDone();
    if (OnFrame) OnFrame();
  }
  std::function<void()> OnFrame;
};

}  // namespace tessel::test
