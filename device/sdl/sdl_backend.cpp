// The SDL2 desktop backend: real time, a window with the device's screen, the keyboard and mouse as the
// device's buttons and stylus, real message boxes.
#include "device/sdl/sdl_backend.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "device/core/game_directory_lock.h"
#include "device/core/utf16.h"
#include "device/core/window_core.h"
#include "device/library_lookup.h"
#include "device/message_box.h"
#include "device/sdl/single_instance.h"
#include "device/sdl/stop_signals.h"
#include "device/sdl/window_placement.h"
#include "device/sdl/x_display_probe.h"

namespace {

using Lock = std::unique_lock<std::mutex>;

// The most a 32-bit handheld reports of its memory.
constexpr uint64_t MaxReportedMemory = 0x7FFFFFFF;

// Asked for the picture's orientation when frames are shown; while it is null the view turns only
// by hand or by SdlSetViewTurns.
int32_t (*gPictureOrientation)() = nullptr;
// Kept outside the backend because a backend that fails to start is deleted before its error can
// be read.
std::string gStartError;

// The key includes its colon, as in "MemTotal:". Values are in kB, so 16 becomes 16384; a missing
// key or file gives 0.
uint64_t MeminfoBytes(const char* key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  uint64_t kb = 0;
  std::string unit;
  while (in >> name >> kb) {
    std::getline(in, unit);
    if (name == key) return kb * 1024;
  }
  return 0;
}

bool TracerAttached() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The number starts after the 10 characters of "TracerPid:"; a value other than 0 is the
    // process tracing this one.
    if (line.rfind("TracerPid:", 0) == 0) return atoi(line.c_str() + 10) != 0;
  }
  return false;
}

