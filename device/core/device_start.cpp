// Picks the backend at program start (see device/device_start.h).
#include "device/device_start.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/core/utf16.h"
#include "device/files.h"
#include "device/headless/headless.h"
#include "device/sdl/sdl_backend.h"
#include "device/window_messages.h"

namespace {

std::u16string gCommandLine;

// The value of `--name=value` in argv (removed from it), else the environment variable, else "".
std::string Option(int* argc, char** argv, const char* name, const char* variable) {
  std::string prefix = std::string("--") + name + "=";
  std::string value;
  bool found = false;
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      value = argv[i] + prefix.size();
      found = true;
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  argv[out] = nullptr;
  if (!found) {
    const char* env = getenv(variable);
    if (env != nullptr) value = env;
  }
  return value;
}

bool ParseScreen(const std::string& text, int32_t* width, int32_t* height) {
  if (text == "240x320" || text.empty()) {
    *width = 240;
    *height = 320;
  } else if (text == "480x640") {
    *width = 480;
    *height = 640;
  } else if (text == "240x240") {
    *width = 240;
    *height = 240;
  } else {
    return false;
  }
  return true;
}

}  // namespace

const char* DeviceStart(int* argc, char** argv) {
  std::string backend = Option(argc, argv, "backend", "VELMAR_BACKEND");
  std::string gameDir = Option(argc, argv, "game-dir", "VELMAR_GAME_DIR");
  std::string screen = Option(argc, argv, "screen", "VELMAR_SCREEN");
  std::string zoom = Option(argc, argv, "zoom", "VELMAR_ZOOM");
  std::string headlessMs = Option(argc, argv, "headless-ms", "VELMAR_HEADLESS_MS");
  std::string turn = Option(argc, argv, "turn", "VELMAR_TURN");

  gCommandLine.clear();
  for (int i = 1; i < *argc; ++i) {
    if (i > 1) gCommandLine += u' ';
    gCommandLine += Utf8ToUtf16(argv[i]);
  }
  if (!gameDir.empty() && DeviceSetGameDirectory(gameDir.c_str()) != 0) {
    fprintf(stderr, "game directory '%s' not found; using '%s'\n", gameDir.c_str(), DeviceGameDirectory());
  }
  int32_t width = 240, height = 320;
  if (!ParseScreen(screen, &width, &height)) {
    fprintf(stderr, "unknown screen '%s'; using 240x320\n", screen.c_str());
  }
  bool display = getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr ||
                 getenv("SDL_VIDEODRIVER") != nullptr;
  if (backend == "sdl" || (backend.empty() && display)) {
    SdlConfig config;
    config.screenWidth = width;
    config.screenHeight = height;
    config.zoom = atoi(zoom.c_str());
    if (!turn.empty()) config.viewTurns = atoi(turn.c_str());
    if (StartSdlBackend(config) != nullptr) return "sdl";
    fprintf(stderr, "no display for the desktop window; running headless\n");
  } else if (!backend.empty() && backend != "headless") {
    fprintf(stderr, "unknown backend '%s'; running headless\n", backend.c_str());
  }
  HeadlessProfile profile = width == 480 ? HeadlessProfile::Vga()
                            : height == 240 ? HeadlessProfile::Square()
                                            : HeadlessProfile::Portrait();
  HeadlessReset(profile);
  long limit = headlessMs.empty() ? 60000 : atol(headlessMs.c_str());
  if (limit > 0) {
    // The run is closed as the user would close it, and ended for good a little later should it not stop.
    uint32_t end = HeadlessTime() + static_cast<uint32_t>(limit);
    HeadlessScriptCall(end, [] { PostMessageW(FindWindowW(nullptr, nullptr), WM_CLOSE, 0, 0); });
    HeadlessSetTimeLimit(end + 10000);
  }
  return "headless";
}

LPCWSTR DeviceCommandLine() { return gCommandLine.c_str(); }
