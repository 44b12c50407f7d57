// Pooled allocator: eight size classes of 256-chunk blocks, a free stack per class, the system heap
// for the rest, and the reserve-then-retry failure path.
#include "velmar/core/mem_alloc.h"

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "velmar/core/mem_fatal.h"

namespace {

constexpr uint32_t TagInUse = 0x48425300;
constexpr uint32_t TagFree = 0x48425200;
constexpr uint32_t TagStateMask = 0xFFFFFF00;
constexpr uint32_t ChunksPerBlock = 256;
// Each chunk starts with a 16-byte header whose last four bytes are the tag, so that the payload
// right after it keeps the 16-byte alignment of the block.
constexpr uint32_t ChunkHeader = 16;
constexpr uint32_t InitialTableCapacity = 128;
constexpr uint32_t TableGrowth = 128;

enum FailureSite : int32_t {
  SiteBlock = 1,
  SiteFreeList = 2,
  SiteBlockBases = 3,
  SiteBlockSizes = 4,
  SiteHeapAlloc = 5,
  SiteHeapRealloc = 7,
};

struct SizeClass {
  uint32_t freeCount;
  uint32_t capacity;  // chunks owned, also the free list's capacity
  uint8_t** freeList;
};

SizeClass gClasses[MemClassCount];
uint8_t** gBlockBases = nullptr;
uint32_t* gBlockSizes = nullptr;
uint32_t gBlockCount = 0;
uint32_t gTableCapacity = 0;
MemHeapFailHook gFailHook = nullptr;
MemAllocFailureHook gAllocFailureHook = nullptr;

constexpr uint32_t PayloadSize(int32_t sizeClass) { return 16u * static_cast<uint32_t>(sizeClass + 1); }
constexpr uint32_t ChunkStride(int32_t sizeClass) { return ChunkHeader + PayloadSize(sizeClass); }
constexpr uint32_t BlockSize(int32_t sizeClass) { return ChunksPerBlock * ChunkStride(sizeClass); }

uint32_t& TagOf(void* payload) { return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(payload) - 4); }

// malloc aligns to alignof(max_align_t): 16 bytes on x86 and 64-bit ARM, only 8 on 32-bit ARM. There heap
// blocks come from posix_memalign, and a resize moves the block itself, since realloc keeps only malloc's
// alignment.
constexpr bool MallocAligns = alignof(std::max_align_t) >= MemAlignment;

void* HeapAllocOnce(size_t size) {
  if (gFailHook != nullptr && gFailHook(static_cast<uint32_t>(size))) return nullptr;
  if constexpr (MallocAligns) {
    return std::malloc(size);
  } else {
    void* block = nullptr;
    return posix_memalign(&block, MemAlignment, size) == 0 ? block : nullptr;
  }
}

void* HeapReallocOnce(void* pointer, size_t size) {
  if (gFailHook != nullptr && gFailHook(static_cast<uint32_t>(size))) return nullptr;
  if constexpr (MallocAligns) {
    return std::realloc(pointer, size);
  } else {
    void* moved = nullptr;
    if (posix_memalign(&moved, MemAlignment, size) != 0) return nullptr;  // the old block stays as it was
    size_t held = malloc_usable_size(pointer);
    std::memcpy(moved, pointer, held < size ? held : size);
    std::free(pointer);
    return moved;
  }
}

[[noreturn]] void OutOfMemory(int32_t site, uint32_t requested) {
  char text[64];
  if (site == SiteHeapAlloc) {
    std::snprintf(text, sizeof text, "Allocing %d bytes\n", static_cast<int>(requested));
    MemDebugText(text);
  }
  if (site == SiteHeapRealloc) {
    MemDebugText("Out of memory #7");
  } else {
    std::snprintf(text, sizeof text, "Out of memory #%d\n", static_cast<int>(site));
    MemDebugText(text);
  }
  MemFatalNotEnoughMemory(site);
}

// Gives the failure hook its chance to free memory before the retry.
void OnHeapRefused() {
  if (gAllocFailureHook != nullptr) gAllocFailureHook();
}

