/*
 * Drives a game window, keyboard, mouse, joystick and movie sound through SDL2. Events enter
 * through PollEvent, which hands each one to the input device before deciding whether to report
 * it, so the held and pressed states that callers query are only as fresh as the last poll.
 * Pictures go the other way: SetMode creates the window and renderer on first use, and Present
 * uploads the layers as RGB565 textures and lets SDL scale them to the window or desktop.
 * WaitEvent may take one event off SDL's queue, and parks it for the next PollEvent. The
 * constructor and destructor keep a strict order, because the devices need SDL running.
 */
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/message_box.h"
#include "platform/shift_jis.h"

namespace tessel {
namespace {

constexpr int kMicrosPerMs = 1000;
// SDL axes are signed 16 bits; the engine reads unsigned axes from 0.
constexpr int32_t kAxisOffset = 32768;
constexpr uint32_t kAxisMax = 65535;

// Relies on SDL numbering A-Z, 1-9, keypad 1-9 and F1-F12 in unbroken runs, so an offset is
// enough: SDL_SCANCODE_C is two past A and gives 'A' + 2 = 'C'. SDL places 0 after 9 in both digit
// rows, which is why the zeros are in the switch instead. Scancodes name physical positions, so
// the keyboard layout does not change the result.
TKey KeyOfScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return LetterKey(static_cast<char>('A' + (code - SDL_SCANCODE_A)));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return DigitKey(1 + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return KeypadKey(1 + (code - SDL_SCANCODE_KP_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return FunctionKey(1 + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_0:
      return TKey::Digit0;
    case SDL_SCANCODE_KP_0:
      return TKey::Keypad0;
    case SDL_SCANCODE_UP:
      return TKey::Up;
    case SDL_SCANCODE_DOWN:
      return TKey::Down;
    case SDL_SCANCODE_LEFT:
      return TKey::Left;
    case SDL_SCANCODE_RIGHT:
      return TKey::Right;
    case SDL_SCANCODE_SPACE:
      return TKey::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      return TKey::Enter;
    case SDL_SCANCODE_ESCAPE:
      return TKey::Escape;
    case SDL_SCANCODE_INSERT:
      return TKey::Insert;
    case SDL_SCANCODE_DELETE:
      return TKey::Delete;
    case SDL_SCANCODE_HOME:
      return TKey::Home;
    case SDL_SCANCODE_END:
      return TKey::End;
    case SDL_SCANCODE_PAGEUP:
      return TKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return TKey::PageDown;
    case SDL_SCANCODE_TAB:
      return TKey::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return TKey::Backspace;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return TKey::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return TKey::Ctrl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return TKey::Alt;
    case SDL_SCANCODE_KP_PLUS:
      return TKey::KeypadAdd;
    case SDL_SCANCODE_KP_MINUS:
      return TKey::KeypadSubtract;
    case SDL_SCANCODE_KP_MULTIPLY:
      return TKey::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
      return TKey::KeypadDivide;
    case SDL_SCANCODE_KP_PERIOD:
    case SDL_SCANCODE_KP_DECIMAL:
      return TKey::KeypadDecimal;
    default:
      return TKey::None;
  }
}

// Buttons other than left and right give 0, which makes the mask operations in Take leave the
// state unchanged for them.
uint32_t MouseBit(uint8_t button) {
  if (button == SDL_BUTTON_LEFT) return kMouseLeft;
  if (button == SDL_BUTTON_RIGHT) return kMouseRight;
  return 0;
}

// Both keys of a pair map to one TKey; it stays down while either is.
class TSdlInput : public TInputDevice {
 public:
  ~TSdlInput() override {
    if (joystick_) SDL_JoystickClose(joystick_);
  }

  bool KeyDown(TKey key) const override { return HeldCount(key) > 0; }
  // Hands over the presses gathered since the last call and empties the set, so a key tapped and
  // released between two calls is still seen once.
  TKeySet TakeKeyPresses() override { return std::exchange(presses_, TKeySet{}); }
  uint32_t MouseButtons() const override { return mouse_; }
  uint32_t TakeMousePresses() override { return std::exchange(mouse_presses_, 0u); }

  int JoystickCount() override {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return 0;
    // SDL_NumJoysticks reports failure as a negative number, which counts here as no joystick.
    return std::max(SDL_NumJoysticks(), 0);
  }
  bool JoystickCaps(TJoystickCaps& caps) override {
    if (!Open()) return false;
    // These limits have to match ReadJoystick, which shifts both axes into the same 0 to 65535
    // range.
    caps = TJoystickCaps{0, kAxisMax, 0, kAxisMax};
    return true;
  }
  bool ReadJoystick(TJoystickState& state) override {
    if (!Open() || !SDL_JoystickGetAttached(joystick_)) return false;
    // Refreshes SDL's joystick state, so the axes and buttons read below are current even if no
    // events were polled in between.
    SDL_JoystickUpdate();
    // The shift maps -32768 to 0, the centre 0 to 32768, and 32767 to 65535. SDL returns 0 for an
    // axis it cannot read, so a missing axis rests at the centre.
    state.X = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_, 0) + kAxisOffset);
    state.Y = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick_, 1) + kAxisOffset);
    state.Buttons = 0;
    // Buttons is filled one bit per button, and a shift of 1u by 32 or more is undefined, so
    // buttons from the 33rd on are ignored.
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i)
      if (SDL_JoystickGetButton(joystick_, i)) state.Buttons |= 1u << i;
    return true;
  }

  // Brings the state up to date with one SDL event.
  void Take(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Scancode code = event.key.keysym.scancode;
        const TKey key = KeyOfScancode(code);
        // The code indexes scancodes_ below, so it must be in range; keys without a TKey leave no
        // trace in the state.
        if (key == TKey::None || code >= SDL_NUM_SCANCODES) return;
        const bool down = event.type == SDL_KEYDOWN;
        // A press counts only when this physical key goes from up to down, so auto-repeat adds
        // none. The test is per scancode, not per TKey: pressing right Shift while left Shift is
        // held records Shift again.
        if (down && !event.key.repeat && !scancodes_[code]) presses_.set(KeyIndex(key));
        scancodes_[code] = down;
        Recount();
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        // The new press is worked out against mouse_ before the button is added to it; with the
        // two lines swapped no press would ever be recorded.
        mouse_presses_ |= MouseBit(event.button.button) & ~mouse_;
        mouse_ |= MouseBit(event.button.button);
        break;
      case SDL_MOUSEBUTTONUP:
        mouse_ &= ~MouseBit(event.button.button);
        break;
      default:
        break;
    }
  }
  // Drops what is held but keeps presses_ and mouse_presses_, so a press made before the release
  // can still be taken.
  void ReleaseAll() {
    scancodes_.fill(false);
    Recount();
    mouse_ = 0;
  }

 private:
  // Opens joystick 0 on first need and keeps the handle until destruction. A failed attempt leaves
  // joystick_ null, so the next call tries again.
  bool Open() {
    if (joystick_) return true;
    if (JoystickCount() <= 0) return false;
    joystick_ = SDL_JoystickOpen(0);
    return joystick_ != nullptr;
  }
  int HeldCount(TKey key) const { return held_[KeyIndex(key)]; }
  // Rebuilds the counts from the scancodes instead of adding and subtracting, so a repeated
  // key-down or a stray key-up cannot make them drift. With both Ctrl keys held the count is 2,
  // and letting go of one leaves 1, still down.
  void Recount() {
    held_.fill(0);
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
      if (scancodes_[code]) {
        const TKey key = KeyOfScancode(static_cast<SDL_Scancode>(code));
        if (key != TKey::None) ++held_[KeyIndex(key)];
      }
  }

  std::array<bool, SDL_NUM_SCANCODES> scancodes_{};
  std::array<uint8_t, kKeyCount> held_{};
  TKeySet presses_;
  uint32_t mouse_ = 0;
  uint32_t mouse_presses_ = 0;
  SDL_Joystick* joystick_ = nullptr;
};

