// Reference counting, keys and purging of the two resource caches, over files held in memory.
#include "velmar/resource/resource_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmar/gfx/gfx_caches.h"
#include "device/headless/headless.h"
#include "tests/support/memory_file_source.h"
#include "tests/velmar/system/game_directory.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite_def.h"

namespace {

// A w x h 24-bit picture of one colour; big enough that its pixels live on the system heap.
std::vector<uint8_t> Picture(int32_t w = 16, int32_t h = 16, uint32_t color = 0x00336699) {
  BmpSpec spec;
  spec.width = w;
  spec.height = h;
  spec.bitCount = 24;
  spec.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), color);
  return WriteBmp(spec);
}

// Pooled chunks in use: a resource object, its name and its list entries all come from the pools, so a
// destroyed resource gives its chunks back. The caches hold the records of their last 64 destroyed
// resources for a while; SettleDestroyedRecords fills that hold with records of its own first, so that
// every later destruction frees one record as it keeps one.
int64_t PooledInUse() {
  MemPoolStats stats = MemGetPoolStats();
  int64_t inUse = 0;
  for (int c = 0; c < MemClassCount; ++c) inUse += static_cast<int64_t>(stats.chunkCount[c]) - stats.freeCount[c];
  return inUse;
}

void SettleDestroyedRecords() {
  for (int i = 0; i < 64; ++i) gImageCache->Release(new Image);
}

std::string Sprite(const std::string& bmp) {
  SprSpec spec;
  spec.bmp = bmp;
  return WriteSpr(spec);
}

class ResourceCacheTest : public GameDirectoryTest {
 protected:
  void SetUp() override {
    GameDirectoryTest::SetUp();
    files_ = new MemoryFileSource;
    fileSystem_ = new FileSystem(FileSystem::NoSources{});
    fileSystem_->AddSource(files_);
    gFileSystem = fileSystem_;
    gImageCache = new ImageCache;
    gImageCache->fileSystem = fileSystem_;
    gSpriteDefCache = new SpriteDefCache;
    gSpriteDefCache->fileSystem = fileSystem_;
  }
  void TearDown() override {
    // The engine's order: descriptions first (they release their pictures), then pictures.
    delete gSpriteDefCache;
    delete gImageCache;
    EXPECT_EQ(gSpriteDefCache, nullptr);
    EXPECT_EQ(gImageCache, nullptr);
    EXPECT_EQ(files_->openHandles, 0);
    delete fileSystem_;
    gFileSystem = nullptr;
    GameDirectoryTest::TearDown();
  }

  static int32_t CountOf(ImageCache* cache, const char16_t* name, uint32_t flags = 0) {
    int32_t index = cache->Find(name, flags);
    return index < 0 ? -1 : cache->entries.data[index]->refCount;
  }

  MemoryFileSource* files_ = nullptr;
  FileSystem* fileSystem_ = nullptr;
};

