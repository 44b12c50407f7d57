// Opening the surface on every device profile the presenter tells apart: raw frame buffer or GAPI, the display
// mode of the named models, square screens, the doubled screen, the Treo, the orientation, the GAPI geometry in
// use and the main window's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/velmar/platform/win32/ce/display_fixture.h"

namespace {

struct ProfileCase {
  const char* name;
  HeadlessProfile profile;
  bool raw;
  int32_t mode;
  bool square;
  int32_t scale;
  bool treo;
  int32_t orientation;
  GXDisplayProperties properties;  // the geometry the presenter uses (all zero in raw mode)
  int32_t screenWidth, screenHeight;
};

HeadlessProfile With(HeadlessProfile p, void (*change)(HeadlessProfile&)) {
  change(p);
  return p;
}

std::vector<ProfileCase> Cases() {
  const GXDisplayProperties portrait{240, 320, 2, 480, 16, 0xA0};
  const GXDisplayProperties none{};
  return {
      {"portrait", HeadlessProfile::Portrait(), false, 0, false, 0, false, 4, portrait, 240, 320},
      {"portrait bottom-up", HeadlessProfile::Portrait(2, -480), false, 0, false, 0, false, 4,
       {240, 320, 2, -480, 16, 0xA0}, 240, 320},
      {"portrait landscape-native", HeadlessProfile::Portrait(-640, 2), false, 0, false, 0, false, 4,
       {240, 320, -640, 2, 16, 0xA8}, 240, 320},
      {"VGA raw frame buffer", HeadlessProfile::Vga(), true, 0, false, 1, false, 4, none, 480, 640},
      {"VGA raw frame buffer with padded rows",
       With(HeadlessProfile::Vga(), [](HeadlessProfile& p) { p.raw.yStride = 1024; }), false, 0, false, 1, false,
       4, {480, 640, 2, 960, 16, 0xA0}, 480, 640},
      {"VGA raw frame buffer of 480 rows",
       With(HeadlessProfile::Vga(), [](HeadlessProfile& p) { p.raw.height = 480; }), false, 0, false, 1, false, 4,
       {480, 640, 2, 960, 16, 0xA0}, 480, 640},
      {"VGA raw frame buffer bottom-up",
       With(HeadlessProfile::Vga(), [](HeadlessProfile& p) { p.raw.yStride = -960; }), false, 0, false, 1, false,
       4, {480, 640, 2, 960, 16, 0xA0}, 480, 640},
      {"VGA without raw frame buffer",
       With(HeadlessProfile::Vga(), [](HeadlessProfile& p) { p.raw.present = false; }), false, 0, false, 1, false,
       4, {480, 640, 2, 960, 16, 0xA0}, 480, 640},
      {"square", HeadlessProfile::Square(), false, 0, true, 0, false, 1, {240, 240, 2, 480, 16, 0xA0}, 240, 240},
      {"Compaq iPAQ H3800", HeadlessProfile::Model(u"Compaq iPAQ H3800"), false, 1, false, 0, false, 4,
       {240, 320, -640, 2, 16, 0xA8}, 240, 320},
      {"H3800 name, other GAPI report",
       With(HeadlessProfile::Model(u"Compaq iPAQ H3800"),
            [](HeadlessProfile& p) { p.gapi = HeadlessGapiGeometry{240, 320, 2, 480, 16, 0x20}; }),
       false, 1, false, 0, false, 4, {240, 320, -640, 2, 16, 0xA8}, 240, 320},
      {"Acer_d100",
       With(HeadlessProfile::Model(u"Acer_d100"),
            [](HeadlessProfile& p) {
              p.gapi.bitsPerPixel = 16;
              p.gapi.format = 0x88;
            }),
       false, 2, false, 0, false, 4, {320, 240, 2, 640, 16, 0x88}, 240, 320},
      {"Palm Treo 750 on 5.2", TreoProfile(2), false, 0, false, 0, true, 4, {240, 320, 2, 480, 16, 0xA0}, 240, 240},
      {"Palm Treo 750 on 5.1", TreoProfile(1), false, 0, true, 0, false, 1, {240, 320, 2, 480, 16, 0xA0}, 240, 240},
      {"model names compare exactly",
       With(HeadlessProfile::Model(u"Compaq iPAQ H3800"), [](HeadlessProfile& p) { p.oemName = u"compaq ipaq h3800"; }),
       false, 0, false, 0, false, 4, {240, 320, -640, 2, 16, 0xA8}, 240, 320},
  };
}

class DisplaySurfaceOpen : public DisplayTest {};

}  // namespace

