// Control of the headless backend: what tests (and the engine's own tests) use to set up a device, drive it
// and read back what the program did.
//
// The headless backend is deterministic. Its tick count is a virtual clock: it never moves while any thread of
// the program runs; when every thread waits (the message loop for a message, the power thread for its queue, a
// Sleep, a timed wait), it jumps straight to the earliest of: the next due timer, the earliest time-out, the
// next scripted event. Threads made by CreateThread take part in this; other threads of a test do not.
//
// Message boxes, process exits, debugger output and breaks are recorded, never shown. Each test that depends on
// the device's state starts with HeadlessReset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/process.h"  // HeadlessExit, what ExitProcess throws here
#include "device/win_types.h"

// ---- Device profiles ----

// Geometry of the GAPI frame buffer: pixel (x, y) at pixel (0, 0) + x * xPitch + y * yPitch bytes.
struct HeadlessGapiGeometry {
  int32_t width;
  int32_t height;
  int32_t xPitch;
  int32_t yPitch;
  int32_t bitsPerPixel;
  DWORD format;
};

// The raw frame buffer that the escape reports, when the device has one.
struct HeadlessRawFrameBuffer {
  bool present;
  int32_t width;
  int32_t height;
  int32_t xStride;
  int32_t yStride;
};

// Another instance of the program that is already running: its single-instance mutex is held and its main
// window can be found (and activated, which the call log records).
struct HeadlessOtherInstance {
  bool running = false;
  std::u16string mutexName = u"Quimbel";
  std::u16string className = u"Velmar";
  std::u16string windowTitle = u"Quimbel";
};

struct HeadlessProfile {
  int32_t screenWidth = 240;  // at rotation DMDO_0
  int32_t screenHeight = 320;
  DWORD rotation = 0;  // DMDO_* at start; a quarter turn swaps the screen metrics
  std::u16string oemName = u"Velmar Headless Device";
  DWORD versionMajor = 5;
  DWORD versionMinor = 1;
  DWORD versionBuild = 14847;
  uint64_t availablePhysical = 32u << 20;  // bytes (clamped to 32 bits when reported)
  uint64_t totalPhysical = 64u << 20;
  HeadlessGapiGeometry gapi = {240, 320, 2, 480, 16, 0xA0};  // kfDirect | kfDirect565
  bool fixedFrameBuffer = false;  // GetFixedFrameBuffer gives the GAPI buffer's pixel (0, 0)
  HeadlessRawFrameBuffer raw = {false, 0, 0, 0, 0};
  bool powerFunctions = true;     // registered in "coredll.dll"
  bool rotationFunction = true;   // "ChangeDisplaySettingsEx" registered
  HeadlessOtherInstance otherInstance;
  uint32_t startTime = 60000;     // the tick count at reset: a minute after the device started (never 0)
  uint32_t guardBytes = 4096;     // guard band before and after each frame buffer

  // 240 x 320 portrait with a GAPI buffer of the given pitches (2 and 480 are rows top to bottom; e.g. 2 and
  // -480 bottom-up, -640 and 2 landscape-native with pixel (0, 0) at the end of a row, 640 and -2 the other
  // landscape layout).
  static HeadlessProfile Portrait(int32_t xPitch = 2, int32_t yPitch = 480);
  // 480 x 640 VGA with the raw frame buffer (480 x 640, strides 2 and 960) and a 480 x 640 GAPI buffer.
  static HeadlessProfile Vga();
  // 240 x 240 square screen.
  static HeadlessProfile Square();
  // A named device model by OEM name: "Compaq iPAQ H3800" (fixed frame buffer, GAPI 240 x 320 at pitches -640
  // and 2), "Acer_d100" (GAPI buffer landscape-native: 320 x 240 at pitches 2 and 640), "Palm Treo 750"
  // (240 x 240, version 5.2); any other name gives the portrait profile with that OEM name.
  static HeadlessProfile Model(const std::u16string& oemName);
};

// Forgets everything of the previous run and starts a device of this profile: clock at the profile's start
// time, no windows, timers, queues, kernel objects, script or records; the function registry filled from the
// profile; the recording audio kit reset; selects the headless backend. Threads of the previous run that
// still wait are woken and their waits fail.
void HeadlessReset(const HeadlessProfile& profile = HeadlessProfile());
HeadlessProfile HeadlessCurrentProfile();

// Makes this a run of the program from the command line rather than a test (until the next reset): every
// message box and debugger line is also written to stderr, the records that only tests read are not kept (call
// log, debugger output, the audio kit's log), and the single-instance mutex holds the game directory's lock as
// well (device/core/game_directory_lock.h).
void HeadlessRunFromCommandLine();

// ---- Clock and script ----

// Sets the virtual clock (for instance just before the 32-bit wrap); meant for the start of a test.
void HeadlessSetTime(uint32_t tick);
uint32_t HeadlessTime();

