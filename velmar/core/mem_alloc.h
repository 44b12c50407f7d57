// The engine's one allocator. Requests under 128 bytes come from eight pools of fixed-size chunks
// (16, 32, ... 128 bytes of payload); larger ones go to the system heap. A pooled chunk carries a tag
// word in front of its payload, so a release can tell pooled memory from heap memory and ignores a
// second release of the same chunk. When the system heap refuses a request, the failure hook (the
// memory reserve, installed by the engine's start) gives memory back and the request is tried once
// more; a second refusal ends the program with "Not enough memory at <site>". Callers therefore never
// see a null result (except from MemRealloc with size 0, which frees).
//
// Every payload is aligned to 16 bytes. Window thread only: no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

void* MemAlloc(uint32_t size);
// Null is ignored; a second release of the same pooled chunk is ignored.
void MemFree(void* pointer);
// Null acts as MemAlloc(size); size 0 acts as MemFree(pointer) and returns null. A pooled chunk is
// always moved, even when the new size would fit.
void* MemRealloc(void* pointer, uint32_t size);
// MemAlloc copies including the terminating zero; null gives null.
char* MemStrDup(const char* text);
char16_t* MemWStrDup(const char16_t* text);

// Payload alignment of every block MemAlloc hands out.
constexpr uint32_t MemAlignment = 16;
// Requests below this size are pooled.
constexpr uint32_t MemPooledLimit = 128;
constexpr int32_t MemClassCount = 8;

// Engine classes derive from MemObject so that `new` and `delete` of them go through the pools.
// Deleting through a base with a virtual destructor releases the whole object, as usual.
struct MemObject {
  static void* operator new(size_t size) { return MemAlloc(static_cast<uint32_t>(size)); }
  static void* operator new[](size_t size) { return MemAlloc(static_cast<uint32_t>(size)); }
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void* pointer) noexcept { MemFree(pointer); }
  static void operator delete[](void* pointer) noexcept { MemFree(pointer); }
  static void operator delete(void*, void*) noexcept {}
};

// Inspection, for tests and diagnostics.
struct MemPoolStats {
  int32_t blockCount;                  // pool blocks of all classes (8 after the first set-up)
  uint32_t freeCount[MemClassCount];   // free chunks per class
  uint32_t chunkCount[MemClassCount];  // chunks owned per class (256 per block)
};
MemPoolStats MemGetPoolStats();
// The size class of a pooled pointer (its chunk's payload is 16 * (class + 1) bytes), or -1 for a
// pointer outside every pool block.
int32_t MemPoolClassOf(const void* pointer);

// Test seam over the system heap calls of the allocator (block set-up, large requests, resizes).
// A hook that answers true makes that one call fail as if the heap were exhausted. Null removes it.
typedef bool (*MemHeapFailHook)(uint32_t size);
void MemSetHeapFailHook(MemHeapFailHook hook);

// Run when the system heap refused a request, before its one retry: whoever can give memory back does
// so here. The engine's start installs the memory reserve's (MemoryReserve::OnAllocFailure); without a
// hook the request is simply tried again. Null removes it.
typedef void (*MemAllocFailureHook)();
void MemSetAllocFailureHook(MemAllocFailureHook hook);
