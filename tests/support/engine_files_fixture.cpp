#include "tests/support/engine_files_fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "device/files.h"
#include "velmar/files/file_system.h"
#include "velmar/resource/resource_cache.h"

namespace {

std::vector<std::string>& DirectoriesToRemoveAtExit() {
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

bool EngineFilesFixture::Start(const char* gameDirectoryPrefix, MemoryFileSource* source, FileSource* before) {
  Stop();
  started_ = true;
  savedFileSystem_ = gFileSystem;
  savedImageCache_ = gImageCache;
  savedSpriteDefCache_ = gSpriteDefCache;
  fileSystem = new FileSystem(FileSystem::NoSources{});
  if (before != nullptr) fileSystem->AddSource(before);
  files = source != nullptr ? source : new MemoryFileSource();
  fileSystem->AddSource(files);
  gFileSystem = fileSystem;
  gImageCache = new ImageCache();
  gImageCache->fileSystem = fileSystem;
  gSpriteDefCache = new SpriteDefCache();
  gSpriteDefCache->fileSystem = fileSystem;
  if (gameDirectoryPrefix != nullptr) {
    std::string pattern = std::string("/tmp/") + gameDirectoryPrefix + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    gameDirectory = pattern;
    if (DeviceSetGameDirectory(gameDirectory.c_str()) != 0) return false;
  }
  return true;
}

void EngineFilesFixture::Stop() {
  if (!started_) return;
  started_ = false;
  // Destroying a sprite description releases its picture, so the descriptions go first.
  delete gSpriteDefCache;
  delete gImageCache;
  delete fileSystem;
  fileSystem = nullptr;
  files = nullptr;
  gFileSystem = savedFileSystem_;
  gImageCache = savedImageCache_;
  gSpriteDefCache = savedSpriteDefCache_;
  if (!gameDirectory.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(gameDirectory, ignored);
    gameDirectory.clear();
  }
}

void EngineFilesFixture::RemoveGameDirectoryAtExit() {
  if (gameDirectory.empty()) return;
  static bool registered = (std::atexit(RemoveDirectoriesAtExit), true);
  (void)registered;
  DirectoriesToRemoveAtExit().push_back(gameDirectory);
  gameDirectory.clear();  // no longer removed by Stop
}
