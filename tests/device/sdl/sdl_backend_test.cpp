// The desktop backend on SDL's offscreen video driver: a frame presented through begin / end draw is read back
// from the window, turned and zoomed as the view says; keys and the mouse become the device's messages.
#include "device/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/device_facts.h"
#include "device/gapi.h"
#include "device/library_lookup.h"
#include "device/headless/headless.h"
#include "device/kernel_objects.h"
#include "device/window_messages.h"
#include "tests/support/first_copy.h"

namespace {

// Pure colours only: their 8-bit values do not depend on how 5 and 6 bits are widened.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;
constexpr uint32_t kRed8 = 0xFFFF0000, kGreen8 = 0xFF00FF00, kBlue8 = 0xFF0000FF, kWhite8 = 0xFFFFFFFF;

// The colour of device pixel (x, y) on a 240 x 320 screen: one per quadrant, and a white marker at (0, 0).
uint16_t DeviceColour(int x, int y) {
  if (x == 0 && y == 0) return kWhite;
  if (y < 160) return x < 120 ? kRed : kGreen;
  return x < 120 ? kBlue : kBlue | kGreen;
}

uint32_t Widened(uint16_t c) {
  switch (c) {
    case kRed: return kRed8;
    case kGreen: return kGreen8;
    case kBlue: return kBlue8;
    case kWhite: return kWhite8;
    default: return 0xFF00FFFF;  // blue and green
  }
}

// Window pixels that do not show the colour of the device pixel that `map` sends them to.
int WrongWindowPixels(const std::vector<uint32_t>& pixels, int w, int h, void (*map)(int X, int Y, int* x, int* y)) {
  int wrong = 0;
  for (int Y = 0; Y < h; ++Y) {
    for (int X = 0; X < w; ++X) {
      int x, y;
      map(X, Y, &x, &y);
      wrong += pixels[static_cast<size_t>(Y) * w + X] != Widened(DeviceColour(x, y));
    }
  }
  return wrong;
}

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(runtime_), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime_, 1);  // the window's socket goes here, not into the user's
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlConfig config;
    config.zoom = 2;
    config.viewTurns = 1;
    backend_ = StartSdlBackend(config);
    ASSERT_NE(backend_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    StopSdlBackend();
    HeadlessReset();
    std::system((std::string("rm -rf ") + runtime_).c_str());
  }

  void PresentPattern() {
    ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
    GXDisplayProperties p = GXGetDisplayProperties();
    ASSERT_EQ(p.cxWidth, 240u);
    ASSERT_EQ(p.cyHeight, 320u);
    auto* base = static_cast<uint8_t*>(GXBeginDraw());
    ASSERT_NE(base, nullptr);
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 240; ++x) {
        uint16_t c = DeviceColour(x, y);
        memcpy(base + x * p.cbxPitch + y * p.cbyPitch, &c, 2);
      }
    }
    GXEndDraw();
  }

  DeviceBackend* backend_ = nullptr;
  char runtime_[32] = "/tmp/velmar_runtime_XXXXXX";
};