// Copies the top bits of each channel into its low bits, so that full scale stays full: red 31
// becomes 255, 16 becomes 132 and 0 stays 0.
uint32_t Expand565(uint16_t p) {
  uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

class SdlBackend : public DeviceBackend {
 public:
  explicit SdlBackend(const SdlConfig& c) : config(c) {}

  bool Start();
  void Stop();

  const char* Name() const override { return "sdl"; }
  uint32_t Now() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Counts from one minute, on a clock that changes of the system time do not move. It wraps at
    // 32 bits, so times are compared by their signed difference.
    return static_cast<uint32_t>(60000 + ms.count());
  }
  void LocalTime(SYSTEMTIME* out) override {
    auto now = std::chrono::system_clock::now();
    time_t t = std::chrono::system_clock::to_time_t(now);
    struct tm tm;
    localtime_r(&t, &tm);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    *out = SYSTEMTIME{static_cast<WORD>(tm.tm_year + 1900), static_cast<WORD>(tm.tm_mon + 1),
                      static_cast<WORD>(tm.tm_wday),        static_cast<WORD>(tm.tm_mday),
                      static_cast<WORD>(tm.tm_hour),        static_cast<WORD>(tm.tm_min),
                      static_cast<WORD>(tm.tm_sec),         static_cast<WORD>(ms)};
  }
  BlockResult Block(Lock& lock, bool hasDeadline, uint32_t deadline, bool messageLoop) override;
  void Wake() override {
    gDeviceCondition.notify_all();
    // The message loop waits inside SDL, where the condition variable cannot reach it, so an event
    // is pushed to end that wait.
    if (loopWaiting) {
      SDL_Event e{};
      e.type = wakeEvent;
      SDL_PushEvent(&e);
    }
  }
  int ShowMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT flags) override {
    std::string t = Utf16ToUtf8Lossy(text), c = Utf16ToUtf8Lossy(caption);
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    // The icon is one field within the flag bits, so it is masked out and compared as a whole.
    if ((flags & 0xF0) == MB_ICONEXCLAMATION) kind = SDL_MESSAGEBOX_WARNING;
    if ((flags & 0xF0) == MB_ICONHAND) kind = SDL_MESSAGEBOX_ERROR;
    if (SDL_ShowSimpleMessageBox(kind, c.c_str(), t.c_str(), window) != 0) {
      fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    }
    return IDOK;
  }
  [[noreturn]] void Exit(UINT code) override {
    // _Exit runs no destructors and flushes no streams, so the flush is done by hand first.
    fflush(nullptr);
    std::_Exit(static_cast<int>(code));
  }
  void DebugOutput(LPCWSTR text) override { fputs(Utf16ToUtf8Lossy(text).c_str(), stderr); }
  void DebugBreakNow() override {
    // Without a debugger the signal would end the process.
    if (TracerAttached()) raise(SIGTRAP);
  }

  Facts FactsLocked() override {
    return Facts{config.screenWidth,
                 config.screenHeight,
                 u"Velmar Desktop",
                 5,
                 1,
                 0,
                 std::min(MeminfoBytes("MemAvailable:"), MaxReportedMemory),
                 std::min(MeminfoBytes("MemTotal:"), MaxReportedMemory)};
  }
  DWORD RotationLocked() override { return rotation; }
  void SetRotationLocked(DWORD r) override { rotation = r; }
  bool RawFrameBufferLocked(RawFrameBufferInfo* info) override {
    if (config.screenWidth != 480 || config.screenHeight != 640) return false;
    rawInUse = true;
    *info = RawFrameBufferInfo{FORMAT_565, 16, frame.data(), 2, config.screenWidth * 2, config.screenWidth,
                               config.screenHeight};
    return true;
  }
  int GapiOpenDisplayLocked(HWND, DWORD) override {
    displayOpen = true;
    return 1;
  }
  int GapiCloseDisplayLocked() override {
    displayOpen = false;
    return 1;
  }
  GXDisplayProperties GapiPropertiesLocked() override {
    return GXDisplayProperties{static_cast<DWORD>(config.screenWidth), static_cast<DWORD>(config.screenHeight), 2,
                               config.screenWidth * 2, 16, kfDirect | kfDirect565};
  }
  void* GapiBeginDrawLocked() override { return displayOpen ? frame.data() : nullptr; }
  int GapiEndDrawLocked() override {
    if (!displayOpen) return 0;
    EnsureWindow(u"");
    FollowPicture();
    Render(true);
    return 1;
  }
  int GapiOpenInputLocked() override { return 1; }
  int GapiCloseInputLocked() override { return 1; }
  void* FixedFrameBufferLocked() override { return nullptr; }
  void WindowCreatedLocked(HWND, const std::u16string& title) override {
    EnsureWindow(title);
    if (title.empty()) return;
    SDL_SetWindowTitle(window, Utf16ToUtf8Lossy(title.c_str()).c_str());
    Uint32 front = frontEvent;
    InstanceListen(title, InstanceCommands{[front] {
                                             SDL_Event e{};
                                             e.type = front;
                                             SDL_PushEvent(&e);
                                           },
                                           [title](UINT m, WPARAM w, LPARAM l) {
                                             PostMessageW(FindWindowW(nullptr, title.c_str()), m, w, l);
                                           }});
  }
  // Free when no copy runs for this user (the runtime directory's lock) nor on this game directory.
  bool AcquireNamedLockLocked(const std::u16string& name) override {
    if (!InstanceLockAcquire(name)) return false;
    if (GameDirectoryLockAcquire(name)) return true;
    InstanceLockRelease(name);
    return false;
  }
  void ReleaseNamedLockLocked(const std::u16string& name) override {
    GameDirectoryLockRelease(name);
    InstanceLockRelease(name);
  }
  HWND FindForeignWindowLocked(const char16_t*, const char16_t* title) override {
    if (title == nullptr) return nullptr;
    int fd = InstanceConnect(title);
    if (fd < 0) return nullptr;
    nextForeign += 0x10;
    foreign[nextForeign] = fd;
    return reinterpret_cast<HWND>(nextForeign);
  }
  bool IsForeignWindowLocked(HWND w) override { return foreign.count(reinterpret_cast<uintptr_t>(w)) != 0; }
  BOOL ForeignCallLocked(HWND w, const char* call, UINT message, WPARAM wParam, LPARAM lParam) override {
    int fd = foreign[reinterpret_cast<uintptr_t>(w)];
    if (strcmp(call, "PostMessageW") == 0) {
      return InstanceSend(fd, "post " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                                  std::to_string(lParam))
                 ? TRUE
                 : FALSE;
    }
    return InstanceSend(fd, "front") ? TRUE : FALSE;
  }

  // The window's image size for a number of quarter turns.
  void ImageSize(int32_t turns, int* iw, int* ih) const {
    *iw = (turns % 2) ? config.screenHeight : config.screenWidth;
    *ih = (turns % 2) ? config.screenWidth : config.screenHeight;
  }
  // The usable area of the display the window is on (or the first display before there is a window).
  DisplayArea UsableArea() const {
    int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    if (index < 0) index = 0;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(index, &r) != 0 || r.w <= 0 || r.h <= 0) {
      if (SDL_GetDisplayBounds(index, &r) != 0 || r.w <= 0 || r.h <= 0) r = SDL_Rect{0, 0, 1024, 768};
    }
    return DisplayArea{r.x, r.y, r.w, r.h};
  }
  // The window manager's frame around the window, as far as SDL knows it (nothing before the window is shown,
  // nothing on drivers without frames).
  FrameBorders Borders() const {
    FrameBorders b;
    if (window == nullptr || SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) {
      return FrameBorders{};
    }
    return b;
  }
  static bool SameBorders(const FrameBorders& a, const FrameBorders& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
  }
  void EnsureWindow(const std::u16string& title);
  // Shows the view turned so many quarter turns; `place` also places the window anew when its size stays.
  void SetTurns(int32_t turns, bool place = false) {
    viewTurns = ((turns % 4) + 4) % 4;
    if (window == nullptr) return;  // placed when it opens
    int iw, ih;
    ImageSize(viewTurns, &iw, &ih);
    // The window is placed again, wholly on its display with its frame, whenever its shape changes.
    placedBorders = Borders();
    WindowPlacement where = PlaceWindow(UsableArea(), iw, ih, requestedZoom, placedBorders);
    zoom = where.zoom;
    // The software renderer follows the window's size on every video driver (an accelerated one may keep the
    // first size offscreen); the picture is small, and vertical sync is never waited for.
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (place || ww != iw * zoom || wh != ih * zoom) {
      SDL_SetWindowSize(window, iw * zoom, ih * zoom);
      SDL_SetWindowPosition(window, where.x, where.y);
    }
    SDL_PumpEvents();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, iw, ih);
    image.assign(static_cast<size_t>(iw) * ih, 0xFF000000u);
    Render(true);
  }
  // Turns the view with the program's picture so that it stays upright (the turns by hand kept).
  void FollowPicture() {
    if (gPictureOrientation == nullptr || std::this_thread::get_id() != sdlThread) return;
    int32_t turns;
    switch (gPictureOrientation()) {
      case 1: turns = 0; break;
      case 2: turns = 3; break;
      case 4: turns = 1; break;
      default: return;
    }
    if (turns == pictureTurns) return;
    pictureTurns = turns;
    SetTurns(pictureTurns + handTurns);
  }
  // Device pixel (x, y) of the window image point (u, v), by the view's turns.
  void ImageToDevice(int u, int v, int* x, int* y) const {
    int w = config.screenWidth, h = config.screenHeight;
    switch (viewTurns) {
      case 1: *x = w - 1 - v; *y = u; break;
      case 2: *x = w - 1 - u; *y = h - 1 - v; break;
      case 3: *x = v; *y = h - 1 - u; break;
      default: *x = u; *y = v; break;
    }
  }
  void Render(bool present);
  std::vector<uint32_t> ReadPixels(int* width, int* height);
  void Handle(const SDL_Event& e);
  void HandleLocked(const SDL_Event& e);
  void PollLocked() override;

  SdlConfig config;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int zoom = 1;
  int32_t requestedZoom = 0;  // the zoom that fitted at start: later shapes keep to it, or less where it does not fit
  int32_t viewTurns = 1;      // pictureTurns + handTurns
  int32_t pictureTurns = 3;   // the upright view of the program's picture
  int32_t handTurns = 0;      // turned further by hand
  std::vector<uint8_t> frame;   // the device's frame buffer: rows top to bottom, x pitch 2
  std::vector<uint32_t> image;  // the turned picture shown in the window
  bool displayOpen = false;
  bool rawInUse = false;
  DWORD rotation = 0;
  uint32_t lastRender = 0;
  uint32_t lastPump = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::atomic<bool> loopWaiting{false};
  Uint32 wakeEvent = 0;
  Uint32 frontEvent = 0;
  std::thread::id sdlThread;
  std::map<uintptr_t, int> foreign;
  uintptr_t nextForeign = 0x7F100000;
  bool penDown = false;
  FrameBorders placedBorders;     // the frame the window was last placed with
  bool lateFramePlaced = false;   // placed again once for a frame that became known after it opened
};

