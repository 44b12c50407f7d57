#include "velmar/core/mem_alloc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/device_facts.h"
#include "device/headless/headless.h"
#include "tests/support/emulated_run.h"
#include "velmar/system/memory_reserve.h"

namespace {

// Fails the next `gFailuresLeft` system heap calls, and counts the calls it saw.
int gFailuresLeft = 0;
int gHeapCalls = 0;
bool FailSome(uint32_t) {
  ++gHeapCalls;
  if (gFailuresLeft > 0) {
    --gFailuresLeft;
    return true;
  }
  return false;
}
bool FailAll(uint32_t) { return true; }

// Refuses heap calls through `hook`, with the memory reserve as the allocator's failure hook, as the
// engine's start installs it.
struct HeapHookGuard {
  explicit HeapHookGuard(MemHeapFailHook hook, int failures = 0) {
    gFailuresLeft = failures;
    gHeapCalls = 0;
    MemSetHeapFailHook(hook);
    MemSetAllocFailureHook(MemoryReserve::OnAllocFailure);
  }
  ~HeapHookGuard() {
    MemSetHeapFailHook(nullptr);
    MemSetAllocFailureHook(nullptr);
  }
};

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(MemAlloc, SizeClassesAndAlignment) {
  struct Case {
    uint32_t size;
    int32_t sizeClass;  // -1: a heap block
  } cases[] = {{0, 0}, {1, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {48, 2}, {64, 3}, {65, 4},
               {96, 5}, {100, 6}, {112, 6}, {113, 7}, {127, 7}, {128, -1}, {129, -1}, {5000, -1}};
  for (const Case& c : cases) {
    void* p = MemAlloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemPoolClassOf(p), c.sizeClass) << "size " << c.size;
    EXPECT_TRUE(Aligned16(p)) << "size " << c.size;
    std::memset(p, 0xAB, c.size);  // the whole requested payload is usable
    MemFree(p);
  }
}

TEST(MemAlloc, ChunksOfOneClassDoNotOverlap) {
  std::vector<uint8_t*> chunks;
  for (int i = 0; i < 300; ++i) {
    uint8_t* p = static_cast<uint8_t*>(MemAlloc(48));
    std::memset(p, i & 0xFF, 48);
    chunks.push_back(p);
  }
  for (int i = 0; i < 300; ++i) {
    for (int b = 0; b < 48; ++b) ASSERT_EQ(chunks[i][b], i & 0xFF) << "chunk " << i;
  }
  for (uint8_t* p : chunks) MemFree(p);
}

TEST(MemAlloc, ReleasedChunkIsReusedLastInFirstOut) {
  void* a = MemAlloc(40);
  void* b = MemAlloc(35);
  MemFree(a);
  MemFree(b);
  EXPECT_EQ(MemAlloc(33), b);
  EXPECT_EQ(MemAlloc(48), a);
  MemFree(a);
  MemFree(b);
}

TEST(MemAlloc, SecondReleaseOfAChunkIsIgnored) {
  void* p = MemAlloc(20);
  uint32_t freeBefore = MemGetPoolStats().freeCount[1];
  MemFree(p);
  MemFree(p);
  EXPECT_EQ(MemGetPoolStats().freeCount[1], freeBefore + 1);
  void* x = MemAlloc(20);
  void* y = MemAlloc(20);
  EXPECT_NE(x, y);
  EXPECT_EQ(x, p);
  MemFree(x);
  MemFree(y);
}

TEST(MemAlloc, AnExhaustedClassGainsOneBlock) {
  MemFree(MemAlloc(60));  // make sure the pools exist
  MemPoolStats before = MemGetPoolStats();
  std::vector<void*> held;
  for (uint32_t i = 0; i <= before.freeCount[3]; ++i) held.push_back(MemAlloc(64));
  MemPoolStats after = MemGetPoolStats();
  EXPECT_EQ(after.blockCount, before.blockCount + 1);
  for (int c = 0; c < MemClassCount; ++c) {
    EXPECT_EQ(after.chunkCount[c], before.chunkCount[c] + (c == 3 ? 256u : 0u)) << "class " << c;
  }
  EXPECT_EQ(after.freeCount[3], 255u);
  for (void* p : held) MemFree(p);
  EXPECT_EQ(MemGetPoolStats().freeCount[3], after.chunkCount[3]);
}

TEST(MemAlloc, PointersOutsideThePoolsGoToTheHeap) {
  void* big = MemAlloc(1000);
  EXPECT_EQ(MemPoolClassOf(big), -1);
  EXPECT_TRUE(Aligned16(big));
  MemFree(big);
  MemFree(nullptr);
  EXPECT_EQ(MemPoolClassOf(nullptr), -1);
}

TEST(MemAlloc, PointerInsideABlockButNotAChunkIsLeftAlone) {
  uint8_t* p = static_cast<uint8_t*>(MemAlloc(64));
  uint32_t freeBefore = MemGetPoolStats().freeCount[3];
  MemFree(p + 8);  // must not reach the system heap, nor free the chunk
  EXPECT_EQ(MemGetPoolStats().freeCount[3], freeBefore);
  void* q = MemRealloc(p + 8, 16);  // a fresh block; p stays in use
  EXPECT_NE(q, static_cast<void*>(p));
  EXPECT_EQ(MemGetPoolStats().freeCount[3], freeBefore);
  MemFree(q);
  MemFree(p);
}

TEST(MemAlloc, HugeRequestIsAHeapRequestNotAPoolIndex) {
  // 2^31 bytes and more, negative as signed values, must not pick a pool. Both heap attempts are
  // refused here, so the program ends through the heap-request site.
  MemFree(MemAlloc(1));
  HeadlessReset();
  MemoryReserve::Release();
  {
    HeapHookGuard guard(FailAll);
    EXPECT_THROW(MemAlloc(0x80000000u), HeadlessExit);
  }
  EXPECT_EQ(HeadlessDebugOutput(), u"Allocing -2147483648 bytes\nOut of memory #5\n");
  MemoryReserve::Maintain();
}

TEST(MemRealloc, PooledChunksAreAlwaysMoved) {
  uint8_t* p = static_cast<uint8_t*>(MemAlloc(40));
  for (int i = 0; i < 48; ++i) p[i] = static_cast<uint8_t>(i + 1);
  uint8_t* smaller = static_cast<uint8_t*>(MemRealloc(p, 20));
  EXPECT_NE(smaller, p);
  EXPECT_EQ(MemPoolClassOf(smaller), 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(smaller[i], i + 1);

  uint8_t* q = static_cast<uint8_t*>(MemAlloc(40));
  for (int i = 0; i < 48; ++i) q[i] = static_cast<uint8_t>(100 + i);
  uint8_t* bigger = static_cast<uint8_t*>(MemRealloc(q, 200));
  EXPECT_EQ(MemPoolClassOf(bigger), -1);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(bigger[i], 100 + i);
  uint8_t* grown = static_cast<uint8_t*>(MemRealloc(bigger, 5000));  // heap blocks keep their contents
  for (int i = 0; i < 48; ++i) EXPECT_EQ(grown[i], 100 + i);
  MemFree(smaller);
  MemFree(grown);
}

TEST(MemRealloc, NullAndZero) {
  void* p = MemRealloc(nullptr, 10);
  EXPECT_EQ(MemPoolClassOf(p), 0);
  EXPECT_EQ(MemRealloc(p, 0), nullptr);
  EXPECT_EQ(MemAlloc(10), p);  // it was freed: the same chunk comes back
  MemFree(p);
}

TEST(MemStrDup, CopiesWithTerminator) {
  EXPECT_EQ(MemStrDup(nullptr), nullptr);
  EXPECT_EQ(MemWStrDup(nullptr), nullptr);
  char* empty = MemStrDup("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  char* text = MemStrDup("menu_ui.ini");
  EXPECT_STREQ(text, "menu_ui.ini");
  char16_t* wide = MemWStrDup(u"fonts/big.fnt");
  EXPECT_EQ(std::u16string(wide), u"fonts/big.fnt");
  EXPECT_EQ(MemPoolClassOf(wide), 1);  // 13 characters and the terminator: 28 bytes
  MemFree(empty);
  MemFree(text);
  MemFree(wide);
}

struct Pooled : MemObject {
  int value = 7;
  virtual ~Pooled() {}
};
struct PooledDerived : Pooled {
  char more[40] = {};
};

TEST(MemObject, NewAndDeleteUseThePools) {
  Pooled* p = new PooledDerived();
  int32_t sizeClass = MemPoolClassOf(p);
  ASSERT_GE(sizeClass, 0);
  EXPECT_TRUE(Aligned16(p));
  uint32_t freeBefore = MemGetPoolStats().freeCount[sizeClass];
  delete p;  // through the base: the whole object goes back
  EXPECT_EQ(MemGetPoolStats().freeCount[sizeClass], freeBefore + 1);
}

TEST(MemAllocFailure, ReserveIsGivenBackAndTheRequestRetried) {
  MemoryReserve::Maintain();
  ASSERT_TRUE(MemoryReserve::IsHeld());
  {
    HeapHookGuard guard(FailSome, 1);
    void* p = MemAlloc(4096);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(gHeapCalls, 2);  // the refused request and its one retry
    MemFree(p);
  }
  EXPECT_FALSE(MemoryReserve::IsHeld());
  EXPECT_TRUE(MemoryReserve::IsPurgePending());
  MemoryReserve::Maintain();
  EXPECT_TRUE(MemoryReserve::IsHeld());
}

TEST(MemAllocFailure, HeapReallocRetriesOnce) {
  MemoryReserve::Maintain();
  void* p = MemAlloc(300);
  std::memset(p, 0x5A, 300);
  {
    HeapHookGuard guard(FailSome, 1);
    p = MemRealloc(p, 3000);
    EXPECT_EQ(gHeapCalls, 2);
  }
  EXPECT_EQ(static_cast<uint8_t*>(p)[299], 0x5A);
  MemFree(p);
  MemoryReserve::Maintain();
}

// The failure hook runs once per refused request, between the refusal and the one retry, and only then.
// Without a hook the request is retried as it is: the allocator itself knows nothing of the reserve.
int gHookCalls = 0;
int gHeapCallsAtHook = 0;
void CountingFailureHook() {
  ++gHookCalls;
  gHeapCallsAtHook = gHeapCalls;
}

TEST(MemAllocFailure, FailureHookRunsBetweenTheRefusalAndTheRetry) {
  MemoryReserve::Maintain();
  ASSERT_TRUE(MemoryReserve::IsHeld());
  struct Case {
    bool realloc;
    int failures;
  } cases[] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.realloc ? "realloc" : "alloc") << ", " << c.failures << " refusal");
    void* p = c.realloc ? MemAlloc(300) : nullptr;
    gHookCalls = 0;
    gHeapCallsAtHook = 0;
    {
      HeapHookGuard guard(FailSome, c.failures);
      MemSetAllocFailureHook(CountingFailureHook);
      p = c.realloc ? MemRealloc(p, 3000) : MemAlloc(4096);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(gHeapCalls, 1 + c.failures);
    }
    EXPECT_EQ(gHookCalls, c.failures);
    if (c.failures > 0) {
      EXPECT_EQ(gHeapCallsAtHook, 1) << "the hook runs after the refusal, before the retry";
    }
    MemFree(p);
  }
  // No hook: the retry alone, and the reserve stays where it is.
  {
    HeapHookGuard guard(FailSome, 1);
    MemSetAllocFailureHook(nullptr);
    void* p = MemAlloc(4096);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(gHeapCalls, 2);
    MemFree(p);
  }
  EXPECT_TRUE(MemoryReserve::IsHeld());
  EXPECT_FALSE(MemoryReserve::IsPurgePending());
}