class TSdlVideo : public TVideoDevice {
 public:
  ~TSdlVideo() override { Destroy(); }

  // The window and renderer are created once and reused by later mode changes; only the window
  // state and the logical size change. If a step fails, width_ and height_ keep their former
  // values.
  TDeviceResult SetMode(bool fullScreen, int32_t width, int32_t height) override {
    if (width <= 0 || height <= 0) return kVideoInvalidParams;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return kVideoNoDisplay;
    if (!window_) {
      // "0" asks for nearest-pixel scaling. SDL reads the hint when a texture is created, so it
      // has to be set before the first one.
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
      window_ = SDL_CreateWindow(ShiftJisToUtf8(caption_).c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
      if (!window_) return kVideoWindowFailed;
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      // The software renderer is the fallback when SDL can start none of its preferred ones.
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) {
        Destroy();
        return kVideoRendererFailed;
      }
      SDL_StopTextInput();  // keys only: no input method between the keyboard and the game
    }
    if (fullScreen) {
      // The desktop keeps its own resolution; the width and height asked for reach SDL only as the
      // logical size set below.
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return kVideoModeRefused;
    } else {
      // Full screen is left before the size is set, so that the new size applies to the ordinary
      // window.
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, width, height);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // From here on drawing uses surface coordinates, and SDL scales them to the output with the
    // aspect ratio kept, adding bars where the shapes differ.
    if (SDL_RenderSetLogicalSize(renderer_, width, height) != 0) return kVideoRendererFailed;
    width_ = width;
    height_ = height;
    SDL_ShowWindow(window_);
    SDL_ShowCursor(SDL_DISABLE);  // the cursor is hidden over the game window only
    return kDeviceOk;
  }

