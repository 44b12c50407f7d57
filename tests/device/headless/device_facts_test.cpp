// Device facts by profile, the display rotation, the raw frame-buffer escape, GAPI frame buffers with their
// pitches (negative ones too) and guard bands, and the shell's full-screen call.
#include <gtest/gtest.h>

#include <utility>

#include <cstring>

#include "device/device_facts.h"
#include "device/gapi.h"
#include "device/headless/headless.h"
#include "device/library_lookup.h"
#include "device/shell.h"
#include "tests/device/headless/window_recorder.h"

namespace {

// Checks what the headless device reports about itself and its screen under different profiles.
// HeadlessReset installs a profile, and the tests then ask through the platform's own calls and
// compare the answers. For frame buffers they write pixels through the reported pointer and
// pitches, then read them back by device coordinates, while guard bands reveal writes outside the
// buffer. Profile, rotation and records are shared state, so each test resets before its first
// platform call.
TEST(DeviceFacts, ScreenNameVersionAndMemory) {
  HeadlessProfile p = HeadlessProfile::Vga();
  p.oemName = u"HP iPAQ hx4700 with a name long enough to be cut at fifty characters";
  p.versionMajor = 4;
  p.versionMinor = 21;
  // This is 5368709120 bytes, so the 32-bit field must stop at its largest value; keeping just the
  // low 32 bits would report 1073741824.
  p.availablePhysical = 5ull << 30;  // more than 32 bits can say
  HeadlessReset(p);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);

  char16_t name[50];  // the engine's 100-byte buffer
  // Filling with ones means that a terminator found later was written by the call.
  memset(name, 0xFF, sizeof name);
  // The size is in bytes: 100 bytes are 50 units, which leaves 49 for the name and one for the
  // terminator.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof name, name, 0));
  EXPECT_EQ(std::u16string(name), p.oemName.substr(0, 49));
  char16_t tiny[1];
  // Two bytes have room for the terminator alone and still succeed; the single byte tried next
  // cannot hold even that and is refused.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof tiny, tiny, 0));
  EXPECT_EQ(tiny[0], 0);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, 1, tiny, 0));

  OSVERSIONINFOW v{};
  EXPECT_FALSE(GetVersionExW(&v));  // size not set
  v.dwOSVersionInfoSize = sizeof v;
  // Five 4-byte fields and 128 two-byte characters make 20 + 256 = 276.
  EXPECT_EQ(sizeof v, 276u);
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_EQ(v.dwMajorVersion, 4u);
  EXPECT_EQ(v.dwMinorVersion, 21u);

  MEMORYSTATUS m;
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwAvailPhys, 0xFFFFFFFFu);
}