TEST_F(SdlBackendTest, PresentedFrameIsReadBackTurnedAndZoomed) {
  PresentPattern();
  struct Case {
    int turns;
    int width, height;
    // Window pixel (X, Y) at zoom 2 shows device pixel (x, y):
    void (*map)(int X, int Y, int* x, int* y);
  };
  const Case cases[] = {
      {0, 480, 640, [](int X, int Y, int* x, int* y) { *x = X / 2; *y = Y / 2; }},
      // A quarter turn counter-clockwise: the device's right edge is at the top.
      {1, 640, 480, [](int X, int Y, int* x, int* y) { *x = 239 - Y / 2; *y = X / 2; }},
      {2, 480, 640, [](int X, int Y, int* x, int* y) { *x = 239 - X / 2; *y = 319 - Y / 2; }},
      {3, 640, 480, [](int X, int Y, int* x, int* y) { *x = Y / 2; *y = 319 - X / 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    SdlSetViewTurns(c.turns);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = SdlReadWindowPixels(&w, &h);
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    EXPECT_EQ(WrongWindowPixels(pixels, w, h, c.map), 0);
  }
}

TEST_F(SdlBackendTest, KeysAndMouseBecomeDeviceMessages) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"SdlTest";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"SdlTest", u"SdlTest", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);  // the first paint

  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_UP;  // with the view turned a quarter: the d-pad's right
  push(e);
  e.key.repeat = 1;
  push(e);
  e = SDL_Event{};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_3;
  push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;  // no button: no stylus message
  e.motion.x = 5;
  e.motion.y = 5;
  push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 20;  // window (20, 2) at zoom 2 is image (10, 1): device (238, 10)
  e.button.y = 2;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);

  std::vector<MSG> got;
  SetTimer(w, 1, 200, nullptr);
  while (GetMessageW(&m, nullptr, 0, 0) && m.message != WM_TIMER) {
    if (m.message != WM_PAINT) got.push_back(m);
    DispatchMessageW(&m);
  }
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(got[0].wParam, VK_RIGHT);
  EXPECT_EQ(got[0].lParam & KeyPreviousStateBit, 0);
  EXPECT_NE(got[1].lParam & KeyPreviousStateBit, 0);
  EXPECT_EQ(got[2].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(got[2].wParam, VK_APP3);
  EXPECT_EQ(got[3].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(LOWORD(got[3].lParam), 238);
  EXPECT_EQ(HIWORD(got[3].lParam), 10);
  EXPECT_EQ(got[4].message, static_cast<UINT>(WM_LBUTTONUP));
  DestroyWindow(w);
}

// Without a view asked for, the window shows a portrait screen turned a quarter clockwise (upright for the
// picture turned clockwise on it) and the square screen, whose picture is never turned, as it is.
TEST(SdlBackendDefaultView, PortraitTurnedAndSquareUnturned) {
  char runtime[] = "/tmp/velmar_runtime_XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  struct Case {
    int32_t width, height;
    int windowWidth, windowHeight;
    // Window pixel (X, Y) at zoom 1 shows device pixel (x, y):
    void (*map)(int X, int Y, int* x, int* y);
  };
  const Case cases[] = {
      {240, 320, 320, 240, [](int X, int Y, int* x, int* y) { *x = Y; *y = 319 - X; }},
      {240, 240, 240, 240, [](int X, int Y, int* x, int* y) { *x = X; *y = Y; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    SdlConfig config;
    config.screenWidth = c.width;
    config.screenHeight = c.height;
    config.zoom = 1;
    ASSERT_NE(StartSdlBackend(config), nullptr) << SdlStartError();
    ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
    GXDisplayProperties p = GXGetDisplayProperties();
    auto* base = static_cast<uint8_t*>(GXBeginDraw());
    ASSERT_NE(base, nullptr);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        uint16_t colour = DeviceColour(x, y);
        memcpy(base + x * p.cbxPitch + y * p.cbyPitch, &colour, 2);
      }
    }
    GXEndDraw();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = SdlReadWindowPixels(&w, &h);
    ASSERT_EQ(w, c.windowWidth);
    ASSERT_EQ(h, c.windowHeight);
    EXPECT_EQ(WrongWindowPixels(pixels, w, h, c.map), 0);
    GXCloseDisplay();
    StopSdlBackend();
  }
  HeadlessReset();
  std::system((std::string("rm -rf ") + runtime).c_str());
}

