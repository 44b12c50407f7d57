// The memory reserve's two failure stages, the deferred purge and its order, and the refill.
#include "velmar/system/memory_reserve.h"

#include <gtest/gtest.h>

#include <string>

#include "device/headless/headless.h"
#include "tests/velmar/system/game_hooks.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite_def.h"

namespace {

// Fails the next heap request of exactly this size, once.
uint32_t sFailSize = 0;
bool FailOnce(uint32_t size) {
  if (sFailSize != 0 && size == sFailSize) {
    sFailSize = 0;
    return true;
  }
  return false;
}

// A heap request that the system refuses once.
void* RefusedOnce(uint32_t size) {
  sFailSize = size;
  void* block = MemAlloc(size);
  EXPECT_EQ(sFailSize, 0u) << "the request never reached the heap";
  return block;
}

class MemoryReserveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    MemSetHeapFailHook(FailOnce);
    MemSetAllocFailureHook(MemoryReserve::OnAllocFailure);  // as the engine's start installs it
    MemoryReserve::sPurgePending = 0;
    MemoryReserve::Maintain();
    ASSERT_TRUE(MemoryReserve::IsHeld());
    gCachePurgeHookCalls = 0;
    gImageCache = new ImageCache;
    gSpriteDefCache = new SpriteDefCache;
    gImageCache->keep = 1;
    gSpriteDefCache->keep = 1;
  }
  void TearDown() override {
    delete gSpriteDefCache;
    delete gImageCache;
    MemSetHeapFailHook(nullptr);
    MemSetAllocFailureHook(nullptr);
    MemoryReserve::sPurgePending = 0;
    MemoryReserve::Maintain();
  }

  // A named entry kept at count 0: what a purge removes.
  template <typename T>
  static void AddKept(ResourceCache<T>* cache, T* resource, const char16_t* name, int32_t count = 0) {
    cache->resources.Add(resource);
    cache->entries.Add(new CacheEntry(MemWStrDup(name), 0, count));
  }

  // A description nobody uses, holding the one reference of a picture nobody else uses. Only a
  // purge of the descriptions before the pictures removes both.
  void AddUnusedDescriptionWithPicture() {
    Image* image = new Image;
    AddKept(gImageCache, image, u"hero.bmp", 1);
    SpriteDef* def = new SpriteDef;
    def->image = image;
    AddKept(gSpriteDefCache, def, u"hero.spr");
  }
};

TEST_F(MemoryReserveTest, FirstFailureFreesTheReserveOnlyAndTheSecondPurgesAtOnce) {
  AddUnusedDescriptionWithPicture();

  void* first = RefusedOnce(4096);
  EXPECT_FALSE(MemoryReserve::IsHeld());
  EXPECT_TRUE(MemoryReserve::IsPurgePending());
  EXPECT_EQ(gSpriteDefCache->resources.count, 1) << "the first failure leaves the caches alone";
  EXPECT_EQ(gImageCache->resources.count, 1);

  void* second = RefusedOnce(4096);
  EXPECT_EQ(gSpriteDefCache->resources.count, 0);
  EXPECT_EQ(gImageCache->resources.count, 0) << "descriptions are purged before pictures";
  EXPECT_TRUE(MemoryReserve::IsPurgePending());
  EXPECT_EQ(gCachePurgeHookCalls, 0) << "the game hears of it in Maintain";

  MemoryReserve::Maintain();
  EXPECT_TRUE(MemoryReserve::IsHeld());
  EXPECT_FALSE(MemoryReserve::IsPurgePending());
  EXPECT_EQ(gCachePurgeHookCalls, 1);
  MemFree(first);
  MemFree(second);
}

TEST_F(MemoryReserveTest, MaintainRunsTheDeferredPurgeInOrderThenTheHook) {
  AddUnusedDescriptionWithPicture();
  Image* used = new Image;
  AddKept(gImageCache, used, u"used.bmp", 1);

  MemFree(RefusedOnce(300));
  EXPECT_EQ(gImageCache->resources.count, 2);
  MemoryReserve::Maintain();
  EXPECT_EQ(gSpriteDefCache->resources.count, 0);
  ASSERT_EQ(gImageCache->resources.count, 1);
  EXPECT_EQ(gImageCache->resources.data[0], used);
  EXPECT_EQ(gCachePurgeHookCalls, 1);
  EXPECT_FALSE(MemoryReserve::IsPurgePending());
  EXPECT_TRUE(MemoryReserve::IsHeld());

  // Nothing pending: no purge, no hook.
  AddKept(gImageCache, new Image, u"later.bmp");
  MemoryReserve::Maintain();
  EXPECT_EQ(gImageCache->resources.count, 2);
  EXPECT_EQ(gCachePurgeHookCalls, 1);
}

