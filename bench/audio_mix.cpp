// CPU time per second of audio: sixteen sound voices at assorted rates, alone and with the
// MIDI synthesizer playing a dense chord. Goal: under 5% of one core (the "core_%" counter)
// for sixteen voices plus the synthesizer.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/midi_synth.h"
#include "platform/audio/mixer.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/virtual_clock.h"

namespace tessel {
namespace {

constexpr int kRate = 44100;
constexpr int kVoices = 16;
constexpr size_t kBlock = 1024;

std::shared_ptr<TPcmBuffer> Noise(int channels, int rate) {
  auto b = std::make_shared<TPcmBuffer>();
  b->Format = {channels, rate, 16};
  uint32_t seed = 1;
  b->Bytes.resize(static_cast<size_t>(rate) * channels * 2);
  for (auto& byte : b->Bytes) byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  return b;
}

// Sixteen looping voices, mono and stereo at 11025, 22050 and 44100 Hz, some resampled.
std::vector<int> StartVoices(TMixer& mixer) {
  std::vector<int> voices;
  const int rates[] = {11025, 22050, 44100, 22050};
  for (int i = 0; i < kVoices; ++i) {
    const int v = mixer.CreateVoice(Noise(1 + i % 2, rates[i % 4]));
    mixer.SetVolume(v, -600 - 100 * i);
    mixer.SetPan(v, (i % 5 - 2) * 1000);
    if (i % 3 == 0) mixer.SetFrequency(v, static_cast<uint32_t>(rates[i % 4] * 1.25));
    mixer.Play(v, true);
    voices.push_back(v);
  }
  return voices;
}

void RenderOneSecond(TMixer& mixer, std::vector<int16_t>& out) {
  for (size_t done = 0; done < static_cast<size_t>(kRate); done += kBlock)
    mixer.Render(out.data(), std::min(kBlock, static_cast<size_t>(kRate) - done));
}

void ReportShare(benchmark::State& state) {
  // Each iteration renders one second of audio, so its time is the share of one core.
  state.counters["core_%"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SixteenVoices(benchmark::State& state) {
  TMixer mixer(kRate);
  StartVoices(mixer);
  std::vector<int16_t> out(kBlock * 2);
  for (auto _ : state) {
    RenderOneSecond(mixer, out);
    benchmark::DoNotOptimize(out.data());
  }
  ReportShare(state);
}
BENCHMARK(BM_SixteenVoices)->Unit(benchmark::kMillisecond);

void BM_SixteenVoicesAndSynth(benchmark::State& state) {
  TVirtualClockScope clock(0);
  UseHeadlessAudio(kRate, 0);
  std::unique_ptr<TMidiSynth> synth;
  try {
    synth = std::make_unique<TMidiSynth>();
  } catch (const Exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TMixer& mixer = synth->Mixer();
  StartVoices(mixer);
  // A chord on six instruments, struck again every second: strings, piano, organ, brass,
  // choir and bass, three to four notes each.
  const int programs[] = {48, 0, 16, 61, 52, 33};
  std::vector<int16_t> out(kBlock * 2);
  for (auto _ : state) {
    state.PauseTiming();
    for (int ch = 0; ch < 6; ++ch) {
      synth->SendShort(0xC0u | ch | (static_cast<uint32_t>(programs[ch]) << 8), 0);
      for (int n = 0; n < 4; ++n) {
        const uint32_t note = 48 + ch * 3 + n * 4;
        synth->SendShort(0x80u | ch | (note << 8), 0);
        synth->SendShort(0x90u | ch | (note << 8) | (100u << 16), 0);
      }
    }
    state.ResumeTiming();
    RenderOneSecond(mixer, out);
    benchmark::DoNotOptimize(out.data());
  }
  ReportShare(state);
  state.counters["synth_voices"] = synth->ActiveVoices();
  synth.reset();
  SetAudioDeviceFactory(nullptr);
}
BENCHMARK(BM_SixteenVoicesAndSynth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
