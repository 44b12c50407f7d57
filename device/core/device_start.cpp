// Picks the backend at program start (see device/device_start.h).
#include "device/device_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/core/device_options.h"
#include "device/core/game_directory_check.h"
#include "device/core/utf16.h"
#include "device/files.h"
#include "device/headless/headless.h"
#include "device/sdl/sdl_backend.h"
#include "device/window_messages.h"

namespace {

// Built by DeviceStart and handed out as a raw pointer by DeviceCommandLine, so that pointer holds
// only until the next DeviceStart rebuilds the text.
std::u16string gCommandLine;

// SDL_VIDEODRIVER counts as well, since it can select an SDL driver that needs neither of the two
// display variables.
bool HasDisplay() {
  return getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr ||
         getenv("SDL_VIDEODRIVER") != nullptr;
}

// "60 s" or "1500 ms".
std::string Duration(int32_t ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

// Options must be read first: that takes them out of argv, so the command line joined below holds
// just the arguments that are left. The SDL backend is tried when asked for or when a display is
// found; should it fail to start, or not be tried, the headless one is set up instead, so a
// backend is named in either case.
const char* DeviceStart(int* argc, char** argv) {
  std::vector<std::string> complaints;
  DeviceOptions options = ReadDeviceOptions(argc, argv, &complaints);
  for (const std::string& line : complaints) fprintf(stderr, "%s\n", line.c_str());

  gCommandLine.clear();
  for (int i = 1; i < *argc; ++i) {
    if (i > 1) gCommandLine += u' ';
    gCommandLine += Utf8ToUtf16(argv[i]);
  }
  // Has to come before the directory check, which asks DeviceGameDirectory for the folder now in
  // force.
  if (!options.gameDir.empty() && DeviceSetGameDirectory(options.gameDir.c_str()) != 0) {
    fprintf(stderr, "The game directory %s does not exist; using %s.\n", options.gameDir.c_str(),
            DeviceGameDirectory());
  }
  for (const std::string& line : CheckGameDirectory(DeviceGameDirectory())) fprintf(stderr, "%s\n", line.c_str());

  const bool display = HasDisplay();
  if (options.backend == "sdl" || (options.backend.empty() && display)) {
    SdlConfig config;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.zoom = options.zoom;
    config.handTurns = options.turns;
    if (StartSdlBackend(config) != nullptr) return "sdl";
  }
  // Reached with "sdl" or no choice only when no window was opened, so the player is told why; an
  // explicit "headless" stays silent.
  if (options.backend != "headless") {
    const std::string why = (options.backend.empty() && !display)
                                ? std::string("there is no display (DISPLAY is not set)")
                                : std::string("SDL says: ") + SdlStartError();
    fprintf(stderr,
            "The desktop window cannot open: %s. The game runs without a window instead and closes after %s "
            "of its clock (--headless-ms=N). To see it, run it on a display: set DISPLAY (e.g. DISPLAY=:0), or "
            "start it under xvfb-run.\n",
            why.c_str(), Duration(options.headlessMs).c_str());
  }
  HeadlessProfile profile = options.screenWidth == 480   ? HeadlessProfile::Vga()
                            : options.screenHeight == 240 ? HeadlessProfile::Square()
                                                          : HeadlessProfile::Portrait();
  HeadlessReset(profile);
  HeadlessRunFromCommandLine();
  // The run is closed as the user would close it, and ended for good a little later should it not stop.
  uint32_t end = HeadlessTime() + static_cast<uint32_t>(options.headlessMs);
  HeadlessScriptCall(end, [] { PostMessageW(FindWindowW(nullptr, nullptr), WM_CLOSE, 0, 0); });
  // With the default of 60000 ms, WM_CLOSE is posted 60 s after the start time read above and the
  // limit falls at 70 s.
  HeadlessSetTimeLimit(end + 10000);
  return "headless";
}

void DeviceFollowPictureOrientation(int32_t (*orientation)()) { SdlFollowPictureOrientation(orientation); }

LPCWSTR DeviceCommandLine() { return gCommandLine.c_str(); }
