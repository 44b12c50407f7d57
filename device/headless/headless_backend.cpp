// The headless backend: virtual clock, waits that move it, and the recording user services.
#include "device/headless/headless_backend.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "device/core/game_directory_lock.h"
#include "device/core/utf16.h"
#include "device/core/window_core.h"
#include "device/device_facts.h"
#include "device/gapi.h"

namespace {
// The local time at the start tick: 2008-01-01 08:00:00.
constexpr time_t kStartLocalTime = 1199174400;
}  // namespace

// Made on first use and never deleted, so a thread or static destructor still running at process
// exit finds it alive.
HeadlessBackend& Headless() {
  static HeadlessBackend* backend = new HeadlessBackend();
  return *backend;
}

// Takes clockLock alone, so it works with or without gDeviceLock held; Block calls it while
// holding that lock.
uint32_t HeadlessBackend::Now() {
  std::lock_guard<std::mutex> lock(clockLock);
  return now;
}

void HeadlessBackend::LocalTime(SYSTEMTIME* out) {
  uint32_t elapsed;
  {
    std::lock_guard<std::mutex> lock(clockLock);
    // Unsigned subtraction stays right when the tick count wraps: start 0xFFFFFF00 and now 0x100
    // give 0x200, 512 ms.
    elapsed = now - startTime;
  }
  time_t t = kStartLocalTime + elapsed / 1000;
  struct tm tm;
  // The start constant already holds local time, so gmtime_r must not shift it; localtime_r would
  // make the result depend on the host's time zone.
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

// Waits with gDeviceLock held through `lock`. The last running thread to block does not sleep: it
// moves the clock, delivers the script and wakes the rest. Woken only means "look again"; it does
// not tell whether the deadline passed, so a caller checks its own condition and deadline.
BlockResult HeadlessBackend::Block(std::unique_lock<std::mutex>& lock, bool hasDeadline, uint32_t deadline,
                                   bool /*messageLoop*/) {
  // A waiter counts as blocked until the next wake; a wake forgets all waiters at once (each of them leaves and
  // looks again), so a thread that was signalled but has not run yet never counts as waiting.
  uint64_t epoch = generation;
  ++threadsBlocked;
  if (hasDeadline) deadlines.insert(deadline);
  BlockResult result = BlockResult::Woken;
  for (;;) {
    // Only Wake changes the generation. A spurious wake-up or the notify of ThreadEnded falls
    // through to the count below and, if others still run, waits again.
    if (generation != epoch) break;
    if (threadsBlocked >= threadsAlive) {
      uint32_t current = Now();
      int64_t best = INT64_MAX;
      // The signed difference orders ticks across the wrap: at 0xFFFFFFF0 a deadline of 0x10 is 32
      // ms ahead, and one already passed comes out negative.
      for (uint32_t d : deadlines) best = std::min<int64_t>(best, static_cast<int32_t>(d - current));
      uint32_t scripted;
      if (NextScriptTimeLocked(&scripted)) best = std::min<int64_t>(best, static_cast<int32_t>(scripted - current));
      if (best == INT64_MAX) {
        result = BlockResult::Deadlock;
      } else {
        // The clock never moves back: an overdue target is handled at the current tick. At 60000
        // with deadlines 60050 and 60200 and an event at 60120, it jumps to 60050; the waiter for
        // 60200 wakes too and has to block again.
        if (best > 0) SetNowLocked(current + static_cast<uint32_t>(best));
        DeliverDueLocked();
        Wake();
      }
      break;
    }
    gDeviceCondition.wait(lock);
  }
  // True only after a deadlock. After a wake the count and deadlines are already cleared, and
  // subtracting again would corrupt them. Erasing by iterator removes one entry; erasing by value
  // would also drop the equal deadline of another thread.
  if (generation == epoch) {
    --threadsBlocked;
    if (hasDeadline) deadlines.erase(deadlines.find(deadline));
  }
  return result;
}

// Needs gDeviceLock. The count and deadlines are cleared together with the new generation, so a
// woken thread that waits again registers afresh in Block.
void HeadlessBackend::Wake() {
  ++generation;
  threadsBlocked = 0;
  deadlines.clear();
  gDeviceCondition.notify_all();
}

void HeadlessBackend::ThreadStarted() { ++threadsAlive; }

// Leaves the generation alone, so waiters stay registered. With 3 threads alive and 2 blocked, the
// end of the third makes 2 >= 2, and one waiter moves the clock.
void HeadlessBackend::ThreadEnded() {
  --threadsAlive;
  // The waiters look again: with one thread fewer they may all be waiting now.
  gDeviceCondition.notify_all();
}

int HeadlessBackend::ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
  uint32_t pump;
  {
    std::lock_guard<std::mutex> lock(gDeviceLock);
    if (commandLineRun) {
      fprintf(stderr, "[%s] %s\n", Utf16ToUtf8Lossy(caption).c_str(), Utf16ToUtf8Lossy(text).c_str());
    }
    messageBoxes.push_back(HeadlessMessageBox{owner, text, caption, flags, Now()});
    pump = messageBoxPump;
  }
  // The lock is released by now: the modal loop dispatches messages, and handlers that take the
  // non-recursive gDeviceLock would otherwise hang.
  if (pump > 0) RunModalLoopUntil(Now() + pump);
  return 1;
}