// Runs the allocation that fails at `site` with every heap call refused.
void FailAt(int site) {
  if (site == 5) {
    HeapHookGuard guard(FailAll);
    MemAlloc(200);
  } else if (site == 7) {
    void* p = MemAlloc(200);
    bool exited = false;
    {
      HeapHookGuard guard(FailAll);
      try {
        MemRealloc(p, 400);
      } catch (const HeadlessExit&) {
        exited = true;
      }
    }
    MemFree(p);  // a refused realloc leaves the block as it was
    if (exited) throw HeadlessExit{0};
  } else if (site == 1) {
    // Exhaust class 2 so that the next request needs a new block.
    MemFree(MemAlloc(40));
    uint32_t freeCount = MemGetPoolStats().freeCount[2];
    std::vector<void*> held;
    for (uint32_t i = 0; i < freeCount; ++i) held.push_back(MemAlloc(40));
    bool exited = false;
    {
      HeapHookGuard guard(FailAll);
      try {
        MemAlloc(40);
      } catch (const HeadlessExit&) {
        exited = true;
      }
    }
    for (void* p : held) MemFree(p);
    if (exited) throw HeadlessExit{0};
  }
}

// A second refusal ends the program: the numbered debugger texts, then the box, then exit code 0.
TEST(MemAllocFailure, SecondRefusalEndsTheProgramWithTheSiteNumber) {
  struct Case {
    int site;
    const char* debugText;
  } cases[] = {
      {5, "Allocing 200 bytes\nOut of memory #5\n"},
      {7, "Out of memory #7"},
      {1, "Out of memory #1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    MemFree(MemAlloc(1));  // the first set-up's own report is not part of this
    MemoryReserve::Release();
    HeadlessReset();
    EXPECT_THROW(FailAt(c.site), HeadlessExit);
    EXPECT_EQ(HeadlessDebugOutput(), Widen(c.debugText));
    std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, Widen("Not enough memory at " + std::to_string(c.site)));
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].flags, 0u);
    EXPECT_EQ(HeadlessExitCodes(), std::vector<UINT>{0});
  }
  MemoryReserve::Maintain();
}

