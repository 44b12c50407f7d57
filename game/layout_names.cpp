/*
 * Stops the program with a report naming layout file and key when a layout leaves out a file name
 * it must give.
 */
#include "game/layout_names.h"

#include <cstdio>

#include "velmar/core/strings.h"
#include "velmar/system/fatal_error.h"

const char16_t* RequireLayoutName(const char* layoutFile, const char* key, const char16_t* name) {
  if (name == nullptr || name[0] == 0) {
    // "<layout file>: <key>": the report tells which file is bad, and where in it.
    char narrow[160];
    std::snprintf(narrow, sizeof narrow, "%s: %s", layoutFile != nullptr ? layoutFile : "",
                  key != nullptr ? key : "");
    char16_t report[160];
    NarrowToWideBounded(report, 160, narrow);
    FatalFileError(report);
  }
  return name;
}

const char* RequireLayoutName(const char* layoutFile, const char* key, const char* name) {
  // The empty wide name sends the call into the fatal branch above, so the report is built in one
  // place.
  if (name == nullptr || name[0] == 0) RequireLayoutName(layoutFile, key, u"");
  return name;
}
