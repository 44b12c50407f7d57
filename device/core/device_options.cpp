/*
 * Turns command line arguments and environment variables into a filled DeviceOptions.
 * ReadDeviceOptions handles one option after another: Take pulls its text out of argv or the
 * environment, and the text is then compared with the accepted words or parsed by WholeNumber. A
 * rejected text adds a complaint and leaves the field at its default, so the result can be used
 * whatever the input was. Nothing is printed here; the caller gets the complaints.
 */
#include "device/core/device_options.h"

#include <cstdlib>
#include <cstring>

namespace {

// Where a value came from, for the complaint: "--zoom=abc" or "VELMAR_ZOOM=abc".
struct OptionValue {
  bool present = false;
  std::string value;
  std::string source;
};

// The last `--name=value` in argv (every one removed from it), else the environment variable.
OptionValue Take(int* argc, char** argv, const char* name, const char* variable) {
  // The prefix ends in '=', so "--zoom" alone or "--zoomed=2" does not match "--zoom=" and stays
  // in argv for the program.
  std::string prefix = std::string("--") + name + "=";
  OptionValue found;
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      found.present = true;
      found.value = argv[i] + prefix.size();
      found.source = argv[i];
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  // Kept arguments were moved down over the removed ones, so the list needs its closing null again
  // at the new end.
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
  // Only the first character may be a sign; a lone "-" or an empty text ends at the next test,
  // having no digits.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > high + 1) return false;  // far out of range already: stop before it could overflow
  }
  if (negative) value = -value;
  if (value < low || value > high) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

DeviceOptions ReadDeviceOptions(int* argc, char** argv, std::vector<std::string>* complaints) {
  DeviceOptions o;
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
  if (gameDir.present) o.gameDir = gameDir.value;

  OptionValue screen = Take(argc, argv, "screen", "VELMAR_SCREEN");
  if (screen.present) {
    if (screen.value == "480x640") {
      o.screenWidth = 480;
      o.screenHeight = 640;
    } else if (screen.value == "240x240") {
      // The width is already 240 by default, so only the height changes.
      o.screenHeight = 240;
    } else if (screen.value != "240x320") {
      complain(screen, "takes 240x320, 480x640 or 240x240; using 240x320");
    }
  }

  OptionValue zoom = Take(argc, argv, "zoom", "VELMAR_ZOOM");
  // WholeNumber writes its result only on success, so a bad zoom such as "65" leaves o.zoom at 0,
  // the value that the complaint describes.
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