// A zoom that does not fit the display is lowered to the largest that does, and stderr says so.
TEST(SdlBackendZoom, AZoomTooLargeForTheDisplayIsLoweredWithALine) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Rect area{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const int fits = std::min(area.w / 320, area.h / 240);
  ASSERT_GE(fits, 1);
  SdlConfig config;
  config.zoom = 64;
  // The line comes when the window opens (here: when it is first read).
  ::testing::internal::CaptureStderr();
  ASSERT_NE(StartSdlBackend(config), nullptr) << SdlStartError();
  int w = 0, h = 0;
  SdlReadWindowPixels(&w, &h);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(w, 320 * fits);
  EXPECT_EQ(h, 240 * fits);
  EXPECT_EQ(said, "zoom 64 does not fit the display (" + std::to_string(area.w) + " x " + std::to_string(area.h) +
                      " usable); using zoom " + std::to_string(fits) + "\n");
  StopSdlBackend();
  HeadlessReset();
}

}  // namespace

// A second start on the desktop: another process holds the single-instance lock and listens for its window;
// the mutex is not free here, the window is found, and bringing it to the front or posting to it reaches that
// process.
namespace {

// A line of /proc/meminfo in bytes, read here on its own.
uint64_t SystemMemoryBytes(const char* key) {
  FILE* file = std::fopen("/proc/meminfo", "r");
  if (file == nullptr) return 0;
  char line[256];
  uint64_t bytes = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long long kb = 0;
    char name[64];
    if (std::sscanf(line, "%63s %llu", name, &kb) == 2 && std::strcmp(name, key) == 0) bytes = kb * 1024;
  }
  std::fclose(file);
  return bytes;
}

// On the desktop the memory figures are the machine's, held to 2^31 - 1 (what a 32-bit handheld could
// report, so that a signed print of them stays a real figure), and the power functions are absent, so the
// power thread finds nothing to wait on.
TEST_F(SdlBackendTest, MemoryIsTheMachinesAndThePowerFunctionsAreAbsent) {
  const uint64_t total = SystemMemoryBytes("MemTotal:");
  ASSERT_GT(total, 0u);
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  const uint64_t available = SystemMemoryBytes("MemAvailable:");
  EXPECT_EQ(status.dwTotalPhys, static_cast<DWORD>(std::min<uint64_t>(total, 0x7FFFFFFFu)));
  EXPECT_LE(status.dwAvailPhys, 0x7FFFFFFFu);
  const int64_t want = static_cast<int64_t>(std::min<uint64_t>(available, 0x7FFFFFFFu));
  EXPECT_NEAR(static_cast<double>(status.dwAvailPhys), static_cast<double>(want), 256.0 * 1024 * 1024);
  EXPECT_GT(status.dwAvailPhys, 0u);

  HMODULE library = LoadLibraryW(u"coredll.dll");
  for (const char16_t* name : {u"RequestPowerNotifications", u"StopPowerNotifications", u"CreateMsgQueue",
                               u"ReadMsgQueue", u"CloseMsgQueue"}) {
    EXPECT_EQ(library != nullptr ? GetProcAddressW(library, name) : nullptr, nullptr);
  }
  if (library != nullptr) FreeLibrary(library);
}

TEST(SdlSingleInstance, SecondStartReachesTheFirst) {
  char dir[] = "/tmp/velmar_runtime_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_RUNTIME_DIR", dir, 1);
  FirstCopy firstCopy;
  ASSERT_TRUE(StartFirstCopy(dir, u"Quimbel", &firstCopy));

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_NE(StartSdlBackend(SdlConfig()), nullptr);
  HANDLE m = CreateMutexW(nullptr, FALSE, u"Quimbel");
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  HWND first = FindWindowW(u"Velmar", u"Quimbel");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FindWindowW(u"Velmar", u"NotRunning"), nullptr);
  EXPECT_TRUE(SetForegroundWindow(first));
  EXPECT_TRUE(PostMessageW(first, 55556, 55555, 513));
  std::string got;
  while (got.size() < 1 + strlen("P55556,55555,513;")) {
    char buf[64];
    ssize_t n = read(firstCopy.heard, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "FP55556,55555,513;");
  CloseHandle(m);
  StopSdlBackend();
  HeadlessReset();
  StopFirstCopy(&firstCopy);
  std::system((std::string("rm -rf ") + dir).c_str());
}

}  // namespace
