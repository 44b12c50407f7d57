// Edits of generated ini text, for tests of damaged description files.
#pragma once

#include <string>

// The text without the section `name`: its header line and every line after it up to the next section
// header (or the end). Text without that section comes back unchanged.
inline std::string IniWithoutSection(const std::string& text, const std::string& name) {
  const std::string header = "[" + name + "]";
  std::string out;
  bool skipping = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    if (!line.empty() && line[0] == '[') skipping = line.compare(0, header.size(), header) == 0;
    if (!skipping) out += line;
  }
  return out;
}

// The text with the lines of `key` ("key = ...") losing their first value (made "") or, with remove,
// going whole. Text without that key comes back unchanged.
inline std::string IniWithKeyBlanked(const std::string& text, const std::string& key, bool remove) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    if (line.rfind(key + " = ", 0) == 0) {
      if (remove) continue;
      size_t first = key.size() + 3;
      size_t stop = line[first] == '"' ? line.find('"', first + 1) + 1 : line.find_first_of(",\r\n", first);
      line = line.substr(0, first) + "\"\"" + line.substr(stop);
    }
    out += line;
  }
  return out;
}
