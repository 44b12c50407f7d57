// The whole program in the desktop window (SDL's offscreen video driver, real time) on the generated archive:
// whichever way the game turns its picture on the portrait screen (the settings page, or "settings.dat" read
// at start), the window shows it upright, and a click on an element of the picture reaches that element.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/gapi.h"
#include "device/process.h"
#include "device/headless/headless.h"
#include "device/sdl/sdl_backend.h"
#include "device/window_messages.h"
#include "game/game.h"
#include "game/menu/menu_screen.h"
#include "game/saved_data.h"
#include "tests/tools/asset_fixture.h"
#include "velmar/gfx/sprite.h"
#include "velmar/platform/win32/ce/app_shell.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/ui/ui_element.h"

namespace {

// The steps of a test, one a tick of a thread timer on the program's message loop; a step returns true when
// it is done.
std::vector<std::function<bool()>> gSteps;
size_t gStep = 0;
int gTicks = 0;

void RunStep(HWND, UINT, uintptr_t, DWORD) {
  ++gTicks;
  if (gStep < gSteps.size() && gSteps[gStep]()) {
    ++gStep;
    gTicks = 0;
  }
}

// A window pixel as RGB565 (the top bits of each 8-bit channel).
uint16_t To565(uint32_t argb) {
  return static_cast<uint16_t>((((argb >> 19) & 31) << 11) | (((argb >> 10) & 63) << 5) | ((argb >> 3) & 31));
}

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string* d : {&gameDir_, &runtime_}) {
      char pattern[] = "/tmp/quimbel_desktop_XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      *d = pattern;
    }
    const std::vector<uint8_t>& archive = GeneratedArchive();
    std::ofstream(gameDir_ + "/data.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    ASSERT_EQ(DeviceSetGameDirectory(gameDir_.c_str()), 0);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gSteps.clear();
    gStep = 0;
    gTicks = 0;
  }
  void TearDown() override {
    SdlFollowPictureOrientation(nullptr);
    StopSdlBackend();
    HeadlessReset();
    std::error_code ignored;
    std::filesystem::remove_all(gameDir_, ignored);
    std::filesystem::remove_all(runtime_, ignored);
  }

  void WriteSettings(int32_t orientation) {
    GameSettings settings;
    settings.SetDefaults();
    settings.orientation = orientation;
    uint8_t image[SettingsFileSize];
    settings.Encode(image);
    std::ofstream(gameDir_ + "/settings.dat", std::ios::binary).write(reinterpret_cast<const char*>(image), sizeof image);
  }

  // Runs the program in a window of the screen's size, the view following the picture, until the steps end.
  void RunProgram(int32_t width, int32_t height, int32_t zoom) {
    SdlConfig config;
    config.screenWidth = width;
    config.screenHeight = height;
    config.zoom = zoom;
    ASSERT_NE(StartSdlBackend(config), nullptr) << SdlStartError();
    SdlFollowPictureOrientation([] { return EffectiveOrientation(); });
    gSteps.push_back([] {
      PostMessageW(FindWindowW(MainWindowClassName, MainWindowTitle), WM_CLOSE, 0, 0);
      return true;
    });
    SetTimer(nullptr, 0, 40, RunStep);
    EXPECT_EQ(WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0), 0);
    EXPECT_EQ(gStep, gSteps.size()) << "the program ended before its steps";
  }

  // Steps: the menu's settings page shown and settled.
  void AddOpenSettings() {
    gSteps.push_back([] {
      if (gGame == nullptr || gCurrentScreen == nullptr) return false;
      gGame->ChangeScreen("MENUSCREEN", 0);
      return true;
    });
    gSteps.push_back([] {
      if (gTicks < 10) return false;
      static_cast<MenuScreen*>(gCurrentScreen)->pages.ChangePage("PAGE_SETTINGS", 0);
      return true;
    });
    gSteps.push_back([] { return gTicks >= 25; });
  }

  // Steps: a click of the mouse in the middle of a settings element, where the upright picture shows it at
  // `scale` window pixels per picture pixel.
  void AddClick(const char* element, int32_t scale) {
    gSteps.push_back([element, scale] {
      UiElement* e = static_cast<MenuScreen*>(gCurrentScreen)->pages.FindElementInPage("PAGE_SETTINGS", element);
      EXPECT_NE(e, nullptr) << element;
      if (e == nullptr || e->sprite == nullptr) return true;
      SDL_Event ev{};
      ev.type = SDL_MOUSEBUTTONDOWN;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = (e->sprite->x + e->sprite->w / 2) * scale + scale / 2;
      ev.button.y = (e->sprite->y + e->sprite->h / 2) * scale + scale / 2;
      SDL_PushEvent(&ev);
      ev.type = SDL_MOUSEBUTTONUP;
      SDL_PushEvent(&ev);
      return true;
    });
    gSteps.push_back([] { return gTicks >= 10; });
  }

  // A step: the window shows the game's picture (320 x 240) upright, `scale` window pixels per picture pixel.
  void AddUprightCheck(int32_t scale, const char* when) {
    gSteps.push_back([scale, when] {
      SCOPED_TRACE(when);
      RenderFrame();
      int w = 0, h = 0;
      std::vector<uint32_t> window = SdlReadWindowPixels(&w, &h);
      EXPECT_EQ(w, 320 * scale);
      EXPECT_EQ(h, 240 * scale);
      const DisplaySurface* surface = gCurrentScreen->display;
      if (w != 320 * scale || h != 240 * scale || surface == nullptr) return true;
      int wrong = 0, distinct = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const Rgb565 want = surface->pixels[(y / scale) * 320 + x / scale];
          wrong += To565(window[static_cast<size_t>(y) * w + x]) != want;
          distinct += x > 0 && want != surface->pixels[(y / scale) * 320 + (x - 1) / scale];
        }
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_GT(distinct, 1000);  // a real picture, not a plain one that looks the same any way round
      return true;
    });
  }

  std::string gameDir_;
  std::string runtime_;
};

