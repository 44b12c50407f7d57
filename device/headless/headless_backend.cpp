// The headless backend: virtual clock, waits that move it, and the recording user services.
#include "device/headless/headless_backend.h"

#include <climits>
#include <ctime>

#include "device/core/utf16.h"

namespace {
// The tick count at a reset: a minute after the device started, so that 0 never occurs as a real time.
constexpr uint32_t kDefaultStartTime = 60000;
// The local time at the start tick: 2008-01-01 08:00:00.
constexpr time_t kStartLocalTime = 1199174400;
}  // namespace

HeadlessBackend& Headless() {
  static HeadlessBackend* backend = new HeadlessBackend();
  return *backend;
}

DeviceBackend& HeadlessBackendInstance() { return Headless(); }

uint32_t HeadlessBackend::Now() {
  std::lock_guard<std::mutex> lock(clockLock);
  return now;
}

void HeadlessBackend::LocalTime(SYSTEMTIME* out) {
  uint32_t elapsed;
  {
    std::lock_guard<std::mutex> lock(clockLock);
    elapsed = now - startTime;
  }
  time_t t = kStartLocalTime + elapsed / 1000;
  struct tm tm;
  gmtime_r(&t, &tm);
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(elapsed % 1000);
}

void HeadlessBackend::SetNowLocked(uint32_t tick) {
  std::lock_guard<std::mutex> lock(clockLock);
  now = tick;
}

BlockResult HeadlessBackend::Block(std::unique_lock<std::mutex>& lock, bool hasDeadline, uint32_t deadline,
                                   bool /*messageLoop*/) {
  // A waiter counts as blocked until the next wake; a wake forgets all waiters at once (each of them leaves and
  // looks again), so a thread that was signalled but has not run yet never counts as waiting.
  uint64_t epoch = generation;
  ++threadsBlocked;
  if (hasDeadline) deadlines.insert(deadline);
  BlockResult result = BlockResult::Woken;
  for (;;) {
    if (generation != epoch) break;
    if (threadsBlocked >= threadsAlive) {
      if (deadlines.empty()) {
        result = BlockResult::Deadlock;
      } else {
        uint32_t current = Now();
        int64_t best = INT64_MAX;
        for (uint32_t d : deadlines) best = std::min<int64_t>(best, static_cast<int32_t>(d - current));
        if (best > 0) SetNowLocked(current + static_cast<uint32_t>(best));
        Wake();
      }
      break;
    }
    gDeviceCondition.wait(lock);
  }
  if (generation == epoch) {
    --threadsBlocked;
    if (hasDeadline) deadlines.erase(deadlines.find(deadline));
  }
  return result;
}

void HeadlessBackend::Wake() {
  ++generation;
  threadsBlocked = 0;
  deadlines.clear();
  gDeviceCondition.notify_all();
}

void HeadlessBackend::ThreadStarted() { ++threadsAlive; }

void HeadlessBackend::ThreadEnded() {
  --threadsAlive;
  // The waiters look again: with one thread fewer they may all be waiting now.
  gDeviceCondition.notify_all();
}

int HeadlessBackend::ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  messageBoxes.push_back(HeadlessMessageBox{owner, text, caption, flags, Now()});
  return 1;
}

void HeadlessBackend::Exit(UINT code) {
  std::function<void(UINT)> handler;
  {
    std::lock_guard<std::mutex> lock(gDeviceLock);
    exitCodes.push_back(code);
    handler = exitHandler;
  }
  if (handler) handler(code);
  throw HeadlessExit{code};
}

void HeadlessBackend::DebugOutput(LPCWSTR text) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  debugOutput += text;
}

void HeadlessBackend::DebugBreakNow() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  ++debugBreaks;
}

void HeadlessBackend::ResetLocked() {
  SetNowLocked(kDefaultStartTime);
  startTime = kDefaultStartTime;
  messageBoxes.clear();
  exitCodes.clear();
  exitHandler = nullptr;
  debugOutput.clear();
  debugBreaks = 0;
  Wake();
}

void HeadlessReset() {
  SetCurrentBackend(&Headless());
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().ResetLocked();
}

void HeadlessSetTime(uint32_t tick) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().SetNowLocked(tick);
  Headless().startTime = tick;
  Headless().Wake();
}

uint32_t HeadlessTime() { return Headless().Now(); }

std::vector<HeadlessMessageBox> HeadlessMessageBoxes() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().messageBoxes;
}

std::vector<UINT> HeadlessExitCodes() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().exitCodes;
}

void HeadlessSetExitHandler(std::function<void(UINT)> handler) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().exitHandler = std::move(handler);
}

std::u16string HeadlessDebugOutput() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().debugOutput;
}

int HeadlessDebugBreaks() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().debugBreaks;
}