// Null while no SDL backend runs; the functions at the end of the file check it before use.
SdlBackend* gSdl = nullptr;

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build's leak check: SDL's start connects to D-Bus, and when the video start fails (a display
// that does not answer) libdbus keeps a buffer of that connection that only its own shutdown frees, which SDL
// 2.26 never calls. Not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

// SDL's offscreen and dummy video drivers show nothing: they count as a window only when asked for by name.
bool InvisibleDriverNotAskedFor(const char* driver) {
  if (driver == nullptr) return true;
  if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked == nullptr) return true;
  std::string names = asked;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    if (SDL_strcasecmp(names.substr(start, end - start).c_str(), driver) == 0) return false;
    start = end + 1;
  }
  return true;
}

// The display the environment names, for the line that says none answers.
std::string NamedDisplays() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = getenv(variable);
    if (value == nullptr) continue;
    if (!named.empty()) named += ", ";
    named += std::string(variable) + "=" + value;
  }
  return named.empty() ? std::string("DISPLAY is not set") : named;
}

// Whether SDL's video start would connect to the X display that DISPLAY names: DISPLAY is set, and no driver is
// asked for or x11 is among those asked for.
bool StartReachesXDisplay() {
  if (getenv("DISPLAY") == nullptr) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked == nullptr || *asked == '\0') return true;
  std::string names = asked;
  for (char& c : names) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return names.find("x11") != std::string::npos;
}

