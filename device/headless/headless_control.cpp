// The control API of the headless backend (device/headless/headless.h): reset, script and readbacks.
#include <cstring>

#include "device/core/kernel_core.h"
#include "device/core/window_core.h"
#include "device/device_facts.h"
#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless_backend.h"
#include "device/library_lookup.h"
#include "device/power_notifications.h"
#include "device/random.h"

// Prepares a fresh run in a fixed order: the backend is made current, the registry is emptied and
// refilled from the profile, then the shared state is reset. Clearing first means entries from an
// earlier profile, or ones a test removed, leave no trace. With powerFunctions or rotationFunction
// false the names are never registered, so a lookup by name finds nothing, as on a platform
// without them.
void HeadlessReset(const HeadlessProfile& profile) {
  SetCurrentBackend(&Headless());
  DeviceClearFunctions();
  if (profile.powerFunctions) {
    DeviceRegisterFunction(u"coredll.dll", u"CreateMsgQueue", reinterpret_cast<FARPROC>(&CreateMsgQueue));
    DeviceRegisterFunction(u"coredll.dll", u"ReadMsgQueue", reinterpret_cast<FARPROC>(&ReadMsgQueue));
    DeviceRegisterFunction(u"coredll.dll", u"CloseMsgQueue", reinterpret_cast<FARPROC>(&CloseMsgQueue));
    DeviceRegisterFunction(u"coredll.dll", u"RequestPowerNotifications",
                           reinterpret_cast<FARPROC>(&RequestPowerNotifications));
    DeviceRegisterFunction(u"coredll.dll", u"StopPowerNotifications",
                           reinterpret_cast<FARPROC>(&StopPowerNotifications));
  }
  if (profile.rotationFunction) {
    DeviceRegisterFunction(u"coredll.dll", u"ChangeDisplaySettingsEx",
                           reinterpret_cast<FARPROC>(&ChangeDisplaySettingsEx));
  }
  // 1 is also the generator's starting seed, so a run after a reset draws the same numbers as a
  // new process: the state becomes 214013 + 2531011 = 2745024, and bits 16..30 give 41 first.
  PlatformSrand(1);
  HeadlessAudioKit()->Reset();
  // gDeviceLock is a plain std::mutex, so a thread that holds it must not lock it again. The
  // functions named Locked expect it to be held already.
  std::lock_guard<std::mutex> lock(gDeviceLock);
  ResetWindowsLocked();
  ResetKernelObjectsLocked();
  // Stored before ResetLocked, so whatever that reset reads from the profile is the new one.
  Headless().profile = profile;
  Headless().ResetLocked();
}

void HeadlessRunFromCommandLine() {
  HeadlessAudioKit()->keepCalls = false;
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().commandLineRun = true;
}

HeadlessProfile HeadlessCurrentProfile() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().profile;
}

// Only schedules the key. The target window is looked up when the entry runs, so focus changes
// that happen before then count. The entry calls Locked functions without locking, so it relies on
// being run with gDeviceLock held.
void HeadlessScriptKey(uint32_t at, UINT virtualKey, bool down, bool repeat) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().AddScriptLocked(at, [=] {
    HWND target = KeyTargetLocked();
    if (target == nullptr) {
      Headless().RecordLocked("DroppedKey", nullptr, virtualKey, down);
      return;
    }
    // The low word is a repeat count of 1. A first press sends just that, a held key adds the
    // previous-state bit, and a release adds both bits whatever `repeat` says.
    uint32_t bits = 1;
    if (!down || repeat) bits |= KeyPreviousStateBit;
    if (!down) bits |= KeyTransitionBit;
    PostLocked(target, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, static_cast<LPARAM>(bits));
  });
}

void HeadlessScriptStylus(uint32_t at, UINT message, int x, int y) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().AddScriptLocked(at, [=] {
    HWND target = StylusTargetLocked();
    if (target == nullptr) return;
    // Only the release reports the button as up; a scripted move therefore counts as a drag with
    // the stylus down.
    WPARAM keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
    // Each coordinate is cut to 16 bits: x = -1, y = 5 gives 0x0005FFFF, and the receiver gets -1
    // back only by reading the low word as signed.
    PostLocked(target, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  });
}

void HeadlessScriptFocusLost(uint32_t at) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().AddScriptLocked(at, [] { FocusLostLocked(); });
}

void HeadlessScriptFocusRegained(uint32_t at) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().AddScriptLocked(at, [] { FocusRegainedLocked(); });
}