// The same end in a process of its own: the exit really ends it, with code 0, after the box.
TEST(MemAllocDeathTest, RefusedHeapRequestEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, DeathTestStyle());
  EXPECT_EXIT(
      {
        HeadlessReset();
        HeadlessSetExitHandler([](UINT code) {
          std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
          std::string text = boxes.size() == 1 ? std::string(boxes[0].text.begin(), boxes[0].text.end()) : "";
          std::fprintf(stderr, "[%s]\n", text.c_str());
          std::_Exit(static_cast<int>(code));
        });
        MemSetHeapFailHook(FailAll);
        MemAlloc(4000);
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(0), "\\[Not enough memory at 5\\]");
}

// Sizes of the system heap calls the allocator made while the recorder was in place (none refused).
std::vector<uint32_t> gHeapSizes;
bool RecordSize(uint32_t size) {
  gHeapSizes.push_back(size);
  return false;
}

// Takes class 0 chunks until the next request needs a new block: as many 16-byte requests as class 0 has
// free chunks, and no more. False when they left class 0 with free chunks (a request taken elsewhere).
[[nodiscard]] bool ExhaustClassZero(std::vector<void*>* held) {
  for (uint32_t n = MemGetPoolStats().freeCount[0]; n > 0; --n) held->push_back(MemAlloc(16));
  return MemGetPoolStats().freeCount[0] == 0;
}

