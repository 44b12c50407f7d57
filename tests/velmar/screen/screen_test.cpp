#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "device/time_services.h"
#include "velmar/gfx/layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "tests/support/main_window_fixture.h"
#include "velmar/platform/win32/ce/display_binding.h"

namespace {

std::vector<std::string> gCalls;

class RecordingScreen : public Screen {
 public:
  RecordingScreen(const char* screenName) : Screen(nullptr, screenName) {}
  // A screen is already the current one when it is entered (its Enter may draw a frame).
  void Enter(int32_t param) override {
    gCalls.push_back(std::string(name) + ".Enter(" + std::to_string(param) + ")" +
                     (gCurrentScreen == this ? "" : " while not current"));
  }
  void Leave() override { gCalls.push_back(std::string(name) + ".Leave"); }
};

// Fills its clip with one colour, so draw order shows in the target.
class FillLayer : public Layer {
 public:
  explicit FillLayer(Rgb565 fillColor) : color(fillColor) {}
  void Draw(const DrawTarget* target) override {
    for (int32_t y = target->clipTop; y < target->clipBottom; ++y) {
      Rgb565* row = reinterpret_cast<Rgb565*>(target->pixels + y * target->bytesPerRow);
      for (int32_t x = target->clipLeft; x < target->clipRight; ++x) row[x] = color;
    }
  }
  Rgb565 color;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    gCalls.clear();
    gCurrentScreen = nullptr;
  }
  void TearDown() override { gCurrentScreen = nullptr; }
};

TEST_F(ScreenTest, ChangeScreenFindsNamesWithoutCaseAndLeavesTheOldScreenFirst) {
  ScreenManager manager;
  auto* menu = new RecordingScreen("MENUSCREEN");
  auto* level = new RecordingScreen("LEVELSCREEN");
  manager.AddScreen(menu);
  manager.AddScreen(level);
  EXPECT_EQ(menu->manager, &manager);
  EXPECT_EQ(manager.FindScreen("menuscreen"), menu);
  EXPECT_EQ(manager.FindScreen("MENU"), nullptr);

  HeadlessSetTime(5000);
  EXPECT_EQ(manager.ChangeScreen("menuScreen", 2), 1);
  EXPECT_EQ(gCurrentScreen, menu);
  EXPECT_EQ(menu->nextUpdate, 5000u);
  EXPECT_EQ(menu->nextTick, 5000u);

  // An unknown name changes nothing and leaves nobody.
  EXPECT_EQ(manager.ChangeScreen("NOSUCHSCREEN", 0), 0);
  EXPECT_EQ(gCurrentScreen, menu);

  EXPECT_EQ(manager.ChangeScreen("LEVELSCREEN", 0), 1);
  // Changing to the current screen leaves and enters it again.
  EXPECT_EQ(manager.ChangeScreen("LEVELSCREEN", 1), 1);
  std::vector<std::string> expected = {"MENUSCREEN.Enter(2)", "MENUSCREEN.Leave", "LEVELSCREEN.Enter(0)",
                                       "LEVELSCREEN.Leave", "LEVELSCREEN.Enter(1)"};
  EXPECT_EQ(gCalls, expected);
}

TEST_F(ScreenTest, HeldKeysFollowKeyEventsForCodesUpToFifteen) {
  RecordingScreen screen("S");
  struct Case {
    int32_t event;
    int32_t gameKey;
    uint32_t heldAfter;
  } cases[] = {
      {InputKeyDown, GameKeyBackspace, 0x8000}, {InputKeyDown, GameKeyLeft, 0x8001},
      {InputKeyDown, 16, 0x8001},               {InputKeyDown, -1, 0x8001},
      {InputKeyUp, GameKeyBackspace, 0x0001},   {InputPenUp, GameKeyLeft, 0x0000},
  };
  for (const Case& c : cases) {
    screen.UpdateHeldKeys(c.event, c.gameKey, 0);
    EXPECT_EQ(screen.heldKeys, c.heldAfter) << "event " << c.event << " key " << c.gameKey;
  }
}

TEST_F(ScreenTest, NewScreenStartsWithTheWholeBackBufferDirtyAndDefaultPeriods) {
  RecordingScreen screen("S");
  EXPECT_EQ(screen.updatePeriod, 100u);
  EXPECT_EQ(screen.tickPeriod, 100u);
  DirtyRectList rects;
  int32_t n = screen.dirtyGrid.GetRects(&rects, Rect{0, 0, 320, 240});
  int64_t area = 0;
  for (int32_t i = 0; i < n; ++i) {
    area += int64_t(rects.rects[i].right - rects.rects[i].left) * (rects.rects[i].bottom - rects.rects[i].top);
  }
  EXPECT_EQ(area, 320 * 240);
}

