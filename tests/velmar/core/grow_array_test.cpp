/*
 * Checks how a growable array grows, closes gaps and treats the elements it owns, and how its
 * keyed variant orders and removes items. Ownership is observed from outside: counting destructors
 * show which pointers were destroyed, and the pool statistics show a freed block. The counters are
 * static and shared, so a test that reads them zeroes them first. Ordering is checked on small
 * hand-made cases and then against a stable sort.
 */
#include "velmar/core/grow_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(GrowArray, GrowthSequence) {
  GrowArray<int32_t> a;
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.capacity, 0);
  // Capacities follow c + c / 4 + 2, computed here independently.
  std::vector<int32_t> grownAt;
  std::vector<int32_t> capacities;
  int32_t expected = 0;
  for (int32_t i = 0; i < 100; ++i) {
    int32_t before = a.capacity;
    EXPECT_EQ(a.Add(i * 3), i);
    if (a.capacity != before) {
      // Records the count that forced the growth: capacities 2, 4 and 7 are outgrown by elements
      // 3, 5 and 8.
      grownAt.push_back(i + 1);
      capacities.push_back(a.capacity);
      expected = expected + expected / 4 + 2;
      EXPECT_EQ(a.capacity, expected);
    }
    EXPECT_GE(a.capacity, a.count);
  }
  EXPECT_EQ(std::vector<int32_t>(grownAt.begin(), grownAt.begin() + 4), (std::vector<int32_t>{1, 3, 5, 8}));
  EXPECT_EQ(std::vector<int32_t>(capacities.begin(), capacities.begin() + 9),
            (std::vector<int32_t>{2, 4, 7, 10, 14, 19, 25, 33, 43}));
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(a[i], i * 3);  // appends never reorder
}

TEST(GrowArray, AddingAnElementOfTheSameArrayWhileItGrows) {
  GrowArray<int32_t> a;
  a.Add(41);
  a.Add(42);  // capacity 2: the next append moves the storage
  // The argument lies in the storage this append replaces, so its value has to survive the move.
  a.Add(a[1]);
  EXPECT_EQ(a.capacity, 4);
  EXPECT_EQ(a[2], 42);
}

TEST(GrowArray, RemoveAtClosesTheGap) {
  GrowArray<int32_t> a;
  a.Add(10);
  a.Add(11);
  a.Add(12);
  // The result is the count left after the removal, not the index.
  EXPECT_EQ(a.RemoveAt(0), 2);
  ASSERT_EQ(a.count, 2);
  EXPECT_EQ(a[0], 11);
  EXPECT_EQ(a[1], 12);
  EXPECT_EQ(a.RemoveAt(1), 1);
  EXPECT_EQ(a[0], 11);
  EXPECT_EQ(a.capacity, 4);  // storage never shrinks on removal
}