// A system allocation with the failure path: the failure hook (the reserve), one retry, then the
// numbered fatal message.
void* HeapAlloc(size_t size, int32_t site) {
  void* p = HeapAllocOnce(size);
  if (p == nullptr) {
    OnHeapRefused();
    p = HeapAllocOnce(size);
    if (p == nullptr) OutOfMemory(site, static_cast<uint32_t>(size));
  }
  return p;
}

void* HeapRealloc(void* pointer, size_t size, int32_t site) {
  void* p = HeapReallocOnce(pointer, size);
  if (p == nullptr) {
    OnHeapRefused();
    p = HeapReallocOnce(pointer, size);
    if (p == nullptr) OutOfMemory(site, static_cast<uint32_t>(size));
  }
  return p;
}

// Tags every chunk of a new block free and pushes them on the class's free list in block order, so
// that the next request takes the block's last chunk.
void PushBlockChunks(int32_t sizeClass, uint8_t* block) {
  SizeClass& sc = gClasses[sizeClass];
  uint32_t stride = ChunkStride(sizeClass);
  for (uint32_t j = 0; j < ChunksPerBlock; ++j) {
    uint8_t* payload = block + j * stride + ChunkHeader;
    TagOf(payload) = TagFree + static_cast<uint32_t>(sizeClass);
    sc.freeList[sc.freeCount + j] = payload;
  }
}

void PoolInit() {
  char text[64];
  std::snprintf(text, sizeof text, "Free memory: %d\n", static_cast<int>(MemAvailablePhysical()));
  MemDebugText(text);
  gTableCapacity = InitialTableCapacity;
  gBlockBases = static_cast<uint8_t**>(HeapAlloc(sizeof(uint8_t*) * gTableCapacity, SiteBlockBases));
  gBlockSizes = static_cast<uint32_t*>(HeapAlloc(sizeof(uint32_t) * gTableCapacity, SiteBlockSizes));
  for (int32_t c = 0; c < MemClassCount; ++c) {
    uint8_t* block = static_cast<uint8_t*>(HeapAlloc(BlockSize(c), SiteBlock));
    gBlockBases[c] = block;
    gBlockSizes[c] = BlockSize(c);
    SizeClass& sc = gClasses[c];
    sc.freeList = static_cast<uint8_t**>(HeapAlloc(sizeof(uint8_t*) * ChunksPerBlock, SiteFreeList));
    sc.freeCount = 0;
    PushBlockChunks(c, block);
    sc.freeCount = ChunksPerBlock;
    sc.capacity = ChunksPerBlock;
  }
  gBlockCount = MemClassCount;
}

void PoolGrow(int32_t sizeClass) {
  if (gBlockCount == 0) {
    PoolInit();
    return;
  }
  SizeClass& sc = gClasses[sizeClass];
  uint8_t* block = static_cast<uint8_t*>(HeapAlloc(BlockSize(sizeClass), SiteBlock));
  sc.freeList = static_cast<uint8_t**>(
      HeapRealloc(sc.freeList, sizeof(uint8_t*) * (sc.capacity + ChunksPerBlock), SiteFreeList));
  PushBlockChunks(sizeClass, block);
  if (gBlockCount >= gTableCapacity - 1) {
    uint32_t capacity = gTableCapacity + TableGrowth;
    gBlockBases = static_cast<uint8_t**>(HeapRealloc(gBlockBases, sizeof(uint8_t*) * capacity, SiteBlockBases));
    gBlockSizes = static_cast<uint32_t*>(HeapRealloc(gBlockSizes, sizeof(uint32_t) * capacity, SiteBlockSizes));
    gTableCapacity = capacity;
  }
  gBlockBases[gBlockCount] = block;
  gBlockSizes[gBlockCount] = BlockSize(sizeClass);
  ++gBlockCount;
  sc.capacity += ChunksPerBlock;
  sc.freeCount += ChunksPerBlock;
}

enum class PoolPlace { Heap, Chunk, Inside };

