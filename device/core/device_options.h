// The device's options on the program's command line, read with bounds.
//
// Each option is `--name=value` in the argument list (taken out of it; the last one counts) or, when absent,
// its environment variable. A value that the option does not take is named on stderr with what it takes, and
// the option's default is used. `--help` or `-h` asks for the options table; any other argument is not taken
// (ArgumentsNotTaken names it, and the program stops).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DeviceOptions {
  std::string backend;    // "sdl", "headless", or "" to choose by the display
  std::string gameDir;    // the folder named, when gameDirGiven
  bool gameDirGiven = false;  // false for the executable's folder; an empty name given names no folder
  int32_t screenWidth = 240;  // the device's portrait screen
  int32_t screenHeight = 320;
  int32_t zoom = 0;            // the desktop window's zoom; 0 for the largest that fits the display
  int32_t turns = 0;           // further quarter turns of the desktop view, as pressing R that many times
  int32_t headlessMs = 60000;  // a headless run is closed after this many ms of its clock
  bool help = false;           // --help or -h: print the options table and stop
};

constexpr int32_t MaxWindowZoom = 64;
// About twelve days: the run's end, and the time limit 10 s after it, stay within the half of the 32-bit clock
// that its wrap-safe comparisons order.
constexpr int32_t MaxHeadlessMs = 1 << 30;

// Reads the options out of argv (argv[0] and the other arguments stay, in order; *argc is updated). Each
// complaint about a bad value is one line (no line end) appended to `complaints`.
DeviceOptions ReadDeviceOptions(int* argc, char** argv, std::vector<std::string>* complaints);

// One line for each argument left in argv after ReadDeviceOptions (none when every one was an option): what
// it is and, for one of the options written without its "=value", how to write it.
std::vector<std::string> ArgumentsNotTaken(int argc, char** argv);

// The options table that --help prints, for the program named `program`.
std::string DeviceOptionsHelp(const std::string& program);