TEST(DeviceFacts, RotationTestAndApplyThroughTheLookedUpFunction) {
  HeadlessProfile p;
  p.rotation = DMDO_90;
  HeadlessReset(p);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);  // turned: wider than tall
  HMODULE lib = LoadLibraryW(u"coredll.dll");
  // The function is found by name at run time, so nothing but this cast ties it to its signature.
  auto change = reinterpret_cast<ChangeDisplaySettingsExProc>(GetProcAddressW(lib, u"ChangeDisplaySettingsEx"));
  ASSERT_NE(change, nullptr);
  DEVMODEW mode;
  memset(&mode, 0, sizeof mode);
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYORIENTATION;
  // With CDS_TEST the call writes the present orientation into mode, which memset had left at 0.
  EXPECT_EQ(change(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(mode.dmDisplayOrientation, DMDO_90);
  EXPECT_EQ(HeadlessDisplayRotation(), DMDO_90);  // a test changes nothing
  mode.dmDisplayOrientation = DMDO_0;
  EXPECT_EQ(change(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  // 3 is no orientation here: DMDO_270, accepted in the loop below, has another value.
  mode.dmDisplayOrientation = 3;
  EXPECT_EQ(change(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
  // A wrong structure size has its own result, apart from that of an orientation the device does
  // not have.
  mode.dmSize = 100;
  EXPECT_EQ(change(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_BADPARAM);
  // Both quarter turns swap the metrics; the half turn does not.
  mode.dmSize = sizeof mode;
  for (const auto& [rotation, width] : {std::pair{DMDO_0, 240}, std::pair{DMDO_90, 320}, std::pair{DMDO_180, 240},
                                        std::pair{DMDO_270, 320}}) {
    mode.dmDisplayOrientation = rotation;
    ASSERT_EQ(change(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width) << rotation;
    // The sides are 240 and 320, together 560, so a width of 320 leaves a height of 240.
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 560 - width) << rotation;
  }
}

TEST(DeviceFacts, RawFrameBufferEscape) {
  HeadlessReset();
  HDC dc = GetDC(nullptr);
  RawFrameBufferInfo info;
  memset(&info, 0, sizeof info);
  // The default profile offers no raw frame buffer. That gives 0 and leaves info zeroed, whereas a
  // short buffer or a null device context gives -1.
  EXPECT_EQ(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, reinterpret_cast<char*>(&info)), 0);
  EXPECT_EQ(info.cxPixels, 0);
  ReleaseDC(nullptr, dc);

  HeadlessReset(HeadlessProfile::Vga());
  dc = GetDC(nullptr);
  EXPECT_EQ(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, 24 - 1, reinterpret_cast<char*>(&info)), -1);
  ASSERT_EQ(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, reinterpret_cast<char*>(&info)), 1);
  EXPECT_EQ(info.cxPixels, 480);
  EXPECT_EQ(info.cyPixels, 640);
  EXPECT_EQ(info.cxStride, 2);
  // A row is 480 pixels of 2 bytes, without padding.
  EXPECT_EQ(info.cyStride, 960);
  EXPECT_EQ(info.wBPP, 16);
  EXPECT_EQ(info.wFormat, FORMAT_565);
  // Write the device's last row through the pointer; the readback shows it.
  auto* base = static_cast<uint8_t*>(info.pFramePointer);
  for (int x = 0; x < 480; ++x) {
    uint16_t v = static_cast<uint16_t>(x * 3);
    // The last pixel lies at 479 * 2 + 639 * 960 = 614398, the final two bytes of the 614400-byte
    // screen, so a larger stride would run into the guard band.
    memcpy(base + x * info.cxStride + 639 * info.cyStride, &v, 2);
  }
  HeadlessFrame f = HeadlessRawScreen();
  ASSERT_EQ(f.width, 480);
  for (int x = 0; x < 480; ++x) EXPECT_EQ(f.At(x, 639), x * 3);
  EXPECT_EQ(f.At(0, 0), 0);
  EXPECT_TRUE(HeadlessGuardBandsIntact());
  EXPECT_EQ(ExtEscape(nullptr, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, reinterpret_cast<char*>(&info)), -1);
}

// Each pitch layout: write a pattern through the reported pitches, present it, read it back.
TEST(DeviceGapi, FrameBuffersWithEveryPitchLayout) {
  struct Case {
    HeadlessProfile profile;
    int32_t width, height, xPitch, yPitch;
  };
  // A pitch is the byte step to the next pixel, to the right for x and down for y. With 2/480 rows
  // follow one another; with -640/2 the buffer holds columns of 320 pixels, the rightmost at the
  // lowest address. With 512, each 480-byte row is followed by 32 unused bytes.
  const Case cases[] = {
      {HeadlessProfile::Portrait(), 240, 320, 2, 480},
      {HeadlessProfile::Portrait(2, -480), 240, 320, 2, -480},
      {HeadlessProfile::Portrait(-640, 2), 240, 320, -640, 2},
      {HeadlessProfile::Portrait(640, -2), 240, 320, 640, -2},
      {HeadlessProfile::Portrait(2, 512), 240, 320, 2, 512},  // rows with padding
      {HeadlessProfile::Square(), 240, 240, 2, 480},
      {HeadlessProfile::Vga(), 480, 640, 2, 960},
      {HeadlessProfile::Model(u"Acer_d100"), 320, 240, 2, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.xPitch << "/" << c.yPitch);
    HeadlessReset(c.profile);
    GXDisplayProperties props = GXGetDisplayProperties();
    EXPECT_EQ(props.cxWidth, static_cast<DWORD>(c.width));
    EXPECT_EQ(props.cyHeight, static_cast<DWORD>(c.height));
    EXPECT_EQ(props.cbxPitch, c.xPitch);
    EXPECT_EQ(props.cbyPitch, c.yPitch);
    EXPECT_EQ(props.cBPP, 16);
    EXPECT_TRUE(props.ffFormat & kfDirect565);
    EXPECT_EQ(GXBeginDraw(), nullptr);  // display not open
    ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
    auto* base = static_cast<uint8_t*>(GXBeginDraw());
    ASSERT_NE(base, nullptr);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        // The value depends on both coordinates, so swapped or mirrored axes show up as
        // mismatches. The largest, 479 * 31 + 639 * 7 = 19322, fits in 16 bits.
        uint16_t v = static_cast<uint16_t>(x * 31 + y * 7);
        // base is the address of pixel (0, 0), not always the lowest one: with a y pitch of -480
        // the bottom row starts 319 * 480 = 153120 bytes before it. The offsets must therefore
        // stay signed.
        memcpy(base + x * props.cbxPitch + y * props.cbyPitch, &v, 2);
      }
    }
    EXPECT_EQ(HeadlessEndDrawCount(), 0);
    GXEndDraw();
    EXPECT_EQ(HeadlessEndDrawCount(), 1);
    HeadlessFrame f = HeadlessLastPresentedFrame();
    ASSERT_EQ(f.width, c.width);
    ASSERT_EQ(f.height, c.height);
    // Mismatches are counted so that a broken layout prints one failure, not one for each pixel.
    int wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) wrong += f.At(x, y) != static_cast<uint16_t>(x * 31 + y * 7);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(HeadlessGuardBandsIntact());
    // One pixel beyond the last one of the buffer lands in a guard band.
    int64_t lastX = c.xPitch > 0 ? c.width - 1 : 0, lastY = c.yPitch > 0 ? c.height - 1 : 0;
    // A negative pitch puts the highest address at coordinate 0 of its axis. For 2/-480 that is
    // pixel (239, 0), so far is 478 + 2 = 480; for -640/2 it is (0, 319), and far is 638 + 2 =
    // 640.
    int64_t far = lastX * c.xPitch + lastY * c.yPitch + 2;
    // Spoils a guard band on purpose, so it has to follow the intact check; the next round starts
    // with a fresh reset.
    base[far] = 0;
    EXPECT_FALSE(HeadlessGuardBandsIntact());
    GXCloseDisplay();
    EXPECT_FALSE(HeadlessDisplayOpen());
  }
}