// Where a pointer lies: outside every block (the heap), at a chunk payload (class in *sizeClass), or
// somewhere else inside a block (never handed out; must not reach the system heap).
PoolPlace Locate(const void* pointer, int32_t* sizeClass) {
  const uint8_t* p = static_cast<const uint8_t*>(pointer);
  for (uint32_t b = 0; b < gBlockCount; ++b) {
    const uint8_t* base = gBlockBases[b];
    uint32_t size = gBlockSizes[b];
    if (p >= base && p < base + size) {
      uint32_t stride = size / ChunksPerBlock;
      uint32_t offset = static_cast<uint32_t>(p - base);
      if (offset % stride != ChunkHeader) return PoolPlace::Inside;
      *sizeClass = static_cast<int32_t>(stride / 16 - 2);
      return PoolPlace::Chunk;
    }
  }
  return PoolPlace::Heap;
}

}  // namespace

void* MemAlloc(uint32_t size) {
  // Compared unsigned: a request of 2^31 bytes or more is a heap request, never a pool index.
  if (size < MemPooledLimit) {
    int32_t sizeClass = size == 0 ? 0 : static_cast<int32_t>((size - 1) / 16);
    SizeClass& sc = gClasses[sizeClass];
    if (sc.freeCount == 0) PoolGrow(sizeClass);
    uint8_t* payload = sc.freeList[--sc.freeCount];
    TagOf(payload) = TagInUse + static_cast<uint32_t>(sizeClass);
    return payload;
  }
  return HeapAlloc(size, SiteHeapAlloc);
}

void MemFree(void* pointer) {
  if (pointer == nullptr) return;
  int32_t sizeClass = 0;
  switch (Locate(pointer, &sizeClass)) {
    case PoolPlace::Heap:
      std::free(pointer);
      return;
    case PoolPlace::Inside:
      return;
    case PoolPlace::Chunk:
      break;
  }
  uint32_t& tag = TagOf(pointer);
  if ((tag & TagStateMask) != TagInUse) return;  // already free: a second release is ignored
  tag = TagFree + static_cast<uint32_t>(sizeClass);
  SizeClass& sc = gClasses[sizeClass];
  sc.freeList[sc.freeCount++] = static_cast<uint8_t*>(pointer);
}

void* MemRealloc(void* pointer, uint32_t size) {
  if (pointer == nullptr) return MemAlloc(size);
  if (size == 0) {
    MemFree(pointer);
    return nullptr;
  }
  int32_t sizeClass = 0;
  switch (Locate(pointer, &sizeClass)) {
    case PoolPlace::Heap:
      return HeapRealloc(pointer, size, SiteHeapRealloc);
    case PoolPlace::Inside:
      return MemAlloc(size);  // not a live chunk: nothing to keep
    case PoolPlace::Chunk:
      break;
  }
  if ((TagOf(pointer) & TagStateMask) != TagInUse) return MemAlloc(size);  // released chunk: nothing to keep
  void* moved = MemAlloc(size);
  uint32_t keep = PayloadSize(sizeClass);
  std::memcpy(moved, pointer, size < keep ? size : keep);
  MemFree(pointer);
  return moved;
}

char* MemStrDup(const char* text) {
  if (text == nullptr) return nullptr;
  size_t bytes = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MemAlloc(static_cast<uint32_t>(bytes)));
  std::memcpy(copy, text, bytes);
  return copy;
}

char16_t* MemWStrDup(const char16_t* text) {
  if (text == nullptr) return nullptr;
  size_t length = 0;
  while (text[length] != 0) ++length;
  size_t bytes = (length + 1) * sizeof(char16_t);
  char16_t* copy = static_cast<char16_t*>(MemAlloc(static_cast<uint32_t>(bytes)));
  std::memcpy(copy, text, bytes);
  return copy;
}

MemPoolStats MemGetPoolStats() {
  MemPoolStats stats = {};
  stats.blockCount = static_cast<int32_t>(gBlockCount);
  for (int32_t c = 0; c < MemClassCount; ++c) {
    stats.freeCount[c] = gClasses[c].freeCount;
    stats.chunkCount[c] = gClasses[c].capacity;
  }
  return stats;
}

int32_t MemPoolClassOf(const void* pointer) {
  int32_t sizeClass = -1;
  if (pointer == nullptr || Locate(pointer, &sizeClass) != PoolPlace::Chunk) return -1;
  return sizeClass;
}

void MemSetHeapFailHook(MemHeapFailHook hook) { gFailHook = hook; }

void MemSetAllocFailureHook(MemAllocFailureHook hook) { gAllocFailureHook = hook; }
