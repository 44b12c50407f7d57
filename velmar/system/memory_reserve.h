// The 512 KB emergency reserve. It is taken from the system heap (not from the pools) while the
// program runs; when the heap refuses an allocation, the allocator calls OnAllocFailure (its failure
// hook, installed by the engine's start), which gives
// the reserve back so that the retry can succeed, and asks for a purge of unused cached resources,
// which Maintain runs later between steps (it also takes the reserve again).
#pragma once

#include <cstdint>

class MemoryReserve {
 public:
  static constexpr uint32_t ReserveSize = 524288;

  // Runs a pending purge and makes sure the reserve is held (a failed allocation leaves it missing
  // until the next call).
  static void Maintain();
  // The system heap refused an allocation: sets the purge-pending flag; frees the reserve when it is
  // held, otherwise purges unused cached resources at once.
  static void OnAllocFailure();
  // Frees the reserve at the end of the program.
  static void Release();

  static bool IsHeld() { return sBlock != nullptr; }
  static bool IsPurgePending() { return sPurgePending != 0; }

  // Process globals: the reserve block (null while freed) and the purge-pending flag.
  static void* sBlock;
  static int32_t sPurgePending;
};
