/*
 * Builds a UI page by passing each call straight on to one IniWriter, so sections and lines must
 * be requested in file order. The element methods only arrange their arguments into the column
 * order of their kind and go through Obj. Each call returns the writer itself, which lets a page
 * be written as one chain.
 */
#include "tools/format_writers/ui_writer.h"

UiWriter& UiWriter::Section(const std::string& name) {
  ini_.Section(name);
  return *this;
}

// Columns are not quoted here, so callers wrap strings in UiQ themselves.
UiWriter& UiWriter::Obj(const std::vector<std::string>& columns) {
  ini_.Line("obj", columns);
  return *this;
}

UiWriter& UiWriter::Picture(const std::string& kind, const std::string& name, const std::string& file, int x, int y,
                            int z, const std::string& command) {
  // kind goes in unquoted because it is a keyword or number; an empty command still takes its
  // column as an empty string.
  return Obj({kind, UiQ(name), UiQ(file), std::to_string(x), std::to_string(y), std::to_string(z), UiQ(command)});
}

UiWriter& UiWriter::MultiButton(const std::string& name, const std::string& visibility, const std::string& file,
                                int x, int y, int z, const std::string& command, const std::string& group) {
  // visibility sits between the name and the file and stays unquoted, unlike the strings around
  // it.
  return Obj({"MULTIBUTTON", UiQ(name), visibility, UiQ(file), std::to_string(x), std::to_string(y),
              std::to_string(z), UiQ(command), UiQ(group)});
}

UiWriter& UiWriter::StepButton(const std::string& name, const std::string& file, int x, int y, int z,
                               const std::string& group, const std::string& direction) {
  return Obj({"STEPBUTTON", UiQ(name), UiQ(file), std::to_string(x), std::to_string(y), std::to_string(z),
              UiQ(group), direction});
}

UiWriter& UiWriter::Text(const std::string& name, const std::string& visibility, const std::string& font, int x,
                         int y, int z, const std::string& align, int wrap, const std::string& command,
                         const std::string& text) {
  return Obj({"TEXT", UiQ(name), visibility, UiQ(font), std::to_string(x), std::to_string(y), std::to_string(z),
              align, std::to_string(wrap), UiQ(command), UiQ(text)});
}

UiWriter& UiWriter::At(const std::string& key, const std::string& command,
                       const std::vector<std::string>& arguments) {
  // The command is simply the first value of the line; it and the arguments are written as given,
  // so string arguments must arrive already quoted.
  std::vector<std::string> values{command};
  values.insert(values.end(), arguments.begin(), arguments.end());
  ini_.Line(key, values);
  return *this;
}

UiWriter& UiWriter::Raw(const std::string& line) {
  ini_.Raw(line);
  return *this;
}