TEST(DeviceGapi, PresentedFrameIsTheOneAtEndDraw) {
  HeadlessReset();
  GXOpenDisplay(nullptr, GX_FULLSCREEN);
  HeadlessFillFrameBuffers(0x1234);
  auto* base = static_cast<uint16_t*>(GXBeginDraw());
  base[0] = 0xF800;
  GXEndDraw();
  base[0] = 0x07E0;  // written after the end: not presented until the next one
  EXPECT_EQ(HeadlessLastPresentedFrame().At(0, 0), 0xF800);
  // The untouched far corner shows that the whole buffer was presented, not just the pixel
  // written.
  EXPECT_EQ(HeadlessLastPresentedFrame().At(239, 319), 0x1234);
  // This view reads the live buffer, so it already shows the late write that the presented frame
  // lacks.
  EXPECT_EQ(HeadlessGapiScreen().At(0, 0), 0x07E0);
}

TEST(DeviceGapi, FixedFrameBufferOnlyOnItsModel) {
  HeadlessReset();
  // The default profile has no fixed address and gives null, so callers must check before writing.
  EXPECT_EQ(GetFixedFrameBuffer(), nullptr);
  HeadlessReset(HeadlessProfile::Model(u"Compaq iPAQ H3800"));
  void* fixed = GetFixedFrameBuffer();
  ASSERT_NE(fixed, nullptr);
  GXDisplayProperties props = GXGetDisplayProperties();
  EXPECT_EQ(props.cbxPitch, -640);
  EXPECT_EQ(props.cbyPitch, 2);
  // Device pixel (239, 319) is the buffer's first byte pair.
  uint16_t v = 0xABCD;
  memcpy(static_cast<uint8_t*>(fixed) + 239 * -640 + 319 * 2, &v, 2);
  EXPECT_EQ(HeadlessGapiScreen().At(239, 319), 0xABCD);
  EXPECT_TRUE(HeadlessGuardBandsIntact());
  std::u16string name(50, u'\0');
  SystemParametersInfoW(SPI_GETOEMINFO, 100, name.data(), 0);
  // The string is 50 units long, zeros included; c_str() cuts it at the first zero so that it can
  // equal the plain name.
  EXPECT_EQ(std::u16string(name.c_str()), u"Compaq iPAQ H3800");
}

TEST(DeviceShell, FullScreenAndInputAreRecorded) {
  HeadlessReset();
  // The recorder's list is shared between tests, so entries from an earlier one are dropped first.
  Reactions().clear();
  RegisterRecorderClass();
  HWND w = CreateRecorderWindow();
  EXPECT_FALSE(SHFullScreen(nullptr, 0x2A));
  EXPECT_TRUE(SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
  // The three flags are 0x02, 0x08 and 0x20, together 0x2A.
  EXPECT_EQ(HeadlessFullScreenFlags(), 0x2Au);
  EXPECT_FALSE(HeadlessInputOpen());
  GXOpenInput();
  EXPECT_TRUE(HeadlessInputOpen());
  GXCloseInput();
  EXPECT_FALSE(HeadlessInputOpen());
}

}  // namespace