TEST_F(DisplaySurfaceOpen, ProfileTable) {
  for (const ProfileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Start(c.profile);
    EXPECT_EQ(gRawFrameBufferMode, c.raw);
    EXPECT_EQ(gDeviceDisplayMode, c.mode);
    EXPECT_EQ(gSquareScreen, c.square);
    EXPECT_EQ(gScreenScale, c.scale);
    EXPECT_EQ(gTreo750Mode, c.treo);
    EXPECT_EQ(gDisplayOrientation, c.orientation);
    // GAPI is opened exactly when the raw frame buffer is not used.
    EXPECT_EQ(HeadlessDisplayOpen(), !c.raw);
    EXPECT_EQ(HeadlessCountCalls("GXOpenDisplay"), c.raw ? 0 : 1);
    if (!c.raw) {
      EXPECT_EQ(gGapiProperties.cxWidth, c.properties.cxWidth);
      EXPECT_EQ(gGapiProperties.cyHeight, c.properties.cyHeight);
      EXPECT_EQ(gGapiProperties.cbxPitch, c.properties.cbxPitch);
      EXPECT_EQ(gGapiProperties.cbyPitch, c.properties.cbyPitch);
      EXPECT_EQ(gGapiProperties.cBPP, c.properties.cBPP);
      EXPECT_EQ(gGapiProperties.ffFormat, c.properties.ffFormat);
    }
    // The back buffer, and the main window over the whole screen.
    EXPECT_EQ(surface->width, 320);
    EXPECT_EQ(surface->height, 240);
    EXPECT_EQ(surface->bitsPerPixel, 16);
    EXPECT_EQ(surface->bytesPerPixel, 2);
    EXPECT_EQ(surface->pitch, 640);
    Rgb565* pixels = nullptr;
    surface->GetPixelPointer(&pixels);
    EXPECT_EQ(pixels, surface->pixels);
    RECT r = {};
    ASSERT_TRUE(GetWindowRect(gMainWindow, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, c.screenWidth);
    EXPECT_EQ(r.bottom - r.top, c.screenHeight);
    // The compare cache exists only for the raw frame buffer, and starts as byte 3 everywhere.
    EXPECT_EQ(gCompareCache != nullptr, c.raw);
    if (gCompareCache != nullptr) {
      for (int32_t i = 0; i < 320 * 240; ++i) ASSERT_EQ(gCompareCache[i], 0x0303);
    }
  }
}

TEST_F(DisplaySurfaceOpen, CreateOpensCounterClockwiseAndCloseReleasesGapi) {
  Start(HeadlessProfile::Portrait());
  DisplaySurface* made = CreateDisplaySurface();
  EXPECT_EQ(gDisplayOrientation, OrientationCounterClockwise);
  EXPECT_EQ(made->width, 320);
  EXPECT_EQ(made->height, 240);
  EXPECT_TRUE(HeadlessDisplayOpen());
  made->Close();
  EXPECT_FALSE(HeadlessDisplayOpen());
  delete made;
}

// A saved orientation is adopted later without a range check; codes the presenter has no view for are shown
// as the surface's opening orientation, and the stylus follows the same picture.
TEST_F(DisplaySurfaceOpen, StrayOrientationUsesTheOpeningOne) {
  Start(HeadlessProfile::Portrait(), OrientationClockwise);
  for (int32_t stray : {0, 3, 5, -7}) {
    gDisplayOrientation = stray;
    EXPECT_EQ(EffectiveOrientation(), OrientationClockwise) << stray;
  }
  gDisplayOrientation = OrientationCounterClockwise;
  EXPECT_EQ(EffectiveOrientation(), OrientationCounterClockwise);
  Start(HeadlessProfile::Square(), OrientationClockwise);
  gDisplayOrientation = 9;
  EXPECT_EQ(EffectiveOrientation(), OrientationNone);
}