  TDeviceResult Present(const TVideoLayer* layers, size_t count) override {
    if (!renderer_) return kDeviceOk;  // no window yet: nothing to show
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (SDL_RenderClear(renderer_) != 0) return kVideoPresentFailed;
    const SDL_Rect surface{0, 0, width_, height_};
    // The clear above has blackened the whole output, bars included. The clip now stops a layer
    // that reaches past the surface from drawing into the bars.
    SDL_RenderSetClipRect(renderer_, &surface);
    for (size_t i = 0; i < count; ++i) {
      const TVideoLayer& layer = layers[i];
      if (!layer.Pixels || layer.Width <= 0 || layer.Height <= 0) continue;
      // Layers of equal size share one texture, so each layer must be uploaded and drawn before
      // the next is uploaded. Later layers cover earlier ones.
      SDL_Texture* texture = Texture(layer.Width, layer.Height);
      if (!texture) return kVideoOutOfMemory;
      // SDL wants the row pitch in bytes, and a 16-bit pixel takes two: a stride of 640 gives
      // 1280.
      if (SDL_UpdateTexture(texture, nullptr, layer.Pixels, layer.Stride * 2) != 0)
        return kVideoPresentFailed;
      const SDL_Rect dest{layer.Dest.Left, layer.Dest.Top, layer.Dest.Width(), layer.Dest.Height()};
      if (SDL_RenderCopy(renderer_, texture, nullptr, &dest) != 0) return kVideoPresentFailed;
    }
    // The read-back has to come before SDL_RenderPresent, after which the contents of the back
    // buffer are no longer defined.
    if (capture_) Capture();
    SDL_RenderPresent(renderer_);
    return kDeviceOk;
  }

  void WaitVerticalBlank() override {}

  void SetCaption(const std::string& caption) override {
    // The caption is kept in its Shift-JIS form, so one set before the first SetMode is still used
    // when the window is created.
    caption_ = caption;
    if (window_) SDL_SetWindowTitle(window_, ShiftJisToUtf8(caption).c_str());
  }

  bool MousePosition(int32_t& x, int32_t& y) override {
    if (!renderer_) return false;
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    float lx = 0, ly = 0;
    // Converts window coordinates to surface coordinates, undoing the scaling and the bars. Over a
    // bar the result can be negative or past the surface size, and it is not clamped here.
    SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
    x = static_cast<int32_t>(lx);
    y = static_cast<int32_t>(ly);
    return true;
  }

  void SetMousePosition(int32_t x, int32_t y) override {
    // The pointer is moved only while the game window has the input focus, so it is not pulled
    // away from another program.
    if (!renderer_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  // Leaves full screen and hides the window but keeps it, its renderer and its textures; a later
  // SetMode shows the same window again.
  void Close() override {
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, 0);
    SDL_HideWindow(window_);
  }

  SDL_Window* Window() const { return window_; }

  // Reads the rendered picture back as surface pixels: the output (scaled to the window or
  // the desktop) is sampled at the centre of each surface pixel.
  void Capture() {
    // Emptied first, so a read-back that fails leaves an empty picture and not the one from an
    // earlier Present.
    captured_.clear();
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const int out_w = static_cast<int>(std::floor(width_ * sx));
    const int out_h = static_cast<int>(std::floor(height_ * sy));
    if (out_w <= 0 || out_h <= 0) return;
    std::vector<uint16_t> output(static_cast<size_t>(out_w) * out_h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB565, output.data(),
                             out_w * 2) != 0)
      return;
    captured_.resize(static_cast<size_t>(width_) * height_);
    for (int32_t y = 0; y < height_; ++y) {
      // The half picks the pixel centre: at scale 2, surface row 0 reads output row 1 and row 1
      // reads row 3. The minimum keeps a rounded-up result inside the buffer.
      const int oy = std::min(static_cast<int>((y + 0.5f) * sy), out_h - 1);
      for (int32_t x = 0; x < width_; ++x) {
        const int ox = std::min(static_cast<int>((x + 0.5f) * sx), out_w - 1);
        captured_[static_cast<size_t>(y) * width_ + x] =
            output[static_cast<size_t>(oy) * out_w + ox];
      }
    }
  }
  void SetCapture(bool capture) { capture_ = capture; }
  const std::vector<uint16_t>& Captured() const { return captured_; }

