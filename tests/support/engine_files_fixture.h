// The engine over files held in memory, for tests and fuzz targets: a FileSystem whose source is a
// MemoryFileSource (after an optional other source), gImageCache and gSpriteDefCache reading from it, and
// optionally a temporary game directory of its own, where a fatal report writes its error file.
// Start saves gFileSystem, gImageCache and gSpriteDefCache; Stop deletes what Start made and puts them back.
#pragma once

#include "tests/support/game_directory_fixture.h"
#include "tests/support/memory_file_source.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"

class EngineFilesFixture {
 public:
  EngineFilesFixture() = default;
  EngineFilesFixture(const EngineFilesFixture&) = delete;
  EngineFilesFixture& operator=(const EngineFilesFixture&) = delete;
  ~EngineFilesFixture() { Stop(); }

  // `gameDirectoryPrefix`, when not null, names a directory made under /tmp (a unique suffix is added) and
  // set as the game directory; call it after HeadlessReset, which forgets the game directory. `files`
  // replaces the plain MemoryFileSource (a test's own kind of it); `before` is a source searched first.
  // The file system takes over both. False when the game directory could not be made or set (the
  // engine is set up all the same, and Stop undoes it).
  bool Start(const char* gameDirectoryPrefix = nullptr, MemoryFileSource* files = nullptr,
             FileSource* before = nullptr);
  // Deletes the two caches and the file system, restores the three globals and removes the game
  // directory. Whatever the test built from the caches goes first. Does nothing when not started.
  void Stop();

  FileSystem* fileSystem = nullptr;
  MemoryFileSource* files = nullptr;  // owned by the file system
  TempGameDirectory gameDirectory;    // its path is empty when none was made

 private:
  bool started_ = false;
  FileSystem* savedFileSystem_ = nullptr;
  ImageCache* savedImageCache_ = nullptr;
  SpriteDefCache* savedSpriteDefCache_ = nullptr;
};