TEST_F(ResourceCacheTest, SharedAcquisitionCountsAndLastReleaseDestroys) {
  files_->Put("gfx/menu.bmp", Picture());
  Image* first = gImageCache->Acquire(u"gfx/menu.bmp", 0, 1);
  ASSERT_NE(first, nullptr);
  Image* second = gImageCache->Acquire(u"gfx/menu.bmp", 0, 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(CountOf(gImageCache, u"gfx/menu.bmp"), 2);
  ASSERT_EQ(gImageCache->entries.count, 1);
  ASSERT_EQ(gImageCache->resources.count, 1);
  EXPECT_EQ(gImageCache->resources.data[0], first);
  EXPECT_EQ(gImageCache->entries.data[0]->flags, 0u);
  EXPECT_EQ(std::u16string(gImageCache->entries.data[0]->name), u"gfx/menu.bmp");

  gImageCache->Release(first);
  EXPECT_EQ(CountOf(gImageCache, u"gfx/menu.bmp"), 1);
  gImageCache->Release(second);
  EXPECT_EQ(gImageCache->Find(u"gfx/menu.bmp", 0), -1);
  EXPECT_EQ(gImageCache->entries.count, 0);
  EXPECT_EQ(gImageCache->resources.count, 0);
}

TEST_F(ResourceCacheTest, KeyIsExactFirstCharacterCaselessRestAndFlags) {
  for (const char* name : {"menu.bmp", "Menu.bmp", "mENU.BMP", "MENU.BMP"}) files_->Put(name, Picture());
  struct Case {
    const char16_t* firstName;
    uint32_t firstFlags;
    const char16_t* secondName;
    uint32_t secondFlags;
    bool shared;
  };
  const Case cases[] = {
      {u"menu.bmp", 0, u"menu.bmp", 0, true},
      {u"menu.bmp", 0, u"mENU.BMP", 0, true},    // later characters ignore case
      {u"Menu.bmp", 0, u"MENU.BMP", 0, true},
      {u"Menu.bmp", 0, u"menu.bmp", 0, false},   // the first character must match exactly
      {u"menu.bmp", 0, u"MENU.BMP", 0, false},
      {u"menu.bmp", 0, u"menu.bmp", LoadColorCorrect, false},  // flags are part of the key
      {u"menu.bmp", LoadGrayscale, u"menu.bmp", LoadColorCorrect, false},
  };
  for (const Case& c : cases) {
    Image* a = gImageCache->Acquire(c.firstName, c.firstFlags, 1);
    Image* b = gImageCache->Acquire(c.secondName, c.secondFlags, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a == b, c.shared) << std::string(c.firstName, c.firstName + 8);
    EXPECT_EQ(gImageCache->entries.count, c.shared ? 1 : 2);
    EXPECT_EQ(gImageCache->Find(c.secondName, c.secondFlags), c.shared ? 0 : 1);
    gImageCache->Release(a);
    gImageCache->Release(b);
    EXPECT_EQ(gImageCache->entries.count, 0);
  }
}

TEST_F(ResourceCacheTest, KeepFlagHoldsNamedResourcesButNeverAtNames) {
  files_->Put("title.bmp", Picture());
  files_->Put("@title.bmp", Picture());
  gImageCache->keep = 1;

  Image* kept = gImageCache->Acquire(u"title.bmp", 0, 1);
  gImageCache->Release(kept);
  EXPECT_EQ(CountOf(gImageCache, u"title.bmp"), 0);
  EXPECT_EQ(gImageCache->Acquire(u"TITLE.BMP", 0, 0), nullptr) << "first character differs: a new file";
  EXPECT_EQ(gImageCache->Acquire(u"tItLe.bmp", 0, 1), kept);
  EXPECT_EQ(CountOf(gImageCache, u"title.bmp"), 1);
  gImageCache->Release(kept);

  Image* at = gImageCache->Acquire(u"@title.bmp", 0, 1);
  ASSERT_NE(at, nullptr);
  gImageCache->Release(at);
  EXPECT_EQ(gImageCache->Find(u"@title.bmp", 0), -1);

  // A registered resource has no name and goes at 0 as well.
  Image* made = new Image;
  EXPECT_EQ(gImageCache->Register(made), 1);
  EXPECT_EQ(gImageCache->entries.data[1]->name, nullptr);
  EXPECT_EQ(gImageCache->entries.data[1]->refCount, 1);
  gImageCache->AddRef(made);
  gImageCache->Release(made);
  EXPECT_EQ(gImageCache->resources.count, 2);
  gImageCache->Release(made);
  EXPECT_EQ(gImageCache->resources.count, 1);
  EXPECT_EQ(gImageCache->resources.data[0], kept);
}

TEST_F(ResourceCacheTest, MissingAndUndecodableFiles) {
  files_->Put("broken.bmp", std::string("XX not a picture"));
  EXPECT_EQ(gImageCache->Acquire(u"absent.bmp", 0, 0), nullptr);
  EXPECT_EQ(gImageCache->entries.count, 0);
  EXPECT_EQ(gImageCache->resources.count, 0);
  // A file that opens but does not decode gives null even when it had to exist.
  EXPECT_EQ(gImageCache->Acquire(u"broken.bmp", 0, 1), nullptr);
  EXPECT_EQ(gImageCache->entries.count, 0);
  EXPECT_TRUE(HeadlessMessageBoxes().empty());

  // A required file that no source has is fatal.
  UINT code = 0xFFFFFFFFu;
  try {
    gImageCache->Acquire(u"gfx\\absent.bmp", 0, 1);
  } catch (const HeadlessExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0u);
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Failed to open file:\ngfx\\absent.bmp\nexiting application.");
  EXPECT_EQ(gImageCache->entries.count, 0);
}

TEST_F(ResourceCacheTest, PurgeRemovesOnlyUnreferencedInIndexOrder) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) files_->Put(name, Picture());
  gImageCache->keep = 1;
  Image* a = gImageCache->Acquire(u"a.bmp", 0, 1);
  Image* b = gImageCache->Acquire(u"b.bmp", 0, 1);
  Image* c = gImageCache->Acquire(u"c.bmp", 0, 1);
  Image* d = gImageCache->Acquire(u"d.bmp", 0, 1);
  gImageCache->Release(a);
  gImageCache->Release(c);
  gImageCache->Release(d);
  EXPECT_EQ(gImageCache->resources.count, 4);
  gImageCache->PurgeUnused();
  ASSERT_EQ(gImageCache->resources.count, 1);
  EXPECT_EQ(gImageCache->resources.data[0], b);
  EXPECT_EQ(gImageCache->Find(u"b.bmp", 0), 0);
  EXPECT_EQ(CountOf(gImageCache, u"b.bmp"), 1);
  gImageCache->PurgeUnused();
  EXPECT_EQ(gImageCache->resources.count, 1);
  gImageCache->Release(b);
}