struct Screen {
  int32_t width, height, zoom, scale;  // scale: window pixels per picture pixel
};
const Screen kScreens[] = {{240, 320, 2, 2}, {480, 640, 1, 2}};

TEST_F(DesktopWindowTest, ThePictureStaysUprightWhenTheSettingsPageTurnsItAndClicksHitTheTurnedView) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
    TearDown();  // every screen size starts afresh, the first one too
    SetUp();
    AddOpenSettings();
    AddUprightCheck(s.scale, "the default orientation");
    gSteps.push_back([] {
      EXPECT_EQ(gGame->settings.orientation, OrientationClockwise);
      return true;
    });
    AddClick("CHANGEORIENT", s.scale);
    gSteps.push_back([] {
      EXPECT_EQ(gDisplayOrientation, OrientationCounterClockwise);
      return true;
    });
    AddUprightCheck(s.scale, "turned by the settings page");
    static int32_t volume;
    gSteps.push_back([] {
      volume = gGame->settings.musicVolume;
      return true;
    });
    AddClick("DECMUSIC", s.scale);
    gSteps.push_back([] {
      EXPECT_LT(gGame->settings.musicVolume, volume);
      return true;
    });
    RunProgram(s.width, s.height, s.zoom);
    TearDown();
  }
}

TEST_F(DesktopWindowTest, ThePictureIsUprightAfterAStartWithTheOtherOrientationSaved) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
    TearDown();  // every screen size starts afresh, the first one too
    SetUp();
    WriteSettings(OrientationCounterClockwise);
    AddOpenSettings();
    gSteps.push_back([] {
      EXPECT_EQ(gDisplayOrientation, OrientationCounterClockwise);
      return true;
    });
    AddUprightCheck(s.scale, "read from settings.dat");
    static int32_t volume;
    gSteps.push_back([] {
      volume = gGame->settings.soundVolume;
      return true;
    });
    AddClick("DECSOUND", s.scale);
    gSteps.push_back([] {
      EXPECT_LT(gGame->settings.soundVolume, volume);
      return true;
    });
    RunProgram(s.width, s.height, s.zoom);
    TearDown();
  }
}

// The square screen shows the picture unturned (squeezed to 240 x 240): the window shows the screen as it is.
TEST_F(DesktopWindowTest, TheSquareScreenOpensUpright) {
  AddOpenSettings();
  gSteps.push_back([] {
    RenderFrame();
    int w = 0, h = 0;
    std::vector<uint32_t> window = SdlReadWindowPixels(&w, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 480);
    const auto* screen = static_cast<const uint8_t*>(GXBeginDraw());
    GXDisplayProperties p = GXGetDisplayProperties();
    EXPECT_NE(screen, nullptr);
    if (screen == nullptr || w != 480 || h != 480) return true;
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint16_t want;
        memcpy(&want, screen + (x / 2) * p.cbxPitch + (y / 2) * p.cbyPitch, 2);
        wrong += To565(window[static_cast<size_t>(y) * w + x]) != want;
      }
    }
    GXEndDraw();
    EXPECT_EQ(wrong, 0);
    return true;
  });
  RunProgram(240, 240, 2);
}

}  // namespace