 private:
  SDL_Texture* Texture(int32_t width, int32_t height) {
    auto it = textures_.find({width, height});
    if (it != textures_.end()) return it->second;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture) {
      // A movie re-scaled to many sizes must not keep every texture it ever had.
      if (textures_.size() >= kMaxTextures) DropTextures();
      textures_[{width, height}] = texture;
    }
    return texture;
  }
  void DropTextures() {
    for (auto& entry : textures_) SDL_DestroyTexture(entry.second);
    textures_.clear();
  }
  void Destroy() {
    // Textures belong to the renderer and the renderer to the window, so they are destroyed in
    // that order. The pointers are then nulled, so that SetMode can start afresh.
    DropTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
  }

  static constexpr size_t kMaxTextures = 4;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<std::pair<int32_t, int32_t>, SDL_Texture*> textures_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string caption_;
  bool capture_ = false;
  std::vector<uint16_t> captured_;
};

class TSdlMovieAudio : public TMovieAudioOutput {
 public:
  ~TSdlMovieAudio() override { Close(); }

  bool Open() override {
    Close();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    started_audio_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = 1024;
    // Allowing no changes makes SDL convert to whatever the hardware uses, so Queue can always
    // pass samples in the format asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) return false;
    // SDL opens a device paused; this starts playback, which is silent until samples are queued.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  void Queue(const int16_t* samples, size_t frames) override {
    if (device_ != 0)
      SDL_QueueAudio(device_, samples, static_cast<uint32_t>(frames * kChannels * sizeof(int16_t)));
  }
  void Pause(bool paused) override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }
  void Close() override {
    if (device_ != 0) {
      // Throws away sound not yet played, so closing cuts it off at once.
      SDL_ClearQueuedAudio(device_);
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
    if (started_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_audio_ = false;
  }

 private:
  SDL_AudioDeviceID device_ = 0;
  bool started_audio_ = false;
};

}  // namespace

// Owns the devices and what the event loop remembers between calls. Members are destroyed in
// reverse order: movie audio, then the joystick, then the window.
struct TSdlBackend::TState {
  bool Video = false;
  bool Joystick = false;
  uint32_t WakeEvent = 0;
  bool Active = true;  // until the window system says otherwise
  std::optional<SDL_Event> Pending;
  TSdlVideo VideoDevice;
  TSdlInput InputDevice;
  TSdlMovieAudio MovieAudio;
};

TSdlBackend::TSdlBackend() : state_(std::make_unique<TState>()) {
  SDL_Init(SDL_INIT_EVENTS);
  // A part that fails to start is only noted as false and the constructor goes on; methods that
  // need the display check Video first.
  state_->Video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  state_->Joystick = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  state_->WakeEvent = SDL_RegisterEvents(1);
  const uint32_t wake = state_->WakeEvent;
  // SDL_RegisterEvents returns the largest uint32_t when it has no event number left. In that case
  // no hook is set, and a wait ends only on a real event or its timeout.
  if (wake != static_cast<uint32_t>(-1))
    SetMainThreadWakeHook([wake] {
      SDL_Event event{};
      event.type = wake;
      SDL_PushEvent(&event);
    });
  // Remembers the backend that was installed before, so the destructor can put it back.
  previous_ = InstallBackend(this);
}

TSdlBackend::~TSdlBackend() {
  // The backend is uninstalled and the hook removed while SDL still runs, so neither leads to a
  // closed SDL afterwards.
  InstallBackend(previous_);
  SetMainThreadWakeHook(nullptr);
  state_.reset();  // windows, textures, the joystick and audio go before SDL itself
  SDL_Quit();
}