// How long the display has to answer the connection before the start takes it for no display.
constexpr int DisplayAnswerMs = 5000;

bool SdlBackend::Start() {
  // SDL's events first: they put its SIGINT / SIGTERM handlers in place, which close the game once it runs.
  // While the display is being reached, the signals end the program instead.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    gStartError = std::string("SDL says: ") + SDL_GetError();
    return false;
  }
  bool videoStarted = false;
  {
    StopSignalsEndProgram endOnSignal;
    if (StartReachesXDisplay() && ProbeXDisplay(getenv("DISPLAY"), DisplayAnswerMs) == XDisplayAnswer::Silent) {
      gStartError = std::string("no display answers (DISPLAY=") + getenv("DISPLAY") +
                    " takes the connection and sends nothing back within " + std::to_string(DisplayAnswerMs / 1000) +
                    " s)";
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      gStartError = std::string("SDL says: ") + SDL_GetError();
    } else {
      videoStarted = true;
    }
  }
  // The video, once started, holds the events itself.
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  if (!videoStarted) {
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return false;
  }
  if (InvisibleDriverNotAskedFor(SDL_GetCurrentVideoDriver())) {
    // SDL fell back to a driver without a window on the desktop: as good as no display.
    gStartError = "no display answers (" + NamedDisplays() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Nothing else of SDL runs yet: SDL is shut down whole.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The window's own framebuffer, not a GL texture behind it: the picture is small and no GL library loads.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  frame.assign(static_cast<size_t>(config.screenWidth) * config.screenHeight * 2, 0);
  const bool square = config.screenWidth == config.screenHeight;
  pictureTurns = config.viewTurns >= 0 ? config.viewTurns % 4 : (square ? 0 : 3);
  handTurns = ((config.handTurns % 4) + 4) % 4;
  viewTurns = (pictureTurns + handTurns) % 4;
  wakeEvent = SDL_RegisterEvents(2);
  frontEvent = wakeEvent + 1;
  sdlThread = std::this_thread::get_id();
  // The window itself opens with the program's first window (EnsureWindow): a start that is refused before
  // then, as a second copy is, shows nothing and takes no focus from the first copy.
  DeviceClearFunctions();
  DeviceRegisterFunction(u"coredll.dll", u"ChangeDisplaySettingsEx",
                         reinterpret_cast<FARPROC>(&ChangeDisplaySettingsEx));
  return true;
}

