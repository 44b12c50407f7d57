// Mutexes, events, threads, message queues, power notifications and the waits on them.
#include <atomic>
#include <cstring>
#include <thread>

#include "device/core/backend.h"
#include "device/core/kernel_core.h"
#include "device/kernel_objects.h"
#include "device/power_notifications.h"
#include "device/process.h"

namespace {

using Lock = std::unique_lock<std::mutex>;
using ObjectPtr = std::shared_ptr<KernelObject>;

// Handles own their objects, while names only point at them weakly, so a name stops resolving once
// the last handle, waiter or running thread lets its object go. The device lock guards both maps.
struct KernelTable {
  std::map<uintptr_t, ObjectPtr> handles;
  std::map<std::u16string, std::weak_ptr<KernelObject>> named;  // mutexes and events by name
  uintptr_t nextHandle = 0x1000;
};

// The table is made on first use and never destroyed, so a detached thread that is still running
// while the process exits finds it intact.
KernelTable& Table() {
  static KernelTable* table = new KernelTable();
  return *table;
}

// Ids handed to new threads and ids taken by threads on first asking come from this one counter.
// It starts above 0 because 0 means "no id yet" here and "no owner" in a mutex.
std::atomic<DWORD> gNextThreadId{0x100};
thread_local DWORD tThreadId = 0;

// The counter moves before it is used, so the first handle is 0x1004. A closed handle's value is
// not given out again by later calls, and a reset leaves the counter alone, so a stale handle does
// not come to name a newer object. The caller holds the device lock.
HANDLE NewHandle(ObjectPtr object) {
  KernelTable& t = Table();
  t.nextHandle += 4;
  t.handles[t.nextHandle] = std::move(object);
  return reinterpret_cast<HANDLE>(t.nextHandle);
}

// The caller gets a share of the object, which keeps it alive through a long wait even if another
// thread closes the handle meanwhile.
ObjectPtr Get(HANDLE handle) {
  auto it = Table().handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == Table().handles.end()) return nullptr;
  return it->second;
}

// More than a plain test: for a named mutex without an owner it asks the backend to take the named
// lock, and a refusal makes the mutex count as not signalled. The owner is checked first, so a
// recursive wait does not ask again.
bool Signalled(KernelObject& o, DWORD me) {
  switch (o.kind) {
    case KernelObject::Kind::Mutex:
      if (o.owner == me) return true;
      return o.owner == 0 && (o.name.empty() || CurrentBackend().AcquireNamedLockLocked(o.name));
    case KernelObject::Kind::Event:
      return o.signalled;
    case KernelObject::Kind::Thread:
      return o.finished;
    case KernelObject::Kind::Queue:
      return o.readAccess && !o.messages.empty();
    default:
      return false;
  }
}

// Call this only after Signalled said yes, under the same hold of the lock. A mutex counts one
// more hold by its owner and an auto-reset event is used up; manual-reset events, threads and
// queues stay as they are, so other waiters can pass too.
void Acquire(KernelObject& o, DWORD me) {
  if (o.kind == KernelObject::Kind::Mutex) {
    o.owner = me;
    ++o.count;
  } else if (o.kind == KernelObject::Kind::Event && !o.manualReset) {
    o.signalled = false;
  }
}

// Waits with the lock held. Returns the index of the signalled object, or WAIT_TIMEOUT / WAIT_FAILED.
DWORD WaitLocked(Lock& lock, const std::vector<ObjectPtr>& objects, bool waitAll, DWORD timeout, const char* where) {
  DeviceBackend& backend = CurrentBackend();
  DWORD me = GetCurrentThreadId();
  bool hasDeadline = timeout != INFINITE;
  // The sum may wrap: at tick 0xFFFFFFF0 a timeout of 0x20 gives the deadline 0x10. That is why it
  // is compared through TickReached and not with a plain "less than".
  uint32_t deadline = backend.Now() + (hasDeadline ? timeout : 0);
  // A wake only says that something changed, so each round tests the objects again from the start.
  for (;;) {
    for (const ObjectPtr& o : objects) {
      if (o->dead) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
      }
    }
    if (waitAll) {
      // No event is reset and no mutex gets its owner until the whole set is signalled in one
      // pass; until then the waiter leaves them for others.
      bool all = true;
      for (const ObjectPtr& o : objects) all = all && Signalled(*o, me);
      if (all) {
        for (const ObjectPtr& o : objects) Acquire(*o, me);
        return WAIT_OBJECT_0;
      }
    } else {
      for (size_t i = 0; i < objects.size(); ++i) {
        // The lowest signalled index wins, and only that object is taken.
        if (Signalled(*objects[i], me)) {
          Acquire(*objects[i], me);
          return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
      }
    }
    // The deadline is looked at after the objects, so an object that is ready just as time runs
    // out still counts as a success.
    if (hasDeadline && TickReached(backend.Now(), deadline)) return WAIT_TIMEOUT;
    if (backend.Block(lock, hasDeadline, deadline, false) == BlockResult::Deadlock) {
      backend.OnDeadlockLocked(where);
      return WAIT_FAILED;
    }
  }
}

