// The asset archive as the game sees it: the archive is built in memory once per test program, opened
// with the engine's ZipReader behind a file system of its own, with the two resource caches, so that
// every file can be read with the engine's own readers.
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "device/headless/headless.h"
#include "tools/assets/asset_set.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/files/file_system.h"
#include "velmar/files/zip_reader.h"
#include "velmar/files/zip_source.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite_def.h"
#include "velmar/ini/ini_reader.h"

// The asset archive as make_assets writes it, built once per test program.
inline const std::vector<uint8_t>& GeneratedArchive() {
  static const std::vector<uint8_t> archive = [] {
    AssetSet assets;
    BuildGameAssets(assets);
    return assets.ToZip();
  }();
  return archive;
}

class AssetArchiveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    saved_ = {gFileSystem, gImageCache, gSpriteDefCache};
    const std::vector<uint8_t>& archive = GeneratedArchive();
    reader_ = ZipReader::OpenMemory(archive.data(), static_cast<uint32_t>(archive.size()));
    ASSERT_NE(reader_, nullptr) << "the archive does not open";
    fs_ = new FileSystem(FileSystem::NoSources{});
    DataArchive* source = new DataArchive();
    source->Attach(reader_);
    fs_->AddSource(source);
    gFileSystem = fs_;
    gImageCache = new ImageCache();
    gImageCache->fileSystem = fs_;
    gSpriteDefCache = new SpriteDefCache();
    gSpriteDefCache->fileSystem = fs_;
  }
  void TearDown() override {
    delete gSpriteDefCache;
    delete gImageCache;
    delete fs_;
    gFileSystem = std::get<0>(saved_);
    gImageCache = std::get<1>(saved_);
    gSpriteDefCache = std::get<2>(saved_);
  }

  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  // Every entry name of the archive, as the reader indexed it.
  std::vector<std::string> EntryNames() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < reader_->EntryCount(); ++i) names.push_back(reader_->EntryName(i));
    return names;
  }

  // The whole file through the file system, or nothing.
  bool ReadFile(const std::string& name, std::vector<uint8_t>* out = nullptr) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    std::u16string wide = Wide(name);
    if (gFileSystem->ReadWholeFile(wide.c_str(), &data, &size) != FileResultOk) return false;
    if (out) out->assign(data, data + size);
    MemFree(data);
    return true;
  }

  // A sprite description through the cache (released by the caller with ReleaseDef), or null when the
  // file is not in the archive.
  SpriteDef* AcquireDef(const std::string& name) {
    std::u16string wide = Wide(name);
    return gSpriteDefCache->Acquire(wide.c_str(), 0, 0);
  }
  void ReleaseDef(SpriteDef* def) { gSpriteDefCache->Release(def); }

  // Frames of a description: image height / Stripes, or 1 without Stripes.
  static int32_t FrameCount(const SpriteDef* def) {
    if (!def || !def->image) return 0;
    return def->Stripes > 0 ? def->image->height / def->Stripes : 1;
  }
  static int32_t FrameHeight(const SpriteDef* def) { return def->Stripes > 0 ? def->Stripes : def->image->height; }
  static bool HasAnimation(const SpriteDef* def, const std::string& name) {
    for (const SpriteAnimation& a : def->animations)
      if (strcasecmp(a.name, name.c_str()) == 0) return true;
    return false;
  }

  ZipReader* reader_ = nullptr;
  FileSystem* fs_ = nullptr;
  std::tuple<FileSystem*, ImageCache*, SpriteDefCache*> saved_;
};