// The window manager puts its frame around a window once it is shown; SDL learns the frame's size from the
// window's events. A display without a window manager never gives one, so the wait is short.
constexpr Uint32 FrameWaitMs = 250;

void SdlBackend::EnsureWindow(const std::u16string& title) {
  if (window != nullptr || std::this_thread::get_id() != sdlThread) return;
  // Opening the window waits on the display too: until it is open a signal ends the program, afterwards SDL's
  // handlers close the game.
  StopSignalsEndProgram endOnSignal;
  int iw, ih;
  ImageSize(viewTurns, &iw, &ih);
  WindowPlacement place = PlaceWindow(UsableArea(), iw, ih, config.zoom);
  requestedZoom = place.zoom;
  zoom = place.zoom;
  const std::string name = title.empty() ? std::string("Velmar") : Utf16ToUtf8Lossy(title.c_str());
  window = SDL_CreateWindow(name.c_str(), place.x, place.y, iw * zoom, ih * zoom, 0);
  if (window != nullptr) {
    // Pumped only: the window's events stay queued for the message loop.
    const Uint32 start = SDL_GetTicks();
    FrameBorders b;
    while (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) == 0 &&
           SameBorders(b, FrameBorders{}) && SDL_GetTicks() - start < FrameWaitMs) {
      SDL_Delay(5);
      SDL_PumpEvents();
    }
    // Placed again with its frame; later shapes keep to the zoom that fitted now.
    const DisplayArea area = UsableArea();
    const FrameBorders borders = Borders();
    place = PlaceWindow(area, iw, ih, config.zoom, borders);
    if (place.lowered) {
      fprintf(stderr, "zoom %d does not fit the display (%d x %d usable); using zoom %d\n", config.zoom,
              area.width - borders.left - borders.right, area.height - borders.top - borders.bottom, place.zoom);
    }
    requestedZoom = place.zoom;
    SetTurns(viewTurns, true);
  }
  if (window == nullptr || renderer == nullptr || texture == nullptr) {
    // SDL's video started, so this is rare (the display went away meanwhile); nothing could be shown.
    fprintf(stderr, "The desktop window cannot open: SDL says: %s. The game stops.\n", SDL_GetError());
    Exit(1);
  }
}

void SdlBackend::Stop() {
  // Torn down from the dependent to the owner: texture, renderer, window. The cleared pointers
  // make a later Render return at once.
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::Render(bool present) {
  // SDL rendering belongs to the window's thread, so calls from others leave the window as it is;
  // the frame buffer keeps their drawing for a later Render.
  if (std::this_thread::get_id() != sdlThread || texture == nullptr || renderer == nullptr) return;
  int w = config.screenWidth, h = config.screenHeight;
  int iw = (viewTurns % 2) ? h : w, ih = (viewTurns % 2) ? w : h;
  // Walks the window image and looks up the device pixel for each point, so every point is filled
  // exactly once whatever the turn.
  for (int v = 0; v < ih; ++v) {
    for (int u = 0; u < iw; ++u) {
      int x, y;
      ImageToDevice(u, v, &x, &y);
      uint16_t p;
      // The frame buffer is a byte vector, and memcpy reads a 16-bit pixel from it without
      // aliasing trouble.
      memcpy(&p, frame.data() + (static_cast<size_t>(y) * w + x) * 2, 2);
      image[static_cast<size_t>(v) * iw + u] = Expand565(p);
    }
  }
  SDL_UpdateTexture(texture, nullptr, image.data(), iw * 4);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  if (present) SDL_RenderPresent(renderer);
  lastRender = Now();
}

std::vector<uint32_t> SdlBackend::ReadPixels(int* width, int* height) {
  *width = *height = 0;
  EnsureWindow(u"");
  if (renderer == nullptr) return {};
  SDL_GetRendererOutputSize(renderer, width, height);
  std::vector<uint32_t> out(static_cast<size_t>(*width) * *height);
  Render(false);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), *width * 4);
  SDL_RenderPresent(renderer);
  return out;
}

