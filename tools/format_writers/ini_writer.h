// Builds ini text for tests, fuzz seeds and tools: sections, key lines of comma-separated values,
// brace blocks and comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A double-quoted string value with backslash, double quote and newline escaped.
std::string IniQuoted(const std::string& text);
// 0x-prefixed lowercase hexadecimal.
std::string IniHex(uint32_t value);

class IniWriter {
 public:
  IniWriter& Section(const std::string& name);
  IniWriter& Comment(const std::string& text);
  // key = v0, v1, ... with every value token written as given.
  IniWriter& Line(const std::string& key, const std::vector<std::string>& values);
  // key = { then one quoted line per part, then "}" followed by `after` (for example ", 7").
  IniWriter& Block(const std::string& key, const std::vector<std::string>& parts, const std::string& after = "");
  // Any text, followed by a line end.
  IniWriter& Raw(const std::string& line);

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};
