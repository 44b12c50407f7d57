// Opening the display surface: how frames reach this device, decided once per run.
#include "velmar/platform/win32/ce/display_binding.h"

#include <cstring>

#include "device/device_facts.h"
#include "device/gapi.h"
#include "device/window_messages.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/platform/win32/ce/presentation.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/system/fatal_error.h"

int32_t gDisplayOrientation = OrientationCounterClockwise;
bool gRawFrameBufferMode = false;
int32_t gDeviceDisplayMode = DisplayModeGapi;
bool gSquareScreen = false;
int32_t gScreenScale = 0;
bool gTreo750Mode = false;

RawFrameBufferInfo gRawFrameBuffer = {};
GXDisplayProperties gGapiProperties = {};
Rgb565* gCompareCache = nullptr;
uint32_t gPresentCount = 0;

namespace {

// The surface that allocated the compare cache frees it.
const DisplaySurface* gCompareCacheOwner = nullptr;

// The orientation a stray code falls back to: the one the surface settled on when it was opened.
int32_t gOpenedOrientation = OrientationCounterClockwise;

bool IsKnownOrientation(int32_t o) {
  return o == OrientationNone || o == OrientationClockwise || o == OrientationCounterClockwise;
}

bool SameName(const char16_t* a, const char16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

void ReadOemName(char16_t (&name)[50]) {
  name[0] = 0;
  SystemParametersInfoW(SPI_GETOEMINFO, sizeof name, name, 0);
  name[49] = 0;
}

// The doubling writes 640 rows of 960 bytes straight into the frame; only a frame buffer of exactly that
// shape may take it.
bool RawFrameBufferUsable(const RawFrameBufferInfo& info) {
  return info.cxPixels == DoubledWidth && info.cyPixels == DoubledHeight && info.wBPP == 16 &&
         info.cxStride == 2 && info.cyStride == DoubledRowBytes && info.pFramePointer != nullptr;
}

}  // namespace

int32_t EffectiveOrientation() {
  return IsKnownOrientation(gDisplayOrientation) ? gDisplayOrientation : gOpenedOrientation;
}

DisplaySurface::~DisplaySurface() {
  MemFree(pixels);
  pixels = nullptr;
  if (gCompareCacheOwner == this) {
    MemFree(gCompareCache);
    gCompareCache = nullptr;
    gCompareCacheOwner = nullptr;
  }
}

DisplaySurface* DisplaySurface::Open(int32_t orientation, int32_t w, int32_t h) {
  // Every open decides the presenter state afresh (a restarted shell opens a new surface).
  gDisplayOrientation = orientation;
  gRawFrameBufferMode = false;
  gDeviceDisplayMode = DisplayModeGapi;
  gSquareScreen = false;
  gScreenScale = 0;
  gTreo750Mode = false;
  gPresentCount = 0;
  gGapiProperties = GXDisplayProperties{};
  MemFree(gCompareCache);
  gCompareCache = nullptr;
  gCompareCacheOwner = nullptr;

  // The raw frame buffer of VGA devices. The escape leaves the description alone on a device without one.
  RawFrameBufferInfo info = {};
  info.cxPixels = 0;
  HDC dc = GetDC(nullptr);
  ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, static_cast<int>(sizeof info), reinterpret_cast<char*>(&info));
  ReleaseDC(nullptr, dc);
  gRawFrameBuffer = info;
  if (RawFrameBufferUsable(info)) {
    gRawFrameBufferMode = true;
    if (w * h == 76800 || w * h == 57600) {
      gCompareCache = static_cast<Rgb565*>(MemAlloc(static_cast<uint32_t>(w * h * 2)));
      // Byte 3 everywhere: the first present writes every pixel but those of value 0x0303.
      std::memset(gCompareCache, 3, static_cast<size_t>(w * h * 2));
      gCompareCacheOwner = this;
    }
  }

  const int32_t cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  if ((cx == 2 * w && cy == 2 * h) || (cx == 2 * h && cy == 2 * w)) gScreenScale = 1;

  char16_t oem[50];
  ReadOemName(oem);
  if (cx == 240 && cy == 240) gSquareScreen = true;
  if (SameName(oem, u"Palm Treo 750") && gOsClass == 3) {
    gSquareScreen = false;
    gTreo750Mode = true;
  } else if (gSquareScreen) {
    gDisplayOrientation = OrientationNone;
  }

  if (!gRawFrameBufferMode) {
    ReadOemName(oem);
    if (SameName(oem, u"Compaq iPAQ H3800")) {
      gDeviceDisplayMode = DisplayModeFixedPortrait;
      gGapiProperties = GXDisplayProperties{240, 320, -640, 2, 16, 0xA8};
    } else if (SameName(oem, u"Acer_d100")) {
      gDeviceDisplayMode = DisplayModeFixedLandscape;
      const GXDisplayProperties reported = GXGetDisplayProperties();
      gGapiProperties = GXDisplayProperties{320, 240, 2, 640, reported.cBPP, reported.ffFormat};
    } else {
      gGapiProperties = GXGetDisplayProperties();
    }
    GXOpenDisplay(gMainWindow, GX_FULLSCREEN);
  }

  width = w;
  height = h;
  bitsPerPixel = 16;
  bytesPerPixel = 2;
  pitch = w * 2;
  MemFree(pixels);
  pixels = static_cast<Rgb565*>(MemAlloc(static_cast<uint32_t>(w * h * 2)));
  std::memset(pixels, 0, static_cast<size_t>(w * h * 2));

  gOpenedOrientation = IsKnownOrientation(gDisplayOrientation) ? gDisplayOrientation : OrientationCounterClockwise;

  SetWindowPos(gMainWindow, nullptr, 0, 0, cx, cy, 0);
  return this;
}

void DisplaySurface::Close() {
  if (!gRawFrameBufferMode) GXCloseDisplay();
}

void DisplaySurface::GetPixelPointer(Rgb565** out) const { *out = pixels; }

void DisplaySurface::ForceFullRedraw(void* deviceContext) {
  (void)deviceContext;
  if (gCurrentScreen != nullptr) gCurrentScreen->dirtyGrid.MarkAll();
  if (gRawFrameBufferMode && width == BackBufferWidth && height == BackBufferHeight && gCompareCache != nullptr) {
    // Byte 0x11 everywhere: the next present writes every pixel but those of value 0x1111.
    std::memset(gCompareCache, 0x11, static_cast<size_t>(width * height * 2));
  }
}

DisplaySurface* CreateDisplaySurface() {
  DisplaySurface* surface = new DisplaySurface;
  return surface->Open(OrientationCounterClockwise, BackBufferWidth, BackBufferHeight);
}
