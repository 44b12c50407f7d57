// The text of the fatal report a piece of code ends in, for tests of the program's fatal reports.
#pragma once

#include <string>
#include <vector>

#include "device/headless/headless.h"

// Runs f, which must end in a fatal report; returns the text of its message box ("<no box>" when the
// program ended without one, "<returned>" when f came back).
template <typename F>
std::u16string FatalText(F f) {
  try {
    f();
  } catch (const HeadlessExit&) {
    std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
    return boxes.empty() ? u"<no box>" : boxes.back().text;
  }
  return u"<returned>";
}
