/*
 * Formats ini text; the section, comment, key and block methods all go through Raw, which appends
 * to one buffer and returns the writer so calls can be chained.
 */
#include "tools/format_writers/ini_writer.h"

#include <cstdio>

std::string IniQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string IniHex(uint32_t value) {
  char buffer[16];
  // The longest result, 0xffffffff, takes 11 bytes with its terminator, so it fits the buffer.
  std::snprintf(buffer, sizeof(buffer), "0x%x", value);
  return buffer;
}

IniWriter& IniWriter::Section(const std::string& name) { return Raw("[" + name + "]"); }

IniWriter& IniWriter::Comment(const std::string& text) { return Raw(";" + text); }

IniWriter& IniWriter::Line(const std::string& key, const std::vector<std::string>& values) {
  std::string line = key + " = ";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ", ";
    line += values[i];
  }
  return Raw(line);
}

IniWriter& IniWriter::Block(const std::string& key, const std::vector<std::string>& parts, const std::string& after) {
  Raw(key + " = {");
  // Parts get quotes but no escaping, unlike IniQuoted, so a quote or backslash inside one is
  // written unchanged.
  for (const std::string& part : parts) Raw("\"" + part + "\"");
  return Raw("}" + after);
}

IniWriter& IniWriter::Raw(const std::string& line) {
  text_ += line;
  text_ += "\r\n";
  return *this;
}