// Every new block of class 0 costs its 8192-byte block and a free list 256 entries longer; the block table
// (initially 128 entries) grows by 128 entries, bases first, when a new block would leave it with one free
// entry or none: at 127 blocks, 255 blocks, ...
TEST(MemAlloc, BlockTableGrowsBy128EntriesBeforeItFills) {
  MemFree(MemAlloc(1));
  std::vector<void*> held;
  const int32_t start = MemGetPoolStats().blockCount;
  // Grow past the next table growth and on to at least 147 blocks.
  int32_t growthAt = 127;
  while (growthAt < start) growthAt += 128;
  const int32_t last = growthAt + 20 > 147 ? growthAt + 20 : 147;
  int32_t tableGrowths = 0;
  for (int32_t blocks = start; blocks < last; ++blocks) {
    ASSERT_TRUE(ExhaustClassZero(&held)) << "16-byte requests left class 0 with free chunks";
    const uint32_t chunks = MemGetPoolStats().chunkCount[0];
    gHeapSizes.clear();
    {
      HeapHookGuard guard(RecordSize);
      held.push_back(MemAlloc(16));
    }
    std::vector<uint32_t> want = {256 * (16 + 16), static_cast<uint32_t>(sizeof(void*)) * (chunks + 256)};
    if ((blocks + 1) % 128 == 0) {
      const uint32_t entries = static_cast<uint32_t>(blocks + 1) + 128;  // 256, 384, ...
      want.push_back(static_cast<uint32_t>(sizeof(void*)) * entries);
      want.push_back(static_cast<uint32_t>(sizeof(uint32_t)) * entries);
      ++tableGrowths;
    }
    ASSERT_EQ(gHeapSizes, want) << "growing from " << blocks << " blocks";
    ASSERT_EQ(MemGetPoolStats().blockCount, blocks + 1);
  }
  EXPECT_EQ(tableGrowths, 1);
  // Chunks of every block, those listed past the first 128 entries too, are found and given back.
  for (void* p : held) ASSERT_EQ(MemPoolClassOf(p), 0);
  for (void* p : held) MemFree(p);
  MemPoolStats after = MemGetPoolStats();
  EXPECT_EQ(after.freeCount[0], after.chunkCount[0]);
}