struct Counted : MemObject {
  static int destroyed;
  int id;
  explicit Counted(int i) : id(i) {}
  virtual ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

// Destroying one of these raises both counters, since the base destructor runs after the derived
// one.
struct CountedDerived : Counted {
  static int derivedDestroyed;
  explicit CountedDerived(int i) : Counted(i) {}
  ~CountedDerived() override { ++derivedDestroyed; }
};
int CountedDerived::derivedDestroyed = 0;

TEST(GrowArray, OwningArrayDestroysOnRemoveAndClear) {
  Counted::destroyed = 0;
  CountedDerived::derivedDestroyed = 0;
  GrowArray<Counted*, OwnsObjects> a;
  a.Add(new Counted(0));
  a.Add(nullptr);  // skipped
  a.Add(new CountedDerived(2));
  a.Add(new Counted(3));
  a.RemoveAt(0);
  EXPECT_EQ(Counted::destroyed, 1);
  // The null was stored and keeps its slot: after the removal the array holds null, 2, 3. Only its
  // destruction is skipped.
  EXPECT_EQ(a[1]->id, 2);
  a.Clear();
  EXPECT_EQ(Counted::destroyed, 3);
  EXPECT_EQ(CountedDerived::derivedDestroyed, 1);  // through the virtual destructor
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
}

TEST(GrowArray, NonOwningArrayDestroysNothing) {
  Counted::destroyed = 0;
  // These live on the stack, so an array that deleted them would corrupt memory as well as fail
  // the count.
  Counted x(1), y(2);
  {
    GrowArray<Counted*> a;
    a.Add(&x);
    a.Add(&y);
    a.RemoveAt(0);
    a.Clear();
    a.Add(&x);
  }  // the array's own end frees only its storage
  EXPECT_EQ(Counted::destroyed, 0);
}

TEST(GrowArray, OwningBlocksAreFreed) {
  GrowArray<char*, OwnsBlocks> a;
  char* s = MemStrDup("a string of forty bytes and a terminator");  // class 2, unlike the storage
  int32_t sizeClass = MemPoolClassOf(s);
  a.Add(s);
  // Sampled after the append, so only what Clear gives back can change it. The string takes 41
  // bytes with its terminator, which falls in the 33 to 48 byte class.
  uint32_t freeBefore = MemGetPoolStats().freeCount[sizeClass];
  a.Clear();
  EXPECT_EQ(MemGetPoolStats().freeCount[sizeClass], freeBefore + 1);
}

TEST(GrowArray, ClearKeepStorageKeepsCapacity) {
  Counted::destroyed = 0;
  GrowArray<Counted*, OwnsObjects> a;
  for (int i = 0; i < 5; ++i) a.Add(new Counted(i));
  Counted** storage = a.data;
  a.ClearKeepStorage();
  EXPECT_EQ(Counted::destroyed, 5);
  EXPECT_EQ(a.count, 0);
  // The fifth append grew the capacity from 4 to 7.
  EXPECT_EQ(a.capacity, 7);
  EXPECT_EQ(a.data, storage);
}

TEST(SortedGrowArray, EqualKeysKeepInsertionOrder) {
  int items[4];
  SortedGrowArray<int*> a;
  EXPECT_EQ(a.Insert(&items[0], 5), 0);
  EXPECT_EQ(a.Insert(&items[1], 3), 1);
  EXPECT_EQ(a.Insert(&items[2], 5), 2);
  EXPECT_EQ(a.Insert(&items[3], 1), 3);  // the count after the insert minus one, not the position
  ASSERT_EQ(a.count, 4);
  EXPECT_EQ(a.ItemAt(0), &items[3]);
  EXPECT_EQ(a.ItemAt(1), &items[1]);
  EXPECT_EQ(a.ItemAt(2), &items[0]);
  EXPECT_EQ(a.ItemAt(3), &items[2]);
}

TEST(SortedGrowArray, KeysCompareUnsigned) {
  int items[4];
  SortedGrowArray<int*> a;
  a.Insert(&items[0], 0xFFFFFFFFu);  // a z of -1
  a.Insert(&items[1], 0x7FFFFFFFu);
  a.Insert(&items[2], 0);
  a.Insert(&items[3], 0x80000000u);
  // A signed comparison would put 0x80000000 and 0xFFFFFFFF ahead of 0.
  EXPECT_EQ(a.ItemAt(0), &items[2]);
  EXPECT_EQ(a.ItemAt(1), &items[1]);
  EXPECT_EQ(a.ItemAt(2), &items[3]);
  EXPECT_EQ(a.ItemAt(3), &items[0]);
}

// Many inserts with few distinct keys, against a stable sort of the same sequence.
TEST(SortedGrowArray, MatchesAStableSortOfTheInserts) {
  std::mt19937 random(1234);
  for (int round = 0; round < 20; ++round) {
    // Sized once up front, so the addresses handed to the array stay valid for the whole round.
    std::vector<int> items(200);
    std::vector<std::pair<uint32_t, int>> reference;
    SortedGrowArray<int*> a;
    for (int i = 0; i < 200; ++i) {
      // Seven values, with or without the top bit, give at most 14 keys for 200 items, so ties are
      // certain.
      uint32_t key = random() % 7;
      if (random() % 5 == 0) key |= 0x80000000u;
      a.Insert(&items[i], key);
      reference.push_back({key, i});
    }
    std::stable_sort(reference.begin(), reference.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    ASSERT_EQ(a.count, 200);
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(a.KeyAt(i), reference[i].first);
      ASSERT_EQ(a.ItemAt(i), &items[reference[i].second]) << "round " << round << " index " << i;
    }
  }
}

TEST(SortedGrowArray, RemoveTakesTheFirstMatchAndNeverDestroys) {
  Counted::destroyed = 0;
  Counted* x = new Counted(1);
  Counted* y = new Counted(2);
  {
    SortedGrowArray<Counted*, OwnsObjects> a;
    EXPECT_EQ(a.Remove(x), 0);  // empty
    a.Insert(x, 4);
    a.Insert(y, 2);
    a.Insert(x, 9);
    EXPECT_EQ(a.Remove(y), 1);
    EXPECT_EQ(a.Remove(nullptr), 0);
    EXPECT_EQ(a.count, 2);
    // x is listed under keys 4 and 9; one call drops only the entry with the lower key.
    EXPECT_EQ(a.Remove(x), 1);
    ASSERT_EQ(a.count, 1);
    EXPECT_EQ(a.KeyAt(0), 9u);
    EXPECT_EQ(Counted::destroyed, 0);
    // Takes out the last entry before the owning array ends, which would otherwise destroy x ahead
    // of the delete below.
    a.Remove(x);
  }
  EXPECT_EQ(Counted::destroyed, 0);
  delete x;
  {
    // RemoveAt and Clear of an owning sorted array destroy the items.
    SortedGrowArray<Counted*, OwnsObjects> a;
    a.Insert(y, 1);
    a.Insert(new Counted(3), 0);
    // Key 0 sorts first, so index 1 is y; with x deleted above, that makes two destroyed.
    a.RemoveAt(1);
    EXPECT_EQ(Counted::destroyed, 2);
  }
  // The third is the item still held when the array went out of scope.
  EXPECT_EQ(Counted::destroyed, 3);
}

}  // namespace