void HeadlessBackend::Exit(UINT code) {
  std::function<void(UINT)> handler;
  {
    std::lock_guard<std::mutex> lock(gDeviceLock);
    exitCodes.push_back(code);
    handler = exitHandler;
  }
  // Runs on a copy and without the lock, so the handler may call back into the backend or replace
  // itself.
  if (handler) handler(code);
  throw HeadlessExit{code};
}

void HeadlessBackend::DebugOutput(LPCWSTR text) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  if (commandLineRun) {
    fputs(Utf16ToUtf8Lossy(text).c_str(), stderr);
  } else {
    debugOutput += text;
  }
}

void HeadlessBackend::DebugBreakNow() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  ++debugBreaks;
}

// `profile` must already describe the new device, as clock, rotation and buffers are built from
// it. threadsAlive is kept, because threads of the previous run count until they end.
void HeadlessBackend::ResetLocked() {
  SetNowLocked(profile.startTime);
  startTime = profile.startTime;
  messageBoxes.clear();
  exitCodes.clear();
  exitHandler = nullptr;
  debugOutput.clear();
  debugBreaks = 0;
  rotation = profile.rotation;
  script.clear();
  timeLimitReached = false;
  starved = false;
  messageBoxPump = 0;
  fileFlushesFail = false;
  folderFlushesFail = false;
  calls.clear();
  commandLineRun = false;
  const HeadlessGapiGeometry& g = profile.gapi;
  gapi.Make(g.width, g.height, g.xPitch, g.yPitch, profile.guardBytes);
  if (profile.raw.present) {
    raw.Make(profile.raw.width, profile.raw.height, profile.raw.xStride, profile.raw.yStride, profile.guardBytes);
  } else {
    // An empty store has zero width, so Read gives an empty frame, and GuardsIntact finds no byte
    // to check and gives true.
    raw = FrameStore();
  }
  lastPresented.clear();
  endDrawCount = 0;
  displayOpen = false;
  inputOpen = false;
  fullScreenFlags = 0;
  Wake();
}

// ---- Profiles ----

HeadlessProfile HeadlessProfile::Portrait(int32_t xPitch, int32_t yPitch) {
  HeadlessProfile p;
  // An x step of more than 2 bytes either way means that neighbours in x lie in different memory
  // rows, hence the landscape flag: pitches -640 and 2 get it, 2 and -480 do not.
  p.gapi = HeadlessGapiGeometry{240, 320, xPitch, yPitch, 16,
                                kfDirect | kfDirect565 | ((xPitch > 2 || xPitch < -2) ? kfLandscape : 0u)};
  return p;
}

HeadlessProfile HeadlessProfile::Vga() {
  HeadlessProfile p;
  p.screenWidth = 480;
  p.screenHeight = 640;
  p.gapi = HeadlessGapiGeometry{480, 640, 2, 960, 16, kfDirect | kfDirect565};
  p.raw = HeadlessRawFrameBuffer{true, 480, 640, 2, 960};
  return p;
}

HeadlessProfile HeadlessProfile::Square() {
  HeadlessProfile p;
  p.screenWidth = 240;
  p.screenHeight = 240;
  p.gapi = HeadlessGapiGeometry{240, 240, 2, 480, 16, kfDirect | kfDirect565};
  return p;
}

