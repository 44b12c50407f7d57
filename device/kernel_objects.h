// Kernel objects: mutexes, events, threads and the waits on them.
//
// Handles are checked: an unknown or closed handle makes a call fail (FALSE, or WAIT_FAILED) with
// ERROR_INVALID_HANDLE, never crash.
// - A named mutex is one object for every CreateMutexW of that name (a second create returns a new handle to
//   it and sets ERROR_ALREADY_EXISTS). It is owned by a thread, recursively: the owning thread's waits succeed
//   at once, each needing one ReleaseMutex. A mutex of another running instance of the program (headless: the
//   profile's other instance; desktop: a lock file in the user's runtime directory) is never free, so a wait
//   with time-out 0 answers WAIT_TIMEOUT. A thread that ends owning a mutex keeps it owned (no abandonment).
// - Events are manual-reset or auto-reset (a successful wait resets an auto-reset event).
// - A thread handle is signalled when the thread has ended.
// - WaitForMultipleObjects with waitAll FALSE answers the lowest index of a signalled object.
// Headless: a wait that could only end by a time-out moves the virtual clock (see device/headless/headless.h);
// a wait without time-out that nothing can ever end answers WAIT_FAILED instead of hanging.
#pragma once

#include "device/win_types.h"

struct SECURITY_ATTRIBUTES;
typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);  // FALSE when the calling thread does not own it

HANDLE CreateEventW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Starts a thread running `start(parameter)`; its result becomes the exit code. Flags and stack size are
// ignored. The thread id is stored when `threadId` is not null.
HANDLE CreateThread(SECURITY_ATTRIBUTES* attributes, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);  // STILL_ACTIVE while it runs
DWORD GetCurrentThreadId();

DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD timeoutMs);

BOOL CloseHandle(HANDLE object);