TEST_F(ResourceCacheTest, DescriptionHoldsItsPictureAndReleasesItWhenDestroyed) {
  files_->Put("hero/hero.spr", Sprite("hero.bmp"));
  files_->Put("hero/hero.bmp", Picture());
  SpriteDef* def = gSpriteDefCache->Acquire(u"hero/hero.spr", 7, 1);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(gSpriteDefCache->Acquire(u"hero/hero.spr", 7, 1), def);
  SpriteDef* other = gSpriteDefCache->Acquire(u"hero/hero.spr", 0, 0);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, def) << "other flags: a second description";
  ASSERT_EQ(gSpriteDefCache->resources.count, 2);
  ASSERT_EQ(gImageCache->resources.count, 1);
  EXPECT_EQ(def->image, gImageCache->resources.data[0]);
  EXPECT_EQ(gImageCache->entries.data[0]->refCount, 2) << "one reference per description";

  gSpriteDefCache->Release(other);
  gSpriteDefCache->Release(def);
  EXPECT_EQ(gImageCache->entries.data[0]->refCount, 1);
  gSpriteDefCache->Release(def);
  EXPECT_EQ(gSpriteDefCache->resources.count, 0);
  EXPECT_EQ(gImageCache->resources.count, 0);
}

TEST_F(ResourceCacheTest, ReleaseOfUnheldResourceDestroysItAndNullIsIgnored) {
  gImageCache->Release(nullptr);
  const std::vector<uint8_t> bmp = Picture();
  SettleDestroyedRecords();
  const int64_t before = PooledInUse();
  Image* loose = DecodeImage(bmp.data(), static_cast<uint32_t>(bmp.size()), 0);
  ASSERT_NE(loose, nullptr);
  EXPECT_GT(PooledInUse(), before);
  gImageCache->AddRef(loose);  // not held: nothing
  EXPECT_EQ(gImageCache->entries.count, 0);
  gImageCache->Release(loose);  // destroyed here
  EXPECT_EQ(gImageCache->entries.count, 0);
  EXPECT_EQ(PooledInUse(), before);
}