TEST_F(ScreenTest, LaterScenesDrawOverEarlierOnesAndDeleteSceneDestroysUnlistedScenes) {
  RecordingScreen screen("S");
  Scene* first = screen.CreateScene();
  Scene* second = screen.CreateScene();
  ASSERT_EQ(screen.scenes.count, 2);
  EXPECT_EQ(screen.FirstScene(), first);
  EXPECT_EQ(first->w, 320);
  EXPECT_EQ(first->h, 240);
  auto* bottom = new FillLayer(0x1111);
  auto* top = new FillLayer(0x2222);
  first->AddLayer(bottom, 0);
  second->AddLayer(top, 0);
  bottom->SetSize(320, 240);
  top->SetSize(320, 240);
  first->InvalidateAll();
  second->InvalidateAll();

  std::vector<Rgb565> pixels(320 * 240, 0);
  DrawTarget target{16, 2, 640, reinterpret_cast<uint8_t*>(pixels.data()), 0, 0, 320, 240};
  screen.RenderScenes(&target);
  EXPECT_EQ(pixels[0], 0x2222);
  EXPECT_EQ(pixels[320 * 240 - 1], 0x2222);

  EXPECT_EQ(screen.DeleteScene(second), 1);
  EXPECT_EQ(screen.scenes.count, 1);
  // A scene that was never listed is still destroyed (the sanitizer build shows a leak otherwise).
  EXPECT_EQ(screen.DeleteScene(new Scene()), 1);
  EXPECT_EQ(screen.scenes.count, 1);
}

// Notes the device's presents seen by the draw hooks around each frame.
class FrameScreen : public Screen {
 public:
  explicit FrameScreen(DisplaySurface* surface) : Screen(surface, "FRAMES") {}
  void BeforeDraw() override { presentsBefore = HeadlessEndDrawCount(); }
  // The scenes' own grids are clean again by then, so that what AfterDraw changes shows in the next frame.
  void AfterDraw() override {
    presentsAfter = HeadlessEndDrawCount();
    scenesCleanAfter = FirstScene() != nullptr && FirstScene()->dirtyGrid.IsClean();
  }
  int presentsBefore = -1, presentsAfter = -1;
  bool scenesCleanAfter = false;
};

// Device pixels of the GAPI frame buffer that hold the value.
int32_t DevicePixelsOf(uint16_t value) {
  HeadlessFrame frame = HeadlessGapiScreen();
  int32_t n = 0;
  for (uint16_t p : frame.pixels) n += (p == value);
  return n;
}

// A frame draws the dirty cells between the two draw hooks and presents once; with nothing changed it
// writes nothing, except on every 200th frame, which redraws and presents the whole picture.
TEST_F(ScreenTest, RenderFramePresentsChangesAndTheWholePictureEvery200thFrame) {
  constexpr uint16_t kUntouched = 0x5AA5;
  constexpr int32_t kAll = BackBufferWidth * BackBufferHeight;
  ASSERT_NE(OpenMainWindow(), nullptr);
  DisplaySurface* surface = CreateDisplaySurface();
  ASSERT_NE(surface, nullptr);
  {
    FrameScreen screen(surface);
    gCurrentScreen = &screen;
    auto* fill = new FillLayer(0x1234);
    Scene* scene = screen.CreateScene();
    scene->AddLayer(fill, 0);
    fill->SetSize(BackBufferWidth, BackBufferHeight);

    struct Case {
      uint32_t countBefore;  // gFrameCount before the frame
      Rgb565 layerColor;     // changed without invalidating anything
      int32_t shownPixels;   // device pixels showing the layer's colour after the frame
    } cases[] = {
        {7, 0x1234, kAll},  // a new screen starts with the whole grid marked
        {8, 0x4321, 0},     {197, 0x4321, 0}, {198, 0x4321, 0}, {199, 0x4321, kAll},
        {200, 0x0F0F, 0},   {398, 0x0F0F, 0}, {399, 0x0F0F, kAll}, {0xFFFFFFFFu, 0x7777, kAll},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.countBefore);
      gFrameCount = c.countBefore;
      fill->color = c.layerColor;
      HeadlessFillFrameBuffers(kUntouched);
      RenderFrame();
      EXPECT_EQ(gFrameCount, c.countBefore + 1);
      EXPECT_EQ(DevicePixelsOf(c.layerColor), c.shownPixels);
      EXPECT_EQ(DevicePixelsOf(kUntouched), kAll - c.shownPixels);
      EXPECT_EQ(screen.presentsAfter, screen.presentsBefore + 1);
      EXPECT_TRUE(screen.scenesCleanAfter);
    }
    gCurrentScreen = nullptr;
  }
  CloseDisplaySurface(surface);
  CloseMainWindow();
}

TEST_F(ScreenTest, ResyncScreenClocksStartsBothClocksNow) {
  RecordingScreen screen("S");
  screen.nextUpdate = 5;
  screen.nextTick = 0xFFFFFFF0u;
  gCurrentScreen = &screen;
  HeadlessSetTime(0x12345678u);
  ResyncScreenClocks();
  EXPECT_EQ(screen.nextUpdate, 0x12345678u);
  EXPECT_EQ(screen.nextTick, 0x12345678u);
  ResyncScreenClocks();  // nothing else moves them
  EXPECT_EQ(screen.nextUpdate, 0x12345678u);
}

}  // namespace