// Waits at most 10 ms with the caller's lock released, then returns with it held again. Every path
// returns Woken, even after a timeout, so the caller has to check again for what it awaits.
BlockResult SdlBackend::Block(Lock& lock, bool hasDeadline, uint32_t deadline, bool messageLoop) {
  int wait = 10;
  if (hasDeadline) {
    // The signed difference survives the clock's wrap: a deadline of 5 at time 0xFFFFFFFB leaves
    // 10 ms.
    int32_t remaining = static_cast<int32_t>(deadline - Now());
    if (remaining <= 0) return BlockResult::Woken;
    if (remaining < wait) wait = remaining;
  }
  // SDL events are pumped only by the window's thread inside a message loop; everyone else sleeps
  // on the condition, which releases the lock meanwhile.
  if (!messageLoop || std::this_thread::get_id() != sdlThread) {
    gDeviceCondition.wait_for(lock, std::chrono::milliseconds(wait));
    return BlockResult::Woken;
  }
  // Frames written straight into the frame buffer (raw buffer) appear about 60 times a second.
  if (rawInUse && static_cast<int32_t>(Now() - lastRender) >= 16) {
    FollowPicture();
    Render(true);
  }
  // Set while the lock is still held, so a thread that gets in as soon as it is released already
  // sees that it must push an event.
  loopWaiting = true;
  lock.unlock();
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, wait)) {
    // Handle takes the device lock itself and would deadlock if it were still held here.
    Handle(e);
    while (SDL_PollEvent(&e)) Handle(e);
  }
  // Tells PollLocked that events have just been taken.
  lastPump = Now();
  loopWaiting = false;
  lock.lock();
  return BlockResult::Woken;
}

// Returns 0 for keys the device does not have. The turns must be 0..3, since they are added to an
// index.
UINT KeyOf(SDL_Keycode key, int turns) {
  static const UINT arrows[4] = {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT};  // clockwise
  int dir = -1;
  switch (key) {
    case SDLK_UP: dir = 0; break;
    case SDLK_RIGHT: dir = 1; break;
    case SDLK_DOWN: dir = 2; break;
    case SDLK_LEFT: dir = 3; break;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_1: case SDLK_F1: return VK_APP1;
    case SDLK_2: case SDLK_F2: return VK_APP2;
    case SDLK_3: case SDLK_F3: return VK_APP3;
    case SDLK_4: case SDLK_F4: return VK_APP4;
    case SDLK_5: case SDLK_F5: return VK_APP5;
    default: return 0;
  }
  // The device is turned with the view: an arrow towards the window's top presses the d-pad towards the
  // device's edge that now faces up.
  return arrows[(dir + turns) % 4];
}

void SdlBackend::Handle(const SDL_Event& e) {
  // For callers without the device lock; PollLocked already holds it and calls HandleLocked
  // directly.
  Lock lock(gDeviceLock);
  HandleLocked(e);
}

void SdlBackend::PollLocked() {
  // A loop that always finds a message waiting never blocks; its window events are taken here then.
  if (std::this_thread::get_id() != sdlThread || static_cast<int32_t>(Now() - lastPump) < 10) return;
  lastPump = Now();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleLocked(e);
}

