/*
 * Turns the command line and the environment into a DeviceOptions and reports what it could not
 * use. ReadDeviceOptions removes each argument it recognises by shrinking argc and argv in place,
 * with Take doing this for the options that carry a value. ArgumentsNotTaken is meant to run
 * afterwards on the same argv; run earlier, it would report valid options as unknown. A rejected
 * value adds a complaint and leaves its field at the default from DeviceOptions.
 */
#include "device/core/device_options.h"

#include <cstdlib>
#include <cstring>

namespace {

// Where a value came from, for the complaint: "--zoom=abc" or "VELMAR_ZOOM=abc".
struct OptionValue {
  // Also true for an empty value, as in "--zoom=", which then fails the option's own check.
  bool present = false;
  std::string value;
  std::string source;
};

// The last `--name=value` in argv (every one removed from it), else the environment variable.
OptionValue Take(int* argc, char** argv, const char* name, const char* variable) {
  // The '=' is part of the prefix, so "--zoom 3" does not match and stays in argv for
  // ArgumentsNotTaken.
  std::string prefix = std::string("--") + name + "=";
  OptionValue found;
  // Compacts argv in place, keeping argv[0]. out never passes i, so no argument is overwritten
  // before it is read.
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      found.present = true;
      // A later match overwrites an earlier one: "--zoom=2 --zoom=3" yields 3, and both are
      // removed.
      found.value = argv[i] + prefix.size();
      found.source = argv[i];
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  // Keeps the rule that argv[argc] is null; argv therefore needs room for argc + 1 entries, as
  // main's has.
  argv[out] = nullptr;
  if (!found.present) {
    const char* env = getenv(variable);
    if (env != nullptr) {
      found.present = true;
      found.value = env;
      found.source = std::string(variable) + "=" + env;
    }
  }
  return found;
}

// A decimal whole number within [low, high]: digits only, an optional sign, nothing around them.
bool WholeNumber(const std::string& text, int64_t low, int64_t high, int32_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Rejects an empty text and a lone sign.
  if (i == text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // The bound applies to the digits before the sign, so low must not be below -(high + 1). With
    // high 64, "650" stops here at its third digit, while "65" passes and is rejected by the range
    // check below.
    if (value > high + 1) return false;  // far out of range already: stop before it could overflow
  }
  if (negative) value = -value;
  // out is written only after this check, so on failure the caller's field keeps its default, as
  // the complaints say.
  if (value < low || value > high) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// The options with a value, by name: the argument is `--name=value`.
constexpr const char* ValueOptions[] = {"backend", "game-dir", "screen", "zoom", "turn", "headless-ms"};

}  // namespace

// Appends to complaints without clearing it. A new option with a value needs a Take call here, its
// name in ValueOptions and a line in DeviceOptionsHelp.
DeviceOptions ReadDeviceOptions(int* argc, char** argv, std::vector<std::string>* complaints) {
  DeviceOptions o;
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    // Help is taken out first, wherever it stands; the other options are still read.
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      o.help = true;
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  argv[out] = nullptr;

  auto complain = [complaints](const OptionValue& v, const std::string& takes) {
    complaints->push_back(v.source + ": " + takes);
  };

  OptionValue backend = Take(argc, argv, "backend", "VELMAR_BACKEND");
  if (backend.present) {
    if (backend.value == "sdl" || backend.value == "headless") {
      o.backend = backend.value;
    } else {
      complain(backend, "takes sdl or headless; choosing by the display");
    }
  }

  OptionValue gameDir = Take(argc, argv, "game-dir", "VELMAR_GAME_DIR");
  // Set for the environment variable as well as the argument. Whether the folder exists is not
  // checked here.
  o.gameDirGiven = gameDir.present;
  if (gameDir.present) o.gameDir = gameDir.value;

  OptionValue screen = Take(argc, argv, "screen", "VELMAR_SCREEN");
  if (screen.present) {
    if (screen.value == "480x640") {
      o.screenWidth = 480;
      o.screenHeight = 640;
    } else if (screen.value == "240x240") {
      // Sets the height alone and relies on the default width of 240; "240x320" sets nothing, as
      // it is the default.
      o.screenHeight = 240;
    } else if (screen.value != "240x320") {
      complain(screen, "takes 240x320, 480x640 or 240x240; using 240x320");
    }
  }

  OptionValue zoom = Take(argc, argv, "zoom", "VELMAR_ZOOM");
  // WholeNumber writes straight into the option's field, and only when it accepts the value.
  if (zoom.present && !WholeNumber(zoom.value, 1, MaxWindowZoom, &o.zoom)) {
    complain(zoom, "takes a whole number from 1 to " + std::to_string(MaxWindowZoom) +
                       "; using the largest zoom that fits the display");
  }

  OptionValue turns = Take(argc, argv, "turn", "VELMAR_TURN");
  if (turns.present && !WholeNumber(turns.value, 0, 3, &o.turns)) {
    complain(turns, "takes a number of quarter turns from 0 to 3; using 0");
  }

  OptionValue ms = Take(argc, argv, "headless-ms", "VELMAR_HEADLESS_MS");
  if (ms.present && !WholeNumber(ms.value, 1, MaxHeadlessMs, &o.headlessMs)) {
    complain(ms, "takes a whole number of milliseconds from 1 to " + std::to_string(MaxHeadlessMs) +
                     "; using 60000");
  }
  return o;
}

std::vector<std::string> ArgumentsNotTaken(int argc, char** argv) {
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bool known = false;
    // Matches the bare name only: "--zoom 3" gives two lines, one saying that --zoom takes its
    // value after '=' and one for the unexpected argument '3'.
    for (const char* name : ValueOptions) known = known || arg == std::string("--") + name;
    if (known) {
      // A lone "-" and an empty argument fail this test and are reported as unexpected arguments.
      lines.push_back("option " + arg + " takes its value after '=', as in " + arg + "=VALUE");
    } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
      lines.push_back("unknown option " + arg);
    } else {
      lines.push_back("unexpected argument '" + arg + "' (the program takes options only)");
    }
  }
  return lines;
}

// The limits and defaults are written out as plain text, so a change to MaxWindowZoom,
// MaxHeadlessMs or a default must be repeated here.
std::string DeviceOptionsHelp(const std::string& program) {
  return "Usage: " + program + " [OPTION]...\n"
         "Runs the game in a desktop window, or on the headless device where no window can open.\n"
         "\n"
         "  --backend=sdl|headless   the desktop window, or the headless device (no window; see --headless-ms);\n"
         "                           by default the window when a display answers\n"
         "  --game-dir=PATH          the game directory, an existing folder: data.zip is read and the save\n"
         "                           files are written there (default: the executable's folder)\n"
         "  --screen=240x320|480x640|240x240\n"
         "                           the handheld's screen (default 240x320)\n"
         "  --zoom=N                 the window's zoom, 1 to 64 (default: the largest that fits the display)\n"
         "  --turn=N                 0 to 3 further quarter turns of the view, as pressing R (default 0)\n"
         "  --headless-ms=N          a headless run is closed after N ms of its clock, 1 to 1073741824\n"
         "                           (default 60000)\n"
         "  -h, --help               print this and stop\n"
         "\n"
         "Each option may be given by an environment variable instead: VELMAR_BACKEND, VELMAR_GAME_DIR,\n"
         "VELMAR_SCREEN, VELMAR_ZOOM, VELMAR_TURN, VELMAR_HEADLESS_MS (the option wins). A value an option\n"
         "does not take is named and the option's default used; any other argument stops the program.\n";
}
