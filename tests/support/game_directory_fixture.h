// A temporary game directory of a test's own: made under /tmp, set as the device's game directory (where
// save files, loose files and the error file of a fatal report go), and removed with all it holds.
#pragma once

#include <string>

class TempGameDirectory {
 public:
  TempGameDirectory() = default;
  TempGameDirectory(const TempGameDirectory&) = delete;
  TempGameDirectory& operator=(const TempGameDirectory&) = delete;
  ~TempGameDirectory() { Remove(); }

  // "/tmp/<prefix>_" and a unique suffix. Call it after HeadlessReset, which forgets the game directory.
  // False when the directory could not be made or set.
  bool Make(const char* prefix);
  // Removes the directory and all in it; does nothing when none was made.
  void Remove();
  // For set-ups that last the whole program (fuzz targets): removed at exit instead.
  void RemoveAtExit();

  // Contents of a real file below the directory, or `missing` when it cannot be read.
  std::string Read(const std::string& relative, const std::string& missing = "<none>") const;
  void Write(const std::string& relative, const std::string& data) const;

  std::string path;  // empty when none was made
};
