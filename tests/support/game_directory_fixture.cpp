/*
 * Gives the device a directory of its own on the real disk and deletes it afterwards. A non-empty
 * path marks a directory that this object must still remove. RemoveAtExit passes that duty to a
 * list shared by the whole process and clears path, so the destructor then leaves the directory
 * alone.
 */
#include "tests/support/game_directory_fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/files.h"

namespace {

std::vector<std::string>& DirectoriesToRemoveAtExit() {
  // Allocated and kept for good, so the list still exists when the exit handler walks it.
  static std::vector<std::string>* directories = new std::vector<std::string>();
  return *directories;
}

void RemoveDirectoriesAtExit() {
  for (const std::string& directory : DirectoriesToRemoveAtExit()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
}

}  // namespace

bool TempGameDirectory::Make(const char* prefix) {
  Remove();
  std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;
  // Stored before the device call, so a directory that could not be set is still removed.
  path = pattern;
  return DeviceSetGameDirectory(path.c_str()) == 0;
}

void TempGameDirectory::Remove() {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  path.clear();
}

void TempGameDirectory::RemoveAtExit() {
  if (path.empty()) return;
  // The initializer runs once, so later calls add to the list without registering the handler
  // again.
  static bool registered = (std::atexit(RemoveDirectoriesAtExit), true);
  (void)registered;
  DirectoriesToRemoveAtExit().push_back(path);
  path.clear();
}

std::string TempGameDirectory::Read(const std::string& relative, const std::string& missing) const {
  std::ifstream in(path + "/" + relative, std::ios::binary);
  if (!in) return missing;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void TempGameDirectory::Write(const std::string& relative, const std::string& data) const {
  std::ofstream(path + "/" + relative, std::ios::binary) << data;
}