HeadlessProfile HeadlessProfile::Model(const std::u16string& oemName) {
  HeadlessProfile p;
  if (oemName == u"Compaq iPAQ H3800") {
    p = Portrait(-640, 2);
    // Set after Portrait, whose result replaces the whole profile.
    p.fixedFrameBuffer = true;
    p.versionMajor = 3;
    p.versionMinor = 0;
  } else if (oemName == u"Acer_d100") {
    // Only the buffer is landscape; the screen metrics stay 240 x 320.
    p.gapi = HeadlessGapiGeometry{320, 240, 2, 640, 16, kfDirect | kfDirect565 | kfLandscape};
  } else if (oemName == u"Palm Treo 750") {
    p = Square();
    p.versionMinor = 2;
  }
  // Must come last, since Portrait and Square bring the default name with them.
  p.oemName = oemName;
  return p;
}

// ---- Frame buffers ----

namespace {
constexpr uint8_t kGuardByte = 0xA5;
}

void HeadlessBackend::FrameStore::Make(int32_t w, int32_t h, int32_t xp, int32_t yp, uint32_t guard) {
  width = w;
  height = h;
  xPitch = xp;
  yPitch = yp;
  // lo and hi bound the byte offsets from pixel (0, 0), whatever the signs of the pitches; the
  // final 2 covers the last pixel itself. For 240 x 320 at pitches -640 and 2, lo is -152960 and
  // hi 640, together 153600 bytes; with a guard of 4096, base becomes 157056.
  int64_t lo = std::min<int64_t>(0, int64_t(w - 1) * xp) + std::min<int64_t>(0, int64_t(h - 1) * yp);
  int64_t hi = std::max<int64_t>(0, int64_t(w - 1) * xp) + std::max<int64_t>(0, int64_t(h - 1) * yp) + 2;
  lowest = guard;
  highest = guard + static_cast<size_t>(hi - lo);
  bytes.assign(highest + guard, kGuardByte);
  std::fill(bytes.begin() + lowest, bytes.begin() + highest, 0);
  base = static_cast<size_t>(guard - lo);
}

HeadlessFrame HeadlessBackend::FrameStore::Read(const std::vector<uint8_t>& from) const {
  HeadlessFrame f;
  // `from` may be a saved copy; one of another size, such as the cleared lastPresented, gives an
  // empty frame rather than a read out of bounds.
  if (from.size() != bytes.size() || width <= 0 || height <= 0) return f;
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint16_t v;
      memcpy(&v, from.data() + base + int64_t(x) * xPitch + int64_t(y) * yPitch, 2);
      f.pixels[static_cast<size_t>(y) * width + x] = v;
    }
  }
  return f;
}

bool HeadlessBackend::FrameStore::GuardsIntact() const {
  for (size_t i = 0; i < lowest; ++i) {
    if (bytes[i] != kGuardByte) return false;
  }
  for (size_t i = highest; i < bytes.size(); ++i) {
    if (bytes[i] != kGuardByte) return false;
  }
  return true;
}

// ---- Backend services ----

void HeadlessBackend::PollLocked() { DeliverDueLocked(); }

void HeadlessBackend::OnDeadlockLocked(const char* where) {
  RecordLocked("Deadlock", nullptr, 0, 0);
  // Only a starved message loop sets the flag; other waits that nothing can end are just logged.
  if (strcmp(where, "GetMessageW") == 0) starved = true;
}

void HeadlessBackend::RecordLocked(const char* name, HWND window, int64_t a, int64_t b) {
  if (!commandLineRun && calls.size() < MaxRecordedCalls) calls.push_back(HeadlessCall{name, window, a, b, Now()});
}

bool HeadlessBackend::FlushFailsLocked(bool folder) { return folder ? folderFlushesFail : fileFlushesFail; }

DeviceBackend::Facts HeadlessBackend::FactsLocked() {
  return Facts{profile.screenWidth,  profile.screenHeight,      profile.oemName,    profile.versionMajor,
               profile.versionMinor, profile.versionBuild,      profile.availablePhysical, profile.totalPhysical};
}

// The pointer handed out leads into raw.bytes and holds only until the next reset rebuilds the
// store. Without a raw buffer, `info` is left untouched.
bool HeadlessBackend::RawFrameBufferLocked(RawFrameBufferInfo* info) {
  if (!profile.raw.present) return false;
  *info = RawFrameBufferInfo{FORMAT_565,        16, raw.bytes.data() + raw.base, raw.xPitch, raw.yPitch,
                             raw.width, raw.height};
  return true;
}

int HeadlessBackend::GapiOpenDisplayLocked(HWND, DWORD) {
  displayOpen = true;
  return 1;
}

int HeadlessBackend::GapiCloseDisplayLocked() {
  displayOpen = false;
  return 1;
}