TEST_F(ResourceCacheTest, SecondReleaseOfDestroyedResourceIsIgnored) {
  files_->Put("once.bmp", Picture(64, 64));
  Image* image = gImageCache->Acquire(u"once.bmp", 0, 1);
  ASSERT_NE(image, nullptr);
  gImageCache->Release(image);
  EXPECT_EQ(gImageCache->resources.count, 0);
  // Destroying it a second time would free its pixels twice.
  EXPECT_DEBUG_DEATH(gImageCache->Release(image), "released after the cache destroyed it");

  // The same for a resource destroyed as unheld.
  Image* loose = new Image;
  gImageCache->Release(loose);
  EXPECT_DEBUG_DEATH(gImageCache->Release(loose), "released after the cache destroyed it");

  // The file loads afresh as an ordinary resource.
  Image* again = gImageCache->Acquire(u"once.bmp", 0, 1);
  ASSERT_NE(again, nullptr);
  gImageCache->Release(again);
  EXPECT_EQ(gImageCache->resources.count, 0);
}

TEST_F(ResourceCacheTest, KeptResourceReleasedTooOftenStaysPurgeable) {
  files_->Put("kept.bmp", Picture());
  gImageCache->keep = 1;
  Image* image = gImageCache->Acquire(u"kept.bmp", 0, 1);
  gImageCache->Release(image);
  EXPECT_DEBUG_DEATH(gImageCache->Release(image), "released more often than acquired");
  EXPECT_EQ(CountOf(gImageCache, u"kept.bmp"), 0);
  gImageCache->PurgeUnused();
  EXPECT_EQ(gImageCache->resources.count, 0);
}

TEST_F(ResourceCacheTest, ClearingTheListsEmptiesBothCachesAndLateReleaseIsSafe) {
  files_->Put("a.spr", Sprite("a.bmp"));
  files_->Put("a.bmp", Picture());
  files_->Put("b.bmp", Picture());
  SpriteDef* def = gSpriteDefCache->Acquire(u"a.spr", 0, 1);
  Image* image = gImageCache->Acquire(u"b.bmp", 0, 1);
  ASSERT_NE(def, nullptr);
  ASSERT_NE(image, nullptr);
  // What the game's shutdown does: entries, then descriptions (which release their pictures), then
  // the same for the pictures.
  gSpriteDefCache->entries.Clear();
  gSpriteDefCache->resources.Clear();
  ASSERT_EQ(gImageCache->resources.count, 1) << "the description's picture went with it";
  EXPECT_EQ(gImageCache->resources.data[0], image);
  gImageCache->entries.Clear();
  // A holder letting go between the two clears: the resource has no entry any more, and the clear
  // of the resources destroys it once.
  gImageCache->Release(image);
  gImageCache->AddRef(image);
  EXPECT_EQ(gImageCache->resources.count, 1);
  gImageCache->resources.Clear();
  EXPECT_EQ(gImageCache->resources.data, nullptr);
  EXPECT_EQ(gImageCache->entries.data, nullptr);
  EXPECT_DEBUG_DEATH(gImageCache->Release(image), "released after the cache destroyed it");
}

TEST_F(ResourceCacheTest, DestroyingACacheDestroysWhatItStillHolds) {
  files_->Put("held.spr", Sprite("held.bmp"));
  files_->Put("held.bmp", Picture());
  SettleDestroyedRecords();
  const int64_t before = PooledInUse();
  ASSERT_NE(gSpriteDefCache->Acquire(u"held.spr", 0, 1), nullptr);
  ASSERT_NE(gImageCache->Acquire(u"held.bmp", 0, 1), nullptr);
  EXPECT_GT(PooledInUse(), before);
  // The engine's order of destruction, then two empty caches again: back where the test started.
  delete gSpriteDefCache;
  delete gImageCache;
  gImageCache = new ImageCache;
  gImageCache->fileSystem = fileSystem_;
  gSpriteDefCache = new SpriteDefCache;
  gSpriteDefCache->fileSystem = fileSystem_;
  EXPECT_EQ(PooledInUse(), before);
}

}  // namespace
