// The small services that only forward to the backend in use: time, message boxes, exit, the debugger, the
// last-error code and the executable's path.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "device/core/backend.h"
#include "device/debug_output.h"
#include "device/message_box.h"
#include "device/process.h"
#include "device/time_services.h"

std::mutex gDeviceLock;
std::condition_variable gDeviceCondition;

namespace {
// Stays null until the first CurrentBackend call or an explicit SetCurrentBackend.
std::atomic<DeviceBackend*> gBackend{nullptr};
thread_local DWORD tLastError = 0;
}  // namespace

DeviceBackend& CurrentBackend() {
  DeviceBackend* b = gBackend.load();
  if (b == nullptr) {
    b = &DefaultBackend();
    DeviceBackend* expected = nullptr;
    // Two threads may get here together. The exchange succeeds only while the slot is still null;
    // on failure `expected` receives the pointer stored first, and that one is used.
    if (!gBackend.compare_exchange_strong(expected, b)) b = expected;
  }
  return *b;
}

// Storing null makes the next CurrentBackend call select the default again.
void SetCurrentBackend(DeviceBackend* backend) { gBackend.store(backend); }

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

DWORD GetTickCount() { return CurrentBackend().Now(); }

void Sleep(DWORD milliseconds) {
  DeviceBackend& backend = CurrentBackend();
  std::unique_lock<std::mutex> lock(gDeviceLock);
  if (milliseconds == 0) {
    lock.unlock();
    std::this_thread::yield();
    return;
  }
  // The sum may wrap: 0xFFFFFFF0 + 0x20 gives 0x10. The loop therefore asks TickReached instead of
  // comparing with `<`.
  uint32_t due = backend.Now() + milliseconds;
  while (!TickReached(backend.Now(), due)) {
    // Block may return before the due tick, so the clock is read again each round; a Deadlock
    // result ends the sleep early.
    if (backend.Block(lock, true, due, false) == BlockResult::Deadlock) break;
  }
}

void GetLocalTime(SYSTEMTIME* time) {
  if (time != nullptr) CurrentBackend().LocalTime(time);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
  return CurrentBackend().ShowMessageBox(owner, text != nullptr ? text : u"", caption != nullptr ? caption : u"",
                                         flags);
}

void ExitProcess(UINT exitCode) {
  CurrentBackend().Exit(exitCode);
  std::abort();  // a backend exit never returns
}

void OutputDebugStringW(LPCWSTR text) {
  if (text != nullptr) CurrentBackend().DebugOutput(text);
}

void DebugBreak() { CurrentBackend().DebugBreakNow(); }

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  static const char16_t kPath[] = u"\\Quimbel.exe";
  if (module != nullptr || buffer == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD n = 0;
  // One place is kept for the terminator: size 5 copies four characters and returns 4, while the
  // full 12-character path needs size 13.
  while (kPath[n] != 0 && n + 1 < size) {
    buffer[n] = kPath[n];
    ++n;
  }
  buffer[n] = 0;
  return n;
}
