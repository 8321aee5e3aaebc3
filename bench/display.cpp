// Per-frame costs of the display and the input poller: one doubled present of the board, and
// one poll of every key slot plus the latch.
#include <benchmark/benchmark.h>

#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/headless/headless_backend.h"

namespace tessel {
namespace {

void BM_PresentDoubled(benchmark::State& state) {
  THeadlessBackend backend;
  TVellumDraw draw;
  draw.SetScreenMode(TScreenMode::smWindow);
  draw.SetScreenZoom(true);
  draw.Start();
  for (auto _ : state) draw.Present();
}
BENCHMARK(BM_PresentDoubled);

void BM_PollAndUpdate(benchmark::State& state) {
  THeadlessBackend backend;
  TMultiInput input;
  backend.HeadlessInput().SetKey(TKey::Space, true);
  for (auto _ : state) {
    input.Poll();
    input.Update();
    benchmark::DoNotOptimize(input.Repeat);
  }
}
BENCHMARK(BM_PollAndUpdate);

}  // namespace
}  // namespace tessel