// Scripted events, each at an absolute tick count (delivered when the clock reaches it; the clock stops at
// every scripted time). Events of the same time keep their order.
// A key: WM_KEYDOWN or WM_KEYUP with the virtual-key code to the focus window (dropped when none); a repeated
// key-down has bit 30 of lParam set, a key-up always.
void HeadlessScriptKey(uint32_t at, UINT virtualKey, bool down, bool repeat = false);
// The stylus: WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP at screen (x, y), to the capture window or else
// the foreground window.
void HeadlessScriptStylus(uint32_t at, UINT message, int x, int y);
// Another program takes the focus (WM_KILLFOCUS to the focus window; no foreground window), or the user comes
// back (our last foreground window becomes foreground and gets WM_SETFOCUS). Sent from inside GetMessageW.
void HeadlessScriptFocusLost(uint32_t at);
void HeadlessScriptFocusRegained(uint32_t at);
// The screen needs repainting: our visible windows get WM_PAINT (with the background to erase).
void HeadlessScriptPaint(uint32_t at);
// A message posted by another program to the window it finds by class and title (dropped when none).
void HeadlessScriptMessage(uint32_t at, const std::u16string& className, const std::u16string& windowTitle,
                           UINT message, WPARAM wParam, LPARAM lParam);
// A power broadcast (PBT_* kind, POWER_STATE_* flags) into every queue that asked for its kind.
void HeadlessScriptPower(uint32_t at, DWORD kind, DWORD flags, const std::u16string& stateName = u"");
// Any action, run on the thread of the message loop from inside GetMessageW or PeekMessageW.
void HeadlessScriptCall(uint32_t at, std::function<void()> action);
// From this time on GetMessageW returns 0 (as for WM_QUIT): ends a run that would go on forever.
void HeadlessSetTimeLimit(uint32_t at);
bool HeadlessTimeLimitReached();
// GetMessageW also returns 0 when nothing could ever arrive (no timer, no script, no other thread that could
// post); this tells whether that happened.
bool HeadlessStarved();

// While a message box is "up", run the message loop for this many milliseconds of the clock, dispatching what
// comes (timers, posted messages), as a modal box would. 0 (the default): the box returns at once.
void HeadlessSetMessageBoxPump(uint32_t milliseconds);

// ---- Records ----

struct HeadlessMessageBox {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT flags;
  uint32_t time;  // tick count when shown
};
std::vector<HeadlessMessageBox> HeadlessMessageBoxes();

// Exit codes passed to ExitProcess, in order.
std::vector<UINT> HeadlessExitCodes();

// Replaces what ExitProcess does after recording the code (an empty function restores the default, which throws
// HeadlessExit). When the handler returns, HeadlessExit is thrown all the same.
void HeadlessSetExitHandler(std::function<void(UINT)> handler);

// All debugger output so far, concatenated, and the number of debugger breaks.
std::u16string HeadlessDebugOutput();
int HeadlessDebugBreaks();

// The call log: device calls with an effect a test may want to see, in order. Names: "SetTimer" (a = id,
// b = period), "KillTimer" (a = id), "SetFocus", "SetForegroundWindow", "ShowWindow" (a = command),
// "SetWindowPos" (a = width, b = height), "SetCapture", "ReleaseCapture", "SHFullScreen" (a = flags),
// "GXOpenInput", "GXCloseInput", "GXOpenDisplay" (a = flags), "GXCloseDisplay", "GXBeginDraw", "GXEndDraw",
// "ChangeDisplaySettingsEx" (a = flags, b = orientation), "FillRect", "DroppedKey" (a = key, no focus window),
// "Deadlock" (a wait that nothing could end), "FileFlush" (a file's data put on the disk), "FileRename",
// "FolderFlush" (the folder of a renamed file). `window` is the window concerned, or null. The log keeps the
// first MaxRecordedCalls calls of a test; a run of the program keeps none (HeadlessRunFromCommandLine).
struct HeadlessCall {
  std::string name;
  HWND window;
  int64_t a;
  int64_t b;
  uint32_t time;
};
constexpr size_t MaxRecordedCalls = 2000000;
std::vector<HeadlessCall> HeadlessCalls();
int HeadlessCountCalls(const std::string& name);
void HeadlessClearCalls();

// Makes every flush of a file's data (FileFlush) and/or of a folder after a rename fail from now on, as a
// disk that cannot take the data would, until the next reset. The call log still records them.
void HeadlessFailFlushes(bool fileFlushes, bool folderFlushes);

// The other instance's main window (a stand-in handle), null when the profile has none.
HWND HeadlessOtherInstanceWindow();

// ---- Display readback ----

// The screen's pixels in device coordinates (row-major, width x height of the buffer's geometry).
struct HeadlessFrame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// The GAPI frame buffer now, and as it was at the last GXEndDraw.
HeadlessFrame HeadlessGapiScreen();
HeadlessFrame HeadlessLastPresentedFrame();
int HeadlessEndDrawCount();
// The raw frame buffer now (empty frame when the profile has none).
HeadlessFrame HeadlessRawScreen();
// Fills every pixel of both frame buffers with a value (to see later which pixels were written).
void HeadlessFillFrameBuffers(uint16_t value);
// True while every guard-band byte around both frame buffers still holds its fill pattern.
bool HeadlessGuardBandsIntact();

// State of the display and input library and of the shell.
bool HeadlessDisplayOpen();
bool HeadlessInputOpen();
DWORD HeadlessFullScreenFlags();  // of the last SHFullScreen
DWORD HeadlessDisplayRotation();
