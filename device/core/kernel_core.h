// Kernel objects shared by both backends (guarded by gDeviceLock).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/win_types.h"

struct KernelObject {
  enum class Kind { Mutex, Event, Thread, Queue, Notifications, Foreign };
  Kind kind;
  bool dead = false;  // from a previous run of the headless device: every wait on it fails
  std::u16string name;
  // Mutex: owning thread (0 none) and recursion count.
  DWORD owner = 0;
  uint32_t count = 0;
  // Event.
  bool manualReset = false;
  bool signalled = false;
  // Thread.
  bool finished = false;
  DWORD exitCode = 259;
  DWORD threadId = 0;
  // Message queue.
  std::deque<std::vector<uint8_t>> messages;
  DWORD maxMessages = 0;
  DWORD maxMessageSize = 0;
  bool readAccess = true;
  // Power notifications: the queue they go to, and the kinds asked for.
  std::weak_ptr<KernelObject> queue;
  DWORD kinds = 0;
};

// Forgets every handle; the objects are marked dead and their waiters woken.
void ResetKernelObjectsLocked();
// Pushes a power broadcast into every queue that asked for its kind.
void BroadcastPowerLocked(DWORD kind, DWORD flags, const std::u16string& stateName);
