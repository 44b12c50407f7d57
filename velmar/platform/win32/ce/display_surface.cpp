// Opening the display surface: how frames reach this device.
#include "velmar/platform/win32/ce/display_surface.h"

int32_t gDisplayOrientation = OrientationCounterClockwise;
bool gRawFrameBufferMode = false;
int32_t gDeviceDisplayMode = DisplayModeGapi;
bool gSquareScreen = false;
int32_t gScreenScale = 0;
bool gTreo750Mode = false;

namespace {
int32_t gOpenedOrientation = OrientationCounterClockwise;
}  // namespace

int32_t EffectiveOrientation() {
  const int32_t o = gDisplayOrientation;
  if (o == OrientationNone || o == OrientationClockwise || o == OrientationCounterClockwise) return o;
  return gOpenedOrientation;
}

DisplaySurface::~DisplaySurface() {}

DisplaySurface* DisplaySurface::Open(int32_t orientation, int32_t width, int32_t height) {
  gDisplayOrientation = orientation;
  this->width = width;
  this->height = height;
  bitsPerPixel = 16;
  bytesPerPixel = 2;
  pitch = width * 2;
  return this;
}

void DisplaySurface::Close() {}

void DisplaySurface::GetPixelPointer(Rgb565** out) const { *out = pixels; }

void DisplaySurface::ForceFullRedraw(void*) {}

void DisplaySurface::Present(DirtyGrid*) {}

DisplaySurface* CreateDisplaySurface() {
  DisplaySurface* surface = new DisplaySurface;
  return surface->Open(OrientationCounterClockwise, BackBufferWidth, BackBufferHeight);
}