GXDisplayProperties HeadlessBackend::GapiPropertiesLocked() {
  const HeadlessGapiGeometry& g = profile.gapi;
  return GXDisplayProperties{static_cast<DWORD>(g.width), static_cast<DWORD>(g.height), g.xPitch, g.yPitch,
                             g.bitsPerPixel, g.format};
}

// Points at pixel (0, 0), which is not the lowest address when a pitch is negative.
void* HeadlessBackend::GapiBeginDrawLocked() { return displayOpen ? gapi.bytes.data() + gapi.base : nullptr; }

int HeadlessBackend::GapiEndDrawLocked() {
  if (!displayOpen) return 0;
  ++endDrawCount;
  // Copies the guard bands too, so that the size and base offset still fit FrameStore::Read.
  lastPresented = gapi.bytes;
  return 1;
}

int HeadlessBackend::GapiOpenInputLocked() {
  inputOpen = true;
  return 1;
}

int HeadlessBackend::GapiCloseInputLocked() {
  inputOpen = false;
  return 1;
}

// The same memory as GapiBeginDrawLocked gives, but available without opening the display.
void* HeadlessBackend::FixedFrameBufferLocked() {
  return profile.fixedFrameBuffer ? gapi.bytes.data() + gapi.base : nullptr;
}

const HWND kOtherInstanceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7F000010));

namespace {
bool SameIgnoringCase(const std::u16string& a, const char16_t* b) {
  auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  // Both strings must end together, so a mere prefix does not match.
  return i == a.size() && b[i] == 0;
}
}  // namespace

bool HeadlessBackend::AcquireNamedLockLocked(const std::u16string& name) {
  if (profile.otherInstance.running && name == profile.otherInstance.mutexName) return false;
  return !commandLineRun || GameDirectoryLockAcquire(name);
}

void HeadlessBackend::ReleaseNamedLockLocked(const std::u16string& name) {
  if (commandLineRun) GameDirectoryLockRelease(name);
}

// A null class or title matches anything. The class ignores ASCII case, the title does not: class
// "VELMAR" finds the default instance, title "QUIMBEL" does not.
HWND HeadlessBackend::FindForeignWindowLocked(const char16_t* className, const char16_t* title) {
  const HeadlessOtherInstance& o = profile.otherInstance;
  if (!o.running) return nullptr;
  if (className != nullptr && !SameIgnoringCase(o.className, className)) return nullptr;
  if (title != nullptr && o.windowTitle != title) return nullptr;
  return kOtherInstanceWindow;
}

bool HeadlessBackend::IsForeignWindowLocked(HWND window) {
  return profile.otherInstance.running && window == kOtherInstanceWindow;
}

BOOL HeadlessBackend::ForeignCallLocked(HWND window, const char* call, UINT message, WPARAM wParam, LPARAM) {
  RecordLocked(call, window, message, static_cast<int64_t>(wParam));
  return TRUE;
}

// ---- Script ----

void HeadlessBackend::AddScriptLocked(uint32_t at, std::function<void()> deliverLocked) {
  script.push_back(ScriptEvent{at, scriptSequence++, std::move(deliverLocked)});
  // Waiters must block again so that the next clock jump takes the new event into account.
  Wake();
}

// An overdue event gives a tick before the current one, which Block treats as due now.
bool HeadlessBackend::NextScriptTimeLocked(uint32_t* at) {
  if (script.empty()) return false;
  uint32_t current = Now();
  int64_t best = INT64_MAX;
  for (const ScriptEvent& e : script) best = std::min<int64_t>(best, static_cast<int32_t>(e.at - current));
  *at = current + static_cast<uint32_t>(best);
  return true;
}

void HeadlessBackend::DeliverDueLocked() {
  for (;;) {
    uint32_t current = Now();
    auto next = script.end();
    for (auto it = script.begin(); it != script.end(); ++it) {
      if (!TickReached(current, it->at)) continue;
      // Earliest time first, then lowest sequence: events (60010, 5), (60010, 3) and (60005, 9)
      // run as 9, 3, 5.
      if (next == script.end() || static_cast<int32_t>(it->at - next->at) < 0 ||
          (it->at == next->at && it->sequence < next->sequence)) {
        next = it;
      }
    }
    if (next == script.end()) return;
    // Moved out and erased before it runs, because the action may add events and so invalidate the
    // iterator. The scan then restarts, so an added event that is already due runs in this same
    // call.
    std::function<void()> deliver = std::move(next->deliverLocked);
    script.erase(next);
    deliver();
  }
}
