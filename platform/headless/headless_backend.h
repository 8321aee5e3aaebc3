#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_video.h"
#include "platform/headless/virtual_clock.h"

namespace tessel {

// Movie sound that goes nowhere; counts what was queued.
class THeadlessMovieAudio : public TMovieAudioOutput {
 public:
  bool Open() override;
  void Queue(const int16_t* samples, size_t frames) override;
  void Pause(bool paused) override { paused_ = paused; }
  void Close() override { open_ = false; }

  bool Available = true;  // false: Open fails, movies play silent
  bool IsOpen() const { return open_; }
  bool Paused() const { return paused_; }
  // Stereo frames queued since the last Open, and the largest sample magnitude among them.
  size_t QueuedFrames() const { return frames_; }
  int PeakSample() const { return peak_; }

 private:
  bool open_ = false;
  bool paused_ = false;
  size_t frames_ = 0;
  int peak_ = 0;
};

// The test backend: no window, a virtual clock, input set by the test or by a script of
// keys held per frame, presented frames kept in memory, messages collected instead of
// shown. Constructing it installs it (and its clock) and gives the main-thread service and
// the application loop a clean start; destroying it restores what was there before.
class THeadlessBackend : public TPlatformBackend {
 public:
  explicit THeadlessBackend(int64_t startMicros = 0);
  ~THeadlessBackend() override;
  THeadlessBackend(const THeadlessBackend&) = delete;
  THeadlessBackend& operator=(const THeadlessBackend&) = delete;

  TVideoDevice& Video() override { return video_; }
  TInputDevice& Input() override { return input_; }
  TMovieAudioOutput* MovieAudio() override { return &movie_audio_; }
  bool MovieSupport() override { return movie_support_; }
  bool PollEvent(TPlatformEvent& event) override;
  void WaitEvent(int64_t timeoutMicros) override;
  bool Active() override { return active_; }
  void ShowMessage(const std::string& caption, const std::string& text, bool error) override;
  bool ScreenSaverEnabled() override { return screen_saver_; }
  void SetScreenSaverEnabled(bool enabled) override { screen_saver_ = enabled; }
  void FrameDone() override;

  THeadlessVideo& HeadlessVideo() { return video_; }
  THeadlessInput& HeadlessInput() { return input_; }
  THeadlessMovieAudio& HeadlessMovieAudio() { return movie_audio_; }
  TVirtualClock& Clock() { return clock_.Clock(); }

  // Key events as a keyboard gives them: the key goes down (a KeyDown event; Alt counts as
  // held when given or when the Alt key is down), or up (no event).
  void PressKey(TKey key, bool alt = false);
  void ReleaseKey(TKey key);
  // Down and up again before the next poll: a KeyDown event and a press, never held.
  void TapKey(TKey key);
  // An auto-repeat KeyDown event of a key held down.
  void RepeatKey(TKey key);
  // Queues any event.
  void PushEvent(const TPlatformEvent& event) { events_.push_back(event); }
  // The user closes the window.
  void RequestQuit();
  // Gains or loses the input focus (an ActiveChanged event; losing it releases every key).
  void SetActive(bool active);
  // A movie-capable backend or not.
  void SetMovieSupport(bool support) { movie_support_ = support; }

  // Scripted input: the keys are held from frame `first` to frame `last` (inclusive), where
  // frame n is the time after n served frames. Keys go down and up through PressKey and
  // ReleaseKey when the frame count enters and leaves the range.
  void HoldKeys(int first, int last, std::initializer_list<TKey> keys);
  // Frames served so far.
  int Frame() const { return frame_; }

  struct TMessage {
    std::string Caption;
    std::string Text;
    bool Error = false;
  };
  const std::vector<TMessage>& Messages() const { return messages_; }

 private:
  void ApplyScript();

  struct TScriptEntry {
    int First;
    int Last;
    std::vector<TKey> Keys;
  };

  TVirtualClockScope clock_;
  TPlatformBackend* previous_;
  THeadlessVideo video_;
  THeadlessInput input_;
  THeadlessMovieAudio movie_audio_;
  std::deque<TPlatformEvent> events_;
  std::vector<TMessage> messages_;
  std::vector<TScriptEntry> script_;
  TKeySet scripted_;
  int frame_ = 0;
  bool active_ = true;
  bool screen_saver_ = true;
  bool movie_support_ = true;
};

}  // namespace tessel
