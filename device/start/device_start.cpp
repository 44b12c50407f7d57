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

std::u16string gCommandLine;

bool HasDisplay() {
  return getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr ||
         getenv("SDL_VIDEODRIVER") != nullptr;
}

// Why no window opened: no display named at all, or what SDL said.
std::string NoWindowReason(bool display) {
  if (!display) return "there is no display (DISPLAY is not set)";
  return SdlStartError();
}

// The program's name for its messages: argv[0] without its folder.
std::string ProgramName(const char* argv0) {
  std::string name = argv0 != nullptr ? argv0 : "";
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? std::string("quimbel") : name;
}

// "60 s" or "1500 ms".
std::string Duration(int32_t ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

const char* DeviceStart(int* argc, char** argv) {
  std::vector<std::string> complaints;
  DeviceOptions options = ReadDeviceOptions(argc, argv, &complaints);
  const std::string program = ProgramName(argv[0]);
  if (options.help) {
    fputs(DeviceOptionsHelp(program).c_str(), stdout);
    std::exit(0);
  }
  for (const std::string& line : complaints) fprintf(stderr, "%s\n", line.c_str());
  const std::vector<std::string> notTaken = ArgumentsNotTaken(*argc, argv);
  if (!notTaken.empty()) {
    for (const std::string& line : notTaken) fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
    fprintf(stderr, "Try '%s --help' for the options.\n", program.c_str());
    std::exit(2);
  }

  gCommandLine.clear();
  for (int i = 1; i < *argc; ++i) {
    if (i > 1) gCommandLine += u' ';
    gCommandLine += Utf8ToUtf16(argv[i]);
  }
  // A game directory that is not there stops the start: the save files would otherwise go somewhere the
  // player did not ask for. An empty name (as "--game-dir=$DIR" with DIR unset gives) is no folder either.
  if (options.gameDirGiven && (options.gameDir.empty() || DeviceSetGameDirectory(options.gameDir.c_str()) != 0)) {
    fprintf(stderr,
            "%s: the game directory %s does not exist (or is not a folder). Create it, or name an existing "
            "folder with --game-dir=PATH.\n",
            program.c_str(), options.gameDir.empty() ? "'' (an empty name)" : options.gameDir.c_str());
    std::exit(2);
  }
  // What is wrong with the folder is said here, once: the game's own lines about saves then add nothing.
  bool writable = true;
  for (const std::string& line : CheckGameDirectory(DeviceGameDirectory(), &writable)) {
    fprintf(stderr, "%s\n", line.c_str());
  }
  DeviceSetGameDirectoryWritable(writable);

  const bool display = HasDisplay();
  if (options.backend == "sdl" || (options.backend.empty() && display)) {
    SdlConfig config;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.zoom = options.zoom;
    config.handTurns = options.turns;
    if (StartSdlBackend(config) != nullptr) return "sdl";
  }
  if (options.backend == "sdl") {
    // The window was asked for by name: a run without one is not what the player wants.
    fprintf(stderr, "The desktop window cannot open: %s. The game stops (--backend=sdl asks for the window).\n",
            NoWindowReason(display).c_str());
    std::exit(2);
  }
  if (options.backend != "headless") {
    fprintf(stderr,
            "The desktop window cannot open: %s. The game runs without a window instead and closes after %s "
            "of its clock (--headless-ms=N). To see it, run it on a display: set DISPLAY (e.g. DISPLAY=:0), or "
            "start it under xvfb-run.\n",
            NoWindowReason(display).c_str(), Duration(options.headlessMs).c_str());
  }
  HeadlessProfile profile = options.screenWidth == 480   ? HeadlessProfile::Vga()
                            : options.screenHeight == 240 ? HeadlessProfile::Square()
                                                          : HeadlessProfile::Portrait();
  HeadlessReset(profile);
  HeadlessRunFromCommandLine();
  // The run is closed as the user would close it, and ended for good a little later should it not stop.
  uint32_t end = HeadlessTime() + static_cast<uint32_t>(options.headlessMs);
  HeadlessScriptCall(end, [] { PostMessageW(FindWindowW(nullptr, nullptr), WM_CLOSE, 0, 0); });
  HeadlessSetTimeLimit(end + 10000);
  return "headless";
}

void DeviceFollowPictureOrientation(int32_t (*orientation)()) { SdlFollowPictureOrientation(orientation); }

LPCWSTR DeviceCommandLine() { return gCommandLine.c_str(); }
