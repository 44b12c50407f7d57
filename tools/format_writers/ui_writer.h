// Builds UI page files (ini text) for tests, fuzz seeds and tools: page sections with one "obj" line per
// element in the columns of its kind, and script sections of frame-keyed command lines. Strings are
// quoted; numbers and keywords are written as given.
#pragma once

#include <string>
#include <vector>

#include "tools/format_writers/ini_writer.h"

class UiWriter {
 public:
  UiWriter& Section(const std::string& name);
  // obj = columns..., written as given.
  UiWriter& Obj(const std::vector<std::string>& columns);
  // SPRITE, BUTTON, PUSHBUTTON or SLIDER (kind given as its keyword or number).
  UiWriter& Picture(const std::string& kind, const std::string& name, const std::string& file, int x, int y, int z,
                    const std::string& command = "");
  UiWriter& MultiButton(const std::string& name, const std::string& visibility, const std::string& file, int x,
                        int y, int z, const std::string& command, const std::string& group);
  UiWriter& StepButton(const std::string& name, const std::string& file, int x, int y, int z,
                       const std::string& group, const std::string& direction);
  UiWriter& Text(const std::string& name, const std::string& visibility, const std::string& font, int x, int y,
                 int z, const std::string& align, int wrap, const std::string& command, const std::string& text);
  // key = command, arguments... (the key is usually the frame number).
  UiWriter& At(const std::string& key, const std::string& command, const std::vector<std::string>& arguments);
  UiWriter& Raw(const std::string& line);

  const std::string& Text() const { return ini_.Text(); }

 private:
  IniWriter ini_;
};

// A quoted string column.
inline std::string UiQ(const std::string& text) { return IniQuoted(text); }
