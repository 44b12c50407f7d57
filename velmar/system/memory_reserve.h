// The 512 KB emergency reserve. It is taken from the system heap (not from the pools) while the
// program runs; when the heap refuses an allocation, the allocator calls OnAllocFailure (its failure
// hook, installed by the engine's start), which gives the reserve back so that the retry can succeed,
// and asks for a purge, which Maintain runs later between steps (it also takes the reserve again).
//
// A purge is run by whoever registered one: the caches of loaded resources register theirs, each
// destroying what nobody references. The reserve knows nothing more of them.
#pragma once

#include <cstdint>

// One registered purge. The registrant owns the record and keeps it in place while it is registered
// (a cache embeds its own), so registering never allocates.
struct MemoryPurge {
  void (*run)(void* owner);
  void* owner;
  MemoryPurge* next;  // the reserve's list
};

class MemoryReserve {
 public:
  static constexpr uint32_t ReserveSize = 524288;

  // Runs a pending purge and makes sure the reserve is held (a failed allocation leaves it missing
  // until the next call). A pending purge runs every registered purge, then tells the game
  // (GameOnCachePurge) when there was at least one.
  static void Maintain();
  // The system heap refused an allocation: sets the purge-pending flag; frees the reserve when it is
  // held, otherwise runs every registered purge at once, unless purges are held.
  static void OnAllocFailure();
  // Frees the reserve at the end of the program.
  static void Release();

  // Purges run newest first: a cache made later may hold references into one made earlier (sprite
  // descriptions hold their pictures), and purging it first lets the earlier one free those too.
  // Adding a purge that is registered already does nothing.
  static void AddPurge(MemoryPurge* purge);
  // Null, or a purge that is not registered, is ignored.
  static void RemovePurge(MemoryPurge* purge);

  // Held while a registrant changes what its purge walks (a cache adding or removing an entry): an
  // allocation failure meanwhile purges nothing at once and leaves the purge to Maintain. Holds nest.
  static void HoldPurges() { ++sPurgeHold; }
  static void ResumePurges() { --sPurgeHold; }
  static bool ArePurgesHeld() { return sPurgeHold > 0; }

  static bool IsHeld() { return sBlock != nullptr; }
  static bool IsPurgePending() { return sPurgePending != 0; }

  // Process globals: the reserve block (null while freed), the purge-pending flag, the registered
  // purges (newest first) and the depth of purge holds.
  static void* sBlock;
  static int32_t sPurgePending;
  static MemoryPurge* sPurges;
  static int32_t sPurgeHold;

 private:
  static bool RunPurges();
};
