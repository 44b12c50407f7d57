// The display surface's binding to the device's frame buffer (the surface itself, the one back buffer
// of the program, is velmar/screen/display_surface.h). Opening the surface decides once per run how
// frames reach the screen: through GAPI, through the raw frame buffer of a VGA device, or through the
// fixed geometry of two models; it also detects square screens and a screen of twice the back buffer's
// size. The presenter (presentation.h) and the input translation read the state it leaves in the
// globals below.
#pragma once

#include <cstdint>

#include "device/device_facts.h"
#include "device/gapi.h"
#include "velmar/core/types.h"
#include "velmar/screen/display_surface.h"

// Allocates a surface opened with (OrientationCounterClockwise, 320, 240).
DisplaySurface* CreateDisplaySurface();

// How the picture is turned on the portrait screen (DisplayOrientation); read at every present, stylus and
// key message.
extern int32_t gDisplayOrientation;

// Presenter state, written by DisplaySurface::Open.
extern bool gRawFrameBufferMode;   // frames go straight to the VGA raw frame buffer; GAPI is never opened
extern int32_t gDeviceDisplayMode;  // DeviceDisplayMode
extern bool gSquareScreen;         // the screen is 240 x 240: the picture is squeezed 4 to 3
extern int32_t gScreenScale;       // 1 when the screen is twice the back buffer in both directions
extern bool gTreo750Mode;          // "Palm Treo 750" on platform class 3: stylus coordinates are scaled

enum DeviceDisplayMode : int32_t {
  DisplayModeGapi = 0,            // GAPI with the properties it reports
  DisplayModeFixedPortrait = 1,   // "Compaq iPAQ H3800": fixed frame-buffer address, no begin/end draw
  DisplayModeFixedLandscape = 2,  // "Acer_d100": presented unturned whatever the orientation
};

// What the presenter reads besides: the raw frame buffer as the escape described it, the GAPI geometry in use
// (pitches possibly negative), the copy of the last presented picture that the doubling compares with (raw
// frame-buffer mode with a 320 x 240 or 240 x 240 back buffer; null otherwise), and the presents counted in
// raw frame-buffer mode.
extern RawFrameBufferInfo gRawFrameBuffer;
extern GXDisplayProperties gGapiProperties;
extern Rgb565* gCompareCache;
extern uint32_t gPresentCount;

// gDisplayOrientation when it is one of the three codes the surface knows (1, 2, 4), else the orientation
// the surface was opened with: a stray code (say from a damaged settings file) shows the default picture.
int32_t EffectiveOrientation();