void HeadlessScriptPaint(uint32_t at) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().AddScriptLocked(at, [] { InvalidateAllLocked(); });
}

void HeadlessScriptMessage(uint32_t at, const std::u16string& className, const std::u16string& windowTitle,
                           UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  // The strings are captured by value, so the caller's may be gone when the entry runs. The window
  // is also searched for only then; if there is none, the message is dropped without a record.
  Headless().AddScriptLocked(at, [=] {
    HWND target = FindOwnWindowLocked(className.c_str(), windowTitle.c_str());
    if (target != nullptr) PostLocked(target, message, wParam, lParam);
  });
}

void HeadlessScriptPower(uint32_t at, DWORD kind, DWORD flags, const std::u16string& stateName) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().AddScriptLocked(at, [=] { BroadcastPowerLocked(kind, flags, stateName); });
}

void HeadlessScriptCall(uint32_t at, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  // The action is queued instead of called here, because the entry runs under gDeviceLock: an
  // action that used one of the locking functions of this file would lock the mutex twice.
  Headless().AddScriptLocked(at, [action = std::move(action)] { QueueSystemSendLocked(action); });
}

void HeadlessSetTimeLimit(uint32_t at) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  // The limit is an ordinary script entry that stops nothing by itself. The flag is set before
  // Wake, so a woken thread that takes the lock finds it true.
  Headless().AddScriptLocked(at, [] {
    Headless().timeLimitReached = true;
    Headless().Wake();
  });
}

bool HeadlessTimeLimitReached() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().timeLimitReached;
}

bool HeadlessStarved() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().starved;
}

void HeadlessSetMessageBoxPump(uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().messageBoxPump = milliseconds;
}

// Returns a copy made under the lock; calls recorded later do not show up in it.
std::vector<HeadlessCall> HeadlessCalls() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().calls;
}

int HeadlessCountCalls(const std::string& name) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  int n = 0;
  for (const HeadlessCall& c : Headless().calls) n += c.name == name ? 1 : 0;
  return n;
}

void HeadlessClearCalls() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().calls.clear();
}

// Both switches are overwritten by each call, so passing false twice ends the failures, and
// changing one means repeating the other.
void HeadlessFailFlushes(bool fileFlushes, bool folderFlushes) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().fileFlushesFail = fileFlushes;
  Headless().folderFlushesFail = folderFlushes;
}

HWND HeadlessOtherInstanceWindow() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().profile.otherInstance.running ? kOtherInstanceWindow : nullptr;
}

HeadlessFrame HeadlessGapiScreen() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().gapi.Read(Headless().gapi.bytes);
}

// Uses the layout of the gapi store but the bytes of lastPresented, so it can differ from
// HeadlessGapiScreen once drawing has gone on.
HeadlessFrame HeadlessLastPresentedFrame() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().gapi.Read(Headless().lastPresented);
}

int HeadlessEndDrawCount() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().endDrawCount;
}

HeadlessFrame HeadlessRawScreen() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().raw.Read(Headless().raw.bytes);
}

void HeadlessFillFrameBuffers(uint16_t value) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  // The list holds pointers because a list of the stores themselves would be filled with copies.
  for (HeadlessBackend::FrameStore* f : {&Headless().gapi, &Headless().raw}) {
    for (int32_t y = 0; y < f->height; ++y) {
      for (int32_t x = 0; x < f->width; ++x) {
        // `base` is the byte offset of pixel (0, 0) and the pitches are byte steps: with base 100,
        // xPitch 2 and yPitch 480, pixel (3, 2) lies at 100 + 6 + 960 = 1066. Bytes outside the
        // width by height pixels are not written.
        memcpy(f->bytes.data() + f->base + int64_t(x) * f->xPitch + int64_t(y) * f->yPitch, &value, 2);
      }
    }
  }
}

bool HeadlessGuardBandsIntact() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().gapi.GuardsIntact() && Headless().raw.GuardsIntact();
}

bool HeadlessDisplayOpen() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().displayOpen;
}

bool HeadlessInputOpen() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().inputOpen;
}

DWORD HeadlessFullScreenFlags() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().fullScreenFlags;
}

DWORD HeadlessDisplayRotation() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().rotation;
}

void HeadlessSetTime(uint32_t tick) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  Headless().SetNowLocked(tick);
  // The start time moves with the clock, so the time elapsed since the start is 0 after this call.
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

// Reading does not empty the text, so a second call returns the earlier output again.
std::u16string HeadlessDebugOutput() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().debugOutput;
}

int HeadlessDebugBreaks() {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  return Headless().debugBreaks;
}