void SdlBackend::HandleLocked(const SDL_Event& e) {
  if (e.type == wakeEvent) return;
  if (e.type == frontEvent) {
    if (window == nullptr) return;
    // Raised through the window manager, and given the keyboard directly, which is all there is to it
    // without a window manager.
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    return;
  }
  WindowSystem& ws = Windows();
  auto mainWindow = [&ws]() -> HWND {
    uintptr_t id = ws.foreground != 0 ? ws.foreground : ws.lastForeground;
    if (id == 0 && !ws.windows.empty()) id = ws.windows.begin()->first;
    return WindowHandle(id);
  };
  switch (e.type) {
    case SDL_QUIT:
      PostLocked(mainWindow(), WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      // A frame that a slow window manager gave only after the window opened: placed again with it, once.
      if (!lateFramePlaced && window != nullptr && !SameBorders(Borders(), placedBorders)) {
        lateFramePlaced = true;
        SetTurns(viewTurns, true);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusLostLocked();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusRegainedLocked();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        InvalidateAllLocked();
        Render(true);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.keysym.sym == SDLK_r) {
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
          handTurns = (handTurns + 1) % 4;
          SetTurns(pictureTurns + handTurns);
        }
        break;
      }
      UINT vk = KeyOf(e.key.keysym.sym, viewTurns);
      HWND target = KeyTargetLocked();
      if (vk == 0 || target == nullptr) break;
      bool down = e.type == SDL_KEYDOWN;
      uint32_t bits = 1;
      if (!down || e.key.repeat) bits |= KeyPreviousStateBit;
      if (!down) bits |= KeyTransitionBit;
      PostLocked(target, down ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<LPARAM>(bits));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      int mx = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
      int my = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
      UINT message;
      if (e.type == SDL_MOUSEMOTION) {
        if (!penDown) break;  // the stylus only moves while it touches the screen
        message = WM_MOUSEMOVE;
      } else {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        penDown = e.type == SDL_MOUSEBUTTONDOWN;
        message = penDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      }
      int x, y;
      ImageToDevice(mx / zoom, my / zoom, &x, &y);
      x = std::clamp(x, 0, config.screenWidth - 1);
      y = std::clamp(y, 0, config.screenHeight - 1);
      HWND target = StylusTargetLocked();
      if (target != nullptr) {
        PostLocked(target, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                   MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

DeviceBackend* StartSdlBackend(const SdlConfig& config) {
  gStartError.clear();
  auto* backend = new SdlBackend(config);
  // The failed backend is deleted without becoming current; its message remains for SdlStartError.
  if (!backend->Start()) {
    delete backend;
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(gDeviceLock);
    // Window state left by an earlier backend is cleared before this one becomes current.
    ResetWindowsLocked();
  }
  gSdl = backend;
  SetCurrentBackend(backend);
  return backend;
}

std::vector<uint32_t> SdlReadWindowPixels(int* width, int* height) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  if (gSdl == nullptr) return {};
  return gSdl->ReadPixels(width, height);
}

void SdlSetViewTurns(int32_t turns) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  if (gSdl == nullptr) return;
  gSdl->handTurns = ((turns - gSdl->pictureTurns) % 4 + 4) % 4;
  gSdl->EnsureWindow(u"");
  gSdl->SetTurns(turns);
}

// The text stays valid until the next StartSdlBackend clears it; it is empty when no start has
// failed.
const char* SdlStartError() { return gStartError.c_str(); }

bool SdlWindowOpen() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return gSdl != nullptr && gSdl->window != nullptr;
}

void SdlFollowPictureOrientation(int32_t (*orientation)()) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  // Passing null stops the following and leaves the view as it stands.
  gPictureOrientation = orientation;
}

void StopSdlBackend() {
  SetCurrentBackend(nullptr);  // back to the default backend
  std::lock_guard<std::mutex> lock(gDeviceLock);
  if (gSdl == nullptr) return;
  gSdl->Stop();
  ResetWindowsLocked();
  delete gSdl;
  gSdl = nullptr;
}