TEST_F(MemoryReserveTest, FailureWhileACacheChangesItsListsWaitsForMaintain) {
  MemFree(RefusedOnce(4096));  // the reserve is gone: the next failure would purge at once
  ASSERT_FALSE(MemoryReserve::IsHeld());
  MemoryReserve::sPurgePending = 0;

  Image* kept = new Image;
  AddKept(gImageCache, kept, u"kept.bmp");
  // Fill the lists to their capacity: 19 entries, or 25 with 4-byte pointers, the first whose next
  // growth (capacity + capacity / 4 + 2 entries: 200 or 132 bytes) is a heap block rather than a pooled
  // chunk. The next append grows them, and that growth is refused.
  int32_t full = 19;
  while (static_cast<uint32_t>(grow_array_detail::NextCapacity(full)) * sizeof(Image*) < MemPooledLimit) {
    full = grow_array_detail::NextCapacity(full);
  }
  while (gImageCache->resources.count < full) gImageCache->Register(new Image);
  ASSERT_EQ(gImageCache->resources.capacity, full);
  Image* added = new Image;
  sFailSize = static_cast<uint32_t>(grow_array_detail::NextCapacity(full) * sizeof(Image*));
  int32_t index = gImageCache->Register(added);
  EXPECT_EQ(sFailSize, 0u);
  EXPECT_EQ(index, full);
  EXPECT_TRUE(MemoryReserve::IsPurgePending());
  // Both lists still line up, and the unused entry is still there.
  ASSERT_EQ(gImageCache->resources.count, full + 1);
  ASSERT_EQ(gImageCache->entries.count, full + 1);
  EXPECT_EQ(gImageCache->resources.data[0], kept);
  EXPECT_EQ(gImageCache->resources.data[full], added);
  EXPECT_EQ(gImageCache->entries.data[full]->refCount, 1);
  EXPECT_FALSE(MemoryReserve::ArePurgesHeld());

  MemoryReserve::Maintain();
  EXPECT_EQ(gImageCache->resources.count, full);
  EXPECT_EQ(gImageCache->Find(u"kept.bmp", 0), -1);
  EXPECT_EQ(gCachePurgeHookCalls, 1);
}

TEST_F(MemoryReserveTest, PurgeLeftPendingAcrossShutdownTouchesNoFreedCache) {
  AddUnusedDescriptionWithPicture();
  MemFree(RefusedOnce(4096));
  ASSERT_TRUE(MemoryReserve::IsPurgePending());
  // The engine shuts down before the main loop ran Maintain.
  delete gSpriteDefCache;
  delete gImageCache;
  EXPECT_EQ(gSpriteDefCache, nullptr);
  EXPECT_EQ(gImageCache, nullptr);
  // The restarted window's first timer message.
  MemoryReserve::Maintain();
  EXPECT_FALSE(MemoryReserve::IsPurgePending());
  EXPECT_EQ(gCachePurgeHookCalls, 0) << "nothing was purged";
  EXPECT_TRUE(MemoryReserve::IsHeld());
  // A failure with no caches at all only frees the reserve, then does nothing more.
  MemFree(RefusedOnce(4096));
  MemFree(RefusedOnce(4096));
  EXPECT_TRUE(MemoryReserve::IsPurgePending());
}

// Purges registered besides the fixture's two caches (which are empty here), each noting its name.
std::string sPurgeLog;
void NotePurge(void* owner) { sPurgeLog += static_cast<const char*>(owner); }

TEST_F(MemoryReserveTest, PurgesRunNewestFirstAndOnlyWhileRegistered) {
  sPurgeLog.clear();
  MemoryPurge a = {NotePurge, const_cast<char*>("a"), nullptr};
  MemoryPurge b = {NotePurge, const_cast<char*>("b"), nullptr};
  MemoryPurge c = {NotePurge, const_cast<char*>("c"), nullptr};
  MemoryReserve::AddPurge(&a);
  MemoryReserve::AddPurge(&b);
  MemoryReserve::AddPurge(&c);
  MemFree(RefusedOnce(4096));
  EXPECT_EQ(sPurgeLog, "") << "the first failure only gives back the reserve";
  MemoryReserve::Maintain();
  EXPECT_EQ(sPurgeLog, "cba");
  EXPECT_EQ(gCachePurgeHookCalls, 1);

  sPurgeLog.clear();
  MemoryReserve::RemovePurge(&b);
  MemoryReserve::RemovePurge(&b);  // no longer registered: ignored
  MemoryReserve::RemovePurge(nullptr);
  MemoryReserve::AddPurge(&a);  // registered already: still runs once, in its place
  MemFree(RefusedOnce(4096));
  MemFree(RefusedOnce(4096));  // no reserve left: the purges run at once
  EXPECT_EQ(sPurgeLog, "ca");
  MemoryReserve::RemovePurge(&c);
  MemoryReserve::RemovePurge(&a);
  MemoryReserve::Maintain();
  EXPECT_EQ(sPurgeLog, "ca");
  EXPECT_EQ(gCachePurgeHookCalls, 2) << "the two caches still purged";
}

TEST_F(MemoryReserveTest, HeldPurgesNestAndLeaveTheFailureToMaintain) {
  sPurgeLog.clear();
  MemoryPurge a = {NotePurge, const_cast<char*>("a"), nullptr};
  MemoryReserve::AddPurge(&a);
  MemFree(RefusedOnce(4096));  // the reserve is gone: a further failure purges at once unless held
  MemoryReserve::HoldPurges();
  MemoryReserve::HoldPurges();
  MemFree(RefusedOnce(4096));
  MemoryReserve::ResumePurges();
  MemFree(RefusedOnce(4096));
  EXPECT_EQ(sPurgeLog, "") << "held twice, resumed once: still held";
  MemoryReserve::ResumePurges();
  EXPECT_FALSE(MemoryReserve::ArePurgesHeld());
  EXPECT_TRUE(MemoryReserve::IsPurgePending());
  MemFree(RefusedOnce(4096));
  EXPECT_EQ(sPurgeLog, "a");
  MemoryReserve::RemovePurge(&a);
}

TEST_F(MemoryReserveTest, ReleaseFreesTheReserveAndMaintainTakesItAgain) {
  MemoryReserve::Release();
  EXPECT_FALSE(MemoryReserve::IsHeld());
  MemoryReserve::Release();
  EXPECT_FALSE(MemoryReserve::IsHeld());
  MemoryReserve::Maintain();
  EXPECT_TRUE(MemoryReserve::IsHeld());
  EXPECT_EQ(gCachePurgeHookCalls, 0);
}

}  // namespace
