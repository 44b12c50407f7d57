/*
 * Swaps the engine's three globals for a fresh file system and two caches that read through it,
 * then puts the earlier ones back. The started_ flag pairs the two halves, so a Stop without a
 * Start leaves the globals alone.
 */
#include "tests/support/engine_files_fixture.h"

#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"

bool EngineFilesFixture::Start(const char* gameDirectoryPrefix, MemoryFileSource* source, FileSource* before) {
  // Without this, a second Start would save the fixture's own objects as the ones to restore.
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
  return gameDirectoryPrefix == nullptr || gameDirectory.Make(gameDirectoryPrefix);
}

void EngineFilesFixture::Stop() {
  if (!started_) return;
  started_ = false;
  // Destroying a sprite description releases its picture, so the descriptions go first.
  delete gSpriteDefCache;
  delete gImageCache;
  delete fileSystem;
  // The sources belong to the file system, so files is only cleared.
  fileSystem = nullptr;
  files = nullptr;
  gFileSystem = savedFileSystem_;
  gImageCache = savedImageCache_;
  gSpriteDefCache = savedSpriteDefCache_;
  gameDirectory.Remove();
}