TVideoDevice& TSdlBackend::Video() {
  return state_->VideoDevice;
}
TInputDevice& TSdlBackend::Input() {
  return state_->InputDevice;
}
TMovieAudioOutput* TSdlBackend::MovieAudio() {
  return &state_->MovieAudio;
}
bool TSdlBackend::Active() {
  return state_->Active;
}
bool TSdlBackend::HasDisplay() const {
  return state_->Video;
}

bool TSdlBackend::WindowSize(int& width, int& height) const {
  SDL_Window* window = state_->VideoDevice.Window();
  if (!window) return false;
  SDL_GetWindowSize(window, &width, &height);
  return true;
}

// Loops until it finds an event worth reporting or the queue is empty; `event` is written only
// when the result is true.
bool TSdlBackend::PollEvent(TPlatformEvent& event) {
  for (;;) {
    SDL_Event sdl;
    // An event parked by WaitEvent is older than anything still in SDL's queue, so it goes first
    // to keep the order.
    if (state_->Pending) {
      sdl = *state_->Pending;
      state_->Pending.reset();
    } else if (!SDL_PollEvent(&sdl)) {
      return false;
    }
    // Done before the filtering below, so key-ups and mouse buttons update the input state
    // although they are never reported.
    state_->InputDevice.Take(sdl);
    switch (sdl.type) {
      case SDL_QUIT:
        event = TPlatformEvent{};
        event.Kind = TEventKind::Quit;
        return true;
      case SDL_KEYDOWN: {
        const TKey key = KeyOfScancode(sdl.key.keysym.scancode);
        if (key == TKey::None) break;
        event = TPlatformEvent{};
        event.Kind = TEventKind::KeyDown;
        event.Key = key;
        event.Alt = (sdl.key.keysym.mod & KMOD_ALT) != 0;
        event.Repeat = sdl.key.repeat != 0;
        return true;
      }
      case SDL_WINDOWEVENT:
        if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            sdl.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          const bool active = sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          // Without this, a key or button held when the focus is lost could stay down for as long
          // as the game is in the background.
          if (!active) state_->InputDevice.ReleaseAll();
          // Only real changes are reported. Active starts true, so the first focus gain after
          // start-up is swallowed.
          if (active == state_->Active) break;
          state_->Active = active;
          event = TPlatformEvent{};
          event.Kind = TEventKind::ActiveChanged;
          event.Active = active;
          return true;
        }
        break;
      default:
        break;  // the wake-up event and everything else only end a wait
    }
  }
}

void TSdlBackend::WaitEvent(int64_t timeoutMicros) {
  if (state_->Pending || timeoutMicros <= 0) return;
  // Rounded up, so a short wait does not become 0 ms and spin: 1 microsecond waits 1 ms, and 1500
  // wait 2 ms.
  const int64_t ms = (timeoutMicros + kMicrosPerMs - 1) / kMicrosPerMs;
  SDL_Event sdl;
  // SDL has removed the event from its queue by now, so it is kept for PollEvent; dropping it
  // would lose input.
  if (SDL_WaitEventTimeout(&sdl, static_cast<int>(std::min<int64_t>(ms, INT32_MAX))))
    state_->Pending = sdl;
}

void TSdlBackend::ShowMessage(const std::string& caption, const std::string& text, bool error) {
  const uint32_t flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  // Standard error serves both when there is no display and when SDL fails to show the box, so the
  // text is not lost.
  if (!state_->Video ||
      SDL_ShowSimpleMessageBox(flags, ShiftJisToUtf8(caption).c_str(),
                               MessageTextToUtf8(text).c_str(), state_->VideoDevice.Window()) != 0)
    PrintMessageToStderr(caption, text);
}

bool TSdlBackend::ScreenSaverEnabled() {
  return state_->Video ? SDL_IsScreenSaverEnabled() == SDL_TRUE : true;
}

void TSdlBackend::SetScreenSaverEnabled(bool enabled) {
  if (!state_->Video) return;
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

void TSdlBackend::SetCapturePresents(bool capture) {
  state_->VideoDevice.SetCapture(capture);
}
const std::vector<uint16_t>& TSdlBackend::CapturedSurface() const {
  return state_->VideoDevice.Captured();
}

}  // namespace tessel