// Growing a pool refused twice: the free list (site 2), the block-base array (3) or the block-size array (4).
// Each in a fresh process, where the pools and the table sizes are known.
TEST(MemAllocDeathTest, RefusedPoolGrowthEndsWithItsSiteNumber) {
  GTEST_FLAG_SET(death_test_style, DeathTestStyle());
  struct Case {
    int site;
    int32_t blocksFirst;  // class 0 grown until the pools hold this many blocks
    uint32_t refusedSize;
    int passed;  // requests of that size let through first
  } cases[] = {
      {2, 8, static_cast<uint32_t>(sizeof(void*)) * 512, 0},    // class 0's free list from 256 to 512 entries
      {3, 127, static_cast<uint32_t>(sizeof(void*)) * 256, 0},  // block bases from 128 to 256 entries
      // The block sizes; with 4-byte pointers the bases' array, grown just before, has the same size.
      {4, 127, static_cast<uint32_t>(sizeof(uint32_t)) * 256, sizeof(void*) == sizeof(uint32_t) ? 1 : 0},
  };
  static uint32_t refused = 0;
  static int passes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    refused = c.refusedSize;
    passes = c.passed;
    EXPECT_EXIT(
        {
          HeadlessReset();
          MemFree(MemAlloc(1));
          std::vector<void*> held;
          while (MemGetPoolStats().blockCount < c.blocksFirst) {
            if (!ExhaustClassZero(&held)) std::_Exit(5);  // 16-byte requests left class 0 with free chunks
            held.push_back(MemAlloc(16));
          }
          if (!ExhaustClassZero(&held)) std::_Exit(5);
          HeadlessReset();  // only this failure's texts
          HeadlessSetExitHandler([](UINT code) {
            std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
            std::string text = boxes.size() == 1 ? std::string(boxes[0].text.begin(), boxes[0].text.end()) : "";
            std::u16string debug = HeadlessDebugOutput();
            std::fprintf(stderr, "[%s][%s]\n", text.c_str(), std::string(debug.begin(), debug.end()).c_str());
            std::_Exit(static_cast<int>(code));
          });
          MemSetHeapFailHook([](uint32_t size) {
            if (size != refused) return false;
            if (passes > 0) {
              --passes;
              return false;
            }
            return true;
          });
          MemAlloc(16);
          std::_Exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0),
        "\\[Not enough memory at " + std::to_string(c.site) + "\\]\\[Out of memory #" + std::to_string(c.site) +
            "\n\\]");
  }
}

// The first set-up is checked in a fresh process, where no pooled request has been made yet.
TEST(MemAllocDeathTest, FirstPooledRequestCreatesAllEightPools) {
  GTEST_FLAG_SET(death_test_style, DeathTestStyle());
  EXPECT_EXIT(
      {
        HeadlessReset();
        bool fresh = MemGetPoolStats().blockCount == 0;
        void* a = MemAlloc(5);
        void* b = MemAlloc(120);
        MemPoolStats s = MemGetPoolStats();
        bool pools = s.blockCount == 8;
        for (int c = 0; c < MemClassCount; ++c) pools = pools && s.chunkCount[c] == 256;
        MEMORYSTATUS status = {};
        GlobalMemoryStatus(&status);
        bool reportedOnce =
            HeadlessDebugOutput() == Widen("Free memory: " + std::to_string(static_cast<int>(status.dwAvailPhys)) + "\n");
        MemFree(a);
        MemFree(b);
        std::_Exit(fresh && pools && reportedOnce ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
