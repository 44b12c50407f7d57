// The headless backend's state, shared by its source files (not for tests: they use headless.h).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/core/backend.h"
#include "device/headless/headless.h"

class HeadlessBackend : public DeviceBackend {
 public:
  const char* Name() const override { return "headless"; }
  uint32_t Now() override;
  void LocalTime(SYSTEMTIME* time) override;
  BlockResult Block(std::unique_lock<std::mutex>& lock, bool hasDeadline, uint32_t deadline,
                    bool messageLoop) override;
  void Wake() override;
  void ThreadStarted() override;
  void ThreadEnded() override;
  int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) override;
  [[noreturn]] void Exit(UINT code) override;
  void DebugOutput(LPCWSTR text) override;
  void DebugBreakNow() override;

  void PollLocked() override;
  bool LoopShouldEndLocked() override { return timeLimitReached; }
  void OnDeadlockLocked(const char* where) override;
  void RecordLocked(const char* name, HWND window, int64_t a, int64_t b) override;
  bool FlushFailsLocked(bool folder) override;
  Facts FactsLocked() override;
  DWORD RotationLocked() override { return rotation; }
  void SetRotationLocked(DWORD r) override { rotation = r; }
  bool RawFrameBufferLocked(RawFrameBufferInfo* info) override;
  int GapiOpenDisplayLocked(HWND window, DWORD flags) override;
  int GapiCloseDisplayLocked() override;
  GXDisplayProperties GapiPropertiesLocked() override;
  void* GapiBeginDrawLocked() override;
  int GapiEndDrawLocked() override;
  int GapiOpenInputLocked() override;
  int GapiCloseInputLocked() override;
  void* FixedFrameBufferLocked() override;
  void FullScreenLocked(HWND, DWORD flags) override { fullScreenFlags = flags; }
  bool AcquireNamedLockLocked(const std::u16string& name) override;
  void ReleaseNamedLockLocked(const std::u16string& name) override;
  HWND FindForeignWindowLocked(const char16_t* className, const char16_t* title) override;
  bool IsForeignWindowLocked(HWND window) override;
  BOOL ForeignCallLocked(HWND window, const char* call, UINT message, WPARAM wParam, LPARAM lParam) override;

  // A frame buffer in memory between guard bands.
  struct FrameStore {
    std::vector<uint8_t> bytes;
    size_t base = 0;  // offset of pixel (0, 0)
    int32_t width = 0;
    int32_t height = 0;
    int32_t xPitch = 0;
    int32_t yPitch = 0;
    size_t lowest = 0;   // first byte of the pixel area
    size_t highest = 0;  // one past its last byte
    void Make(int32_t w, int32_t h, int32_t xp, int32_t yp, uint32_t guard);
    HeadlessFrame Read(const std::vector<uint8_t>& from) const;
    bool GuardsIntact() const;
  };

  struct ScriptEvent {
    uint32_t at;
    uint64_t sequence;
    std::function<void()> deliverLocked;
  };
  void AddScriptLocked(uint32_t at, std::function<void()> deliverLocked);
  void DeliverDueLocked();
  bool NextScriptTimeLocked(uint32_t* at);

  // All below guarded by gDeviceLock.
  void ResetLocked();

  void SetNowLocked(uint32_t tick);

  std::mutex clockLock;  // guards `now` alone, so GetTickCount needs no gDeviceLock
  uint32_t now = 60000;
  uint32_t startTime = 60000;
  int threadsAlive = 1;  // the program's main thread plus the running CreateThread threads
  int threadsBlocked = 0;
  std::multiset<uint32_t> deadlines;  // of the blocked threads that have one
  uint64_t generation = 0;            // bumped by every wake and clock move

  std::vector<HeadlessMessageBox> messageBoxes;
  std::vector<UINT> exitCodes;
  std::function<void(UINT)> exitHandler;
  std::u16string debugOutput;
  int debugBreaks = 0;

  HeadlessProfile profile;
  DWORD rotation = 0;
  std::vector<ScriptEvent> script;
  uint64_t scriptSequence = 0;
  bool timeLimitReached = false;
  bool starved = false;
  uint32_t messageBoxPump = 0;
  bool fileFlushesFail = false;
  bool folderFlushesFail = false;
  std::vector<HeadlessCall> calls;
  // A run of the program from the command line: message boxes and debugger output go to stderr as well, and
  // only what the program itself needs is kept (no call log, no debugger output; the records a test reads).
  bool commandLineRun = false;
  FrameStore gapi;
  FrameStore raw;
  std::vector<uint8_t> lastPresented;
  int endDrawCount = 0;
  bool displayOpen = false;
  bool inputOpen = false;
  DWORD fullScreenFlags = 0;
};

HeadlessBackend& Headless();

// The stand-in handle of the other instance's main window.
extern const HWND kOtherInstanceWindow;