bool ReleaseMutexLocked(KernelObject& o, DWORD me) {
  // Only the owner may release. With a count of 2, the first release leaves 1 and the mutex stays
  // held; the second clears the owner, gives the named lock back and wakes the waiters.
  if (o.kind != KernelObject::Kind::Mutex || o.owner != me || o.count == 0) return false;
  if (--o.count == 0) {
    o.owner = 0;
    if (!o.name.empty()) CurrentBackend().ReleaseNamedLockLocked(o.name);
    CurrentBackend().Wake();
  }
  return true;
}

}  // namespace

void ResetKernelObjectsLocked() {
  KernelTable& t = Table();
  // Blocked waiters hold their own shares of these objects, so the mark must be set before the
  // handles go: it is what a woken waiter finds and fails on.
  for (auto& [h, o] : t.handles) o->dead = true;
  t.handles.clear();
  t.named.clear();
  CurrentBackend().Wake();
}

DWORD GetCurrentThreadId() {
  if (tThreadId == 0) tThreadId = gNextThreadId.fetch_add(4);
  return tThreadId;
}

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCWSTR name) {
  Lock lock(gDeviceLock);
  DWORD me = GetCurrentThreadId();
  ObjectPtr object;
  if (name != nullptr && name[0] != 0) {
    auto it = Table().named.find(name);
    if (it != Table().named.end()) object = it->second.lock();
    if (object != nullptr) {
      // Mutexes and events share one set of names, so a name that a live event holds cannot be
      // opened as a mutex.
      if (object->kind != KernelObject::Kind::Mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      HANDLE h = NewHandle(object);
      // The caller learns from this code that it joined an existing mutex; initialOwner has no
      // effect in that case, and ownership has to be won by a wait.
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::Mutex;
  if (name != nullptr) object->name = name;
  if (!object->name.empty()) Table().named[object->name] = object;
  // If the backend refuses the named lock, the mutex is still made but has no owner, and a later
  // wait asks again.
  if (initialOwner && Signalled(*object, me)) Acquire(*object, me);
  HANDLE h = NewHandle(object);
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
  Lock lock(gDeviceLock);
  ObjectPtr o = Get(mutex);
  if (o == nullptr || !ReleaseMutexLocked(*o, GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  Lock lock(gDeviceLock);
  if (name != nullptr && name[0] != 0) {
    auto it = Table().named.find(name);
    ObjectPtr existing = it != Table().named.end() ? it->second.lock() : nullptr;
    if (existing != nullptr) {
      if (existing->kind != KernelObject::Kind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      // An existing event keeps its own reset mode and state; the arguments of this call are not
      // applied to it.
      HANDLE h = NewHandle(existing);
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  ObjectPtr object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::Event;
  object->manualReset = manualReset != 0;
  object->signalled = initialState != 0;
  if (name != nullptr && name[0] != 0) {
    object->name = name;
    Table().named[object->name] = object;
  }
  SetLastError(ERROR_SUCCESS);
  return NewHandle(object);
}

static BOOL SetEventState(HANDLE event, bool state) {
  Lock lock(gDeviceLock);
  ObjectPtr o = Get(event);
  if (o == nullptr || o->kind != KernelObject::Kind::Event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  o->signalled = state;
  // Clearing an event cannot complete a wait, so only setting it wakes anyone. Setting an
  // auto-reset event twice before a wait takes it lets just one wait through.
  if (state) CurrentBackend().Wake();
  return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateThread(SECURITY_ATTRIBUTES*, DWORD, LPTHREAD_START_ROUTINE start, void* parameter, DWORD,
                    DWORD* threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock lock(gDeviceLock);
  ObjectPtr object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::Thread;
  object->threadId = gNextThreadId.fetch_add(4);
  HANDLE h = NewHandle(object);
  if (threadId != nullptr) *threadId = object->threadId;
  // The pointer is kept so that start and end are reported to the same backend. The start is
  // reported before the thread exists, and so always ahead of its end.
  DeviceBackend* backend = &CurrentBackend();
  backend->ThreadStarted();
  std::thread([object, start, parameter, backend] {
    // The thread takes on the id its creator was given, before any of its code can ask for one.
    tThreadId = object->threadId;
    DWORD code = 0;
    try {
      code = start(parameter);
    } catch (const HeadlessExit& e) {
      code = e.code;  // ExitProcess on a thread of the headless device ends that thread
    }
    Lock done(gDeviceLock);
    // The result is stored under the lock and before the wake, so a waiter that sees the thread
    // finished also sees its exit code.
    object->finished = true;
    object->exitCode = code;
    backend->ThreadEnded();
    backend->Wake();
  }).detach();
  return h;
}

// A thread that returns STILL_ACTIVE as its own code looks as if it were still running; a wait on
// the handle tells the two apart.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  Lock lock(gDeviceLock);
  ObjectPtr o = Get(thread);
  if (o == nullptr || o->kind != KernelObject::Kind::Thread || exitCode == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = o->finished ? o->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs) { return WaitForMultipleObjects(1, &object, FALSE, timeoutMs); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD timeoutMs) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || objects == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  Lock lock(gDeviceLock);
  // Every handle is resolved before the wait begins, so one bad handle fails the call with nothing
  // taken.
  std::vector<ObjectPtr> list;
  for (DWORD i = 0; i < count; ++i) {
    ObjectPtr o = Get(objects[i]);
    if (o == nullptr || o->kind == KernelObject::Kind::Notifications) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    list.push_back(std::move(o));
  }
  return WaitLocked(lock, list, waitAll != 0, timeoutMs, "WaitForMultipleObjects");
}

BOOL CloseHandle(HANDLE object) {
  Lock lock(gDeviceLock);
  auto it = Table().handles.find(reinterpret_cast<uintptr_t>(object));
  if (it == Table().handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only this handle goes; the object lives on while another handle, a waiter or its running
  // thread holds it.
  Table().handles.erase(it);
  return TRUE;
}

HANDLE CreateMsgQueue(LPCWSTR name, MSGQUEUEOPTIONS* options) {
  if (options == nullptr || options->dwSize != sizeof(MSGQUEUEOPTIONS) || options->cbMaxMessage == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock lock(gDeviceLock);
  ObjectPtr object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::Queue;
  if (name != nullptr) object->name = name;
  object->maxMessages = options->dwMaxMessages;
  object->maxMessageSize = options->cbMaxMessage;
  object->readAccess = options->bReadAccess != 0;
  return NewHandle(object);
}

BOOL ReadMsgQueue(HANDLE queue, void* buffer, DWORD bufferSize, DWORD* bytesRead, DWORD timeoutMs, DWORD* flags) {
  Lock lock(gDeviceLock);
  ObjectPtr o = Get(queue);
  if (o == nullptr || o->kind != KernelObject::Kind::Queue || !o->readAccess || buffer == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Wait for a message without taking it, then take it here (the wait leaves queues as they are).
  DWORD r = WaitLocked(lock, {o}, false, timeoutMs, "ReadMsgQueue");
  // The lock is still held since the wait succeeded, so no other reader can have emptied the queue
  // and front() is valid.
  if (r != WAIT_OBJECT_0) return FALSE;
  std::vector<uint8_t>& front = o->messages.front();
  // A message too long for the buffer stays at the front, so the caller can try again with a
  // larger one.
  if (front.size() > bufferSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memcpy(buffer, front.data(), front.size());
  if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(front.size());
  if (flags != nullptr) *flags = 0;
  o->messages.pop_front();
  return TRUE;
}

BOOL CloseMsgQueue(HANDLE queue) {
  {
    // The inner block lets go of the lock before CloseHandle takes it again; std::mutex is not
    // recursive.
    Lock lock(gDeviceLock);
    ObjectPtr o = Get(queue);
    if (o == nullptr || o->kind != KernelObject::Kind::Queue) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  return CloseHandle(queue);
}

HANDLE RequestPowerNotifications(HANDLE queue, DWORD kinds) {
  Lock lock(gDeviceLock);
  ObjectPtr q = Get(queue);
  if (q == nullptr || q->kind != KernelObject::Kind::Queue) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ObjectPtr object = std::make_shared<KernelObject>();
  object->kind = KernelObject::Kind::Notifications;
  // The link is weak, so a subscription does not keep a closed queue alive.
  object->queue = q;
  object->kinds = kinds;
  return NewHandle(object);
}

BOOL StopPowerNotifications(HANDLE notifications) {
  {
    Lock lock(gDeviceLock);
    ObjectPtr o = Get(notifications);
    if (o == nullptr || o->kind != KernelObject::Kind::Notifications) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Broadcasts go by the handle table, so removing the handle is what ends the subscription.
  return CloseHandle(notifications);
}

void BroadcastPowerLocked(DWORD kind, DWORD flags, const std::u16string& stateName) {
  // Three 4-byte fields (kind, flags, name length in bytes) come before the UTF-16 name. The zero
  // fill supplies its terminator: a name of 2 characters gives a length of 6 and a record of 18
  // bytes.
  std::vector<uint8_t> record(12 + (stateName.size() + 1) * 2, 0);
  DWORD length = static_cast<DWORD>((stateName.size() + 1) * 2);
  memcpy(record.data(), &kind, 4);
  memcpy(record.data() + 4, &flags, 4);
  memcpy(record.data() + 8, &length, 4);
  memcpy(record.data() + 12, stateName.data(), stateName.size() * 2);
  for (auto& [h, o] : Table().handles) {
    // One shared bit between the kinds asked for and the kind sent is enough.
    if (o->kind != KernelObject::Kind::Notifications || (o->kinds & kind) == 0) continue;
    ObjectPtr q = o->queue.lock();
    if (q == nullptr || q->dead) continue;
    // A full queue keeps its older messages and misses this one, as does a queue whose message
    // size is too small, such as 16 for an 18-byte record. The sender is not told.
    if (q->messages.size() >= q->maxMessages || record.size() > q->maxMessageSize) continue;
    q->messages.push_back(record);
  }
  CurrentBackend().Wake();
}
