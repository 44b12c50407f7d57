#include "velmar/platform/win32/ce/power_watcher.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "device/kernel_objects.h"
#include "device/library_lookup.h"
#include "device/power_notifications.h"
#include "device/window_messages.h"
#include "velmar/system/fatal_error.h"

namespace {

// Power-state flags that make a transition a suspend.
constexpr DWORD SuspendFlags = POWER_STATE_SUSPEND | POWER_STATE_CRITICAL;
// Room for one power broadcast with its state name.
constexpr DWORD BroadcastBufferSize = 532;
constexpr DWORD StopWaitMs = 1000;

enum ThreadPhase : int32_t { PhaseRunning = 0, PhaseExited = 1, PhaseAbandoned = 2 };

// What one run of the thread shares with Stop. Stop normally frees it after the thread ended; when
// the thread outlives Stop's wait, whichever of the two finishes last closes the event and frees
// the record, so a late thread never waits on a closed handle. It lives on the system heap because
// the thread may be the one that frees it, and the engine's allocator is for the window thread.
struct ThreadShared {
  HANDLE stopEvent;
  std::atomic<int32_t> phase;
};

HANDLE sThread = INVALID_HANDLE_VALUE;
DWORD sThreadId = 0;
ThreadShared* sShared = nullptr;

void Dispose(ThreadShared* shared) {
  CloseHandle(shared->stopEvent);
  shared->~ThreadShared();
  std::free(shared);
}

void WatchQueue(HANDLE stopEvent, CreateMsgQueueProc createQueue, ReadMsgQueueProc readQueue,
                CloseMsgQueueProc closeQueue, RequestPowerNotificationsProc request,
                StopPowerNotificationsProc stopNotifications) {
  MSGQUEUEOPTIONS options = {sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 10, 100, TRUE};
  HANDLE queue = createQueue(u"VelmarPowerNot", &options);
  if (queue == nullptr) return;
  HANDLE notifications = request(queue, POWER_NOTIFY_ALL);
  alignas(POWER_BROADCAST) uint8_t buffer[BroadcastBufferSize];
  while (WaitForSingleObject(stopEvent, 0) == WAIT_TIMEOUT) {
    HANDLE objects[2] = {stopEvent, queue};
    DWORD which = WaitForMultipleObjects(2, objects, FALSE, INFINITE);
    // The stop event, or a wait that can never succeed again: either way the watch ends.
    if (which != WAIT_OBJECT_0 + 1) break;
    DWORD bytesRead = 0;
    DWORD readFlags = 0;
    if (!readQueue(queue, buffer, BroadcastBufferSize, &bytesRead, INFINITE, &readFlags)) continue;
    if (bytesRead < 2 * sizeof(DWORD)) continue;
    const POWER_BROADCAST* broadcast = reinterpret_cast<const POWER_BROADCAST*>(buffer);
    if ((broadcast->Message & PBT_TRANSITION) != 0 && (broadcast->Flags & SuspendFlags) != 0) {
      PostMessageW(gMainWindow, MsgPowerSuspend, broadcast->Flags, 0);
    }
    if ((broadcast->Message & PBT_RESUME) != 0) PostMessageW(gMainWindow, MsgPowerResume, 0, 0);
  }
  stopNotifications(notifications);
  closeQueue(queue);
}

DWORD Run(void* parameter) {
  ThreadShared* shared = static_cast<ThreadShared*>(parameter);
  // Platforms without power notifications simply have no suspend and resume messages.
  HMODULE library = LoadLibraryW(u"coredll.dll");
  if (library != nullptr) {
    auto createQueue = reinterpret_cast<CreateMsgQueueProc>(GetProcAddressW(library, u"CreateMsgQueue"));
    auto readQueue = reinterpret_cast<ReadMsgQueueProc>(GetProcAddressW(library, u"ReadMsgQueue"));
    auto closeQueue = reinterpret_cast<CloseMsgQueueProc>(GetProcAddressW(library, u"CloseMsgQueue"));
    auto request =
        reinterpret_cast<RequestPowerNotificationsProc>(GetProcAddressW(library, u"RequestPowerNotifications"));
    auto stopNotifications =
        reinterpret_cast<StopPowerNotificationsProc>(GetProcAddressW(library, u"StopPowerNotifications"));
    if (createQueue != nullptr && readQueue != nullptr && closeQueue != nullptr && request != nullptr &&
        stopNotifications != nullptr) {
      WatchQueue(shared->stopEvent, createQueue, readQueue, closeQueue, request, stopNotifications);
    }
    FreeLibrary(library);
  }
  if (shared->phase.exchange(PhaseExited) == PhaseAbandoned) Dispose(shared);
  return 0;
}

}  // namespace

void PowerWatcher::Start() {
  if (sThread != INVALID_HANDLE_VALUE) return;
  void* memory = std::malloc(sizeof(ThreadShared));
  if (memory == nullptr) return;
  ThreadShared* shared = new (memory) ThreadShared;
  shared->stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  shared->phase.store(PhaseRunning);
  HANDLE thread = CreateThread(nullptr, 0, Run, shared, 0, &sThreadId);
  if (thread == nullptr) {
    Dispose(shared);
    return;
  }
  sThread = thread;
  sShared = shared;
}

void PowerWatcher::Stop() {
  if (sThread == INVALID_HANDLE_VALUE) return;
  ThreadShared* shared = sShared;
  SetEvent(shared->stopEvent);
  DWORD waited = WaitForSingleObject(sThread, StopWaitMs);
  CloseHandle(sThread);
  sThread = INVALID_HANDLE_VALUE;
  sShared = nullptr;
  if (waited == WAIT_OBJECT_0) {
    Dispose(shared);
  } else if (shared->phase.exchange(PhaseAbandoned) == PhaseExited) {
    // It ended just after the wait gave up.
    Dispose(shared);
  }
}
