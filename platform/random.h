#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>

namespace tessel {

// The engine's one random generator. Everything that draws random numbers goes through
// it, so a test can fix every draw by seeding it or by scripting its answers.

// Seeds the generator. Start-up seeds it from the clock; tests seed it with a constant.
void RandSeed(uint32_t seed);
// Seeds the generator from the clock.
void Randomize();
// A uniform integer in 0 .. n - 1; 0 when n <= 0.
int32_t Random(int32_t n);
// A uniform double in [0, 1).
double RandomFloat();

// While one exists, `Random(n)` answers from a script instead of the generator: each draw
// takes the next scripted value, held to 0 .. n - 1 (0 when n <= 0), and records n. When the
// script runs out, draws fall back to the generator. Scripts do not nest.
//
//   TScriptedRandom draws({3, 0, 7});
//   Random(10);               // 3
//   draws.Ranges();           // {10}
class TScriptedRandom {
 public:
  explicit TScriptedRandom(std::initializer_list<int32_t> values = {});
  ~TScriptedRandom();
  TScriptedRandom(const TScriptedRandom&) = delete;
  TScriptedRandom& operator=(const TScriptedRandom&) = delete;

  // Appends further answers.
  void Push(int32_t value) { values_.push_back(value); }
  // Answers not yet drawn.
  size_t Left() const { return values_.size(); }
  // The n of every draw taken so far, scripted or not, in order.
  const std::deque<int32_t>& Ranges() const { return ranges_; }

 private:
  friend int32_t Random(int32_t n);
  std::deque<int32_t> values_;
  std::deque<int32_t> ranges_;
};

}  // namespace tessel
