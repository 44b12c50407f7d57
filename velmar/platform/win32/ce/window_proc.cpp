/*
 * Runs every message of the main window under an exception guard: MainWindowProc packs the
 * arguments, RunGuarded passes them to WindowProcBody, and a fault ends in the crash report and
 * ExitProcess. Timer ticks go through OnTimer to RunClock and then RenderFrame, while keys and pen
 * are translated before the screen sees them. The handlers share gCurrentScreen, which may be null
 * or change during a step, so it is read afresh and tested. The focus messages set and clear
 * gWindowInactive, which holds back all timer work.
 */
#include "velmar/platform/win32/ce/window_proc.h"

#include <cstdio>

#include "device/debug_output.h"
#include "device/device_facts.h"
#include "device/gapi.h"
#include "device/message_box.h"
#include "device/process.h"
#include "device/shell.h"
#include "device/structured_exceptions.h"
#include "device/time_services.h"
#include "device/window_messages.h"
#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/scene.h"
#include "velmar/platform/win32/ce/app_shell.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/input_translation.h"
#include "velmar/platform/win32/ce/key_map.h"
#include "velmar/platform/win32/ce/power_watcher.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/system/crash_report.h"
#include "velmar/system/fatal_error.h"
#include "velmar/system/memory_reserve.h"

int32_t gOsClass = 0;

namespace {

// Virtual key that the screens never see (it still passes the translation).
constexpr int32_t IgnoredVirtualKey = 0x84;

// The deferred part of a memory purge, run only between pieces of work.
inline void Maintain() {
  if (MemoryReserve::IsPurgePending()) MemoryReserve::Maintain();
}

// Tick-count times compare by signed difference, so the wrap of the 32-bit count and the small counts
// just after a device start order correctly.
inline bool IsBefore(uint32_t time, uint32_t now) { return static_cast<int32_t>(now - time) > 0; }
// Strictly greater: with time 1000, now 3000 is still caught up step by step, and now 3001 is long
// before.
inline bool IsLongBefore(uint32_t time, uint32_t now) {
  return static_cast<int32_t>(now - time) > static_cast<int32_t>(MaxCatchUpMs);
}

void PlaceFullScreen(HWND window) {
  SetWindowPos(window, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0);
}

// The 5.0 and 5.1 test has to stand ahead of the plain major 5 test, which would otherwise take
// those versions too.
int32_t OsClassOf(DWORD major, DWORD minor) {
  if (major == 4) return 1;
  if (major == 5 && minor <= 1) return 2;
  if (major == 5) return 3;
  return 100;
}

// Runs the due steps of one of the current screen's clocks. The current screen is read again before every
// step: a step may change the screen, and the old one's scenes are gone after its Leave.
template <void (Screen::*Step)(), uint32_t Screen::*Next, uint32_t Screen::*Period>
int32_t RunClock(uint32_t now, bool zeroMeansStopped) {
  Screen* screen = gCurrentScreen;
  if (screen == nullptr) return 0;
  uint32_t& next = screen->*Next;
  // Puts the due time one period back, so that one step is due at once. With now 10000 and a
  // period of 40 it becomes 9960; the step moves it to 10000, which is no longer before now.
  if ((zeroMeansStopped && next == 0) || IsLongBefore(next, now)) next = now - screen->*Period;
  int32_t steps = 0;
  for (;;) {
    screen = gCurrentScreen;
    if (screen == nullptr) break;
    uint32_t& due = screen->*Next;
    // Tested again for each step, because the step before may have stopped the clock or brought in
    // a screen whose clock is still 0.
    if (zeroMeansStopped && due == 0) break;
    if (!IsBefore(due, now)) break;
    Maintain();
    // Advanced before the step, since the reference may point into a dead screen afterwards.
    // Adding the period instead of taking now keeps the rate: due 100, period 40, now 190 gives
    // three steps and leaves 220.
    due += screen->*Period;
    (screen->*Step)();
    ++steps;
  }
  return steps;
}

// Closes the engine and the window; the message loop then ends through WM_DESTROY.
void CloseMainWindow(HWND window) {
  // The screen pointer is cleared before DestroyWindow, which sends messages into this window
  // procedure while it runs; their handlers then find null and leave the shut-down engine alone.
  EngineShutdown();
  gCurrentScreen = nullptr;
  DestroyWindow(window);
  GXCloseInput();
}

LRESULT OnTimer(HWND window, uintptr_t timerId) {
  uint32_t now = GetTickCount();
  Maintain();
  // Returns before the startup timer is killed, so a start that falls into an inactive spell is
  // tried again at that timer's next tick.
  if (gWindowInactive) return 0;
  if (timerId == TimerFullScreen || timerId == TimerStartup) {
    PlaceFullScreen(window);
    SHFullScreen(window, FullScreenFlags);
    SetFocus(window);
  }
  if (timerId == TimerStartup) {
    // A timer repeats until it is killed; stopping it ahead of EngineStartup keeps a later tick
    // from starting the engine twice.
    KillTimer(window, TimerStartup);
    if (!EngineStartup()) {
      // Nothing more starts: what the start-up made is given back and the program ends.
      CloseMainWindow(window);
      return 0;
    }
    SetTimer(window, TimerFrame, TimerFramePeriod, nullptr);
    LoadKeyMap();
    return 0;
  }
  if (gCurrentScreen == nullptr) return 1;
  int32_t steps = RunClock<&Screen::Update, &Screen::nextUpdate, &Screen::updatePeriod>(now, true);
  // Here a due time of 0 is an ordinary time, not a stopped clock as it is for Update.
  steps += RunClock<&Screen::Tick, &Screen::nextTick, &Screen::tickPeriod>(now, false);
  if (steps > 0 && gCurrentScreen != nullptr) RenderFrame();
  Maintain();
  PollHook(0);
  if (timerId == TimerFrame) {
    // Setting the timer anew after the work counts the next period from the end of this frame, not
    // from its start.
    KillTimer(gMainWindow, TimerFrame);
    SetTimer(gMainWindow, TimerFrame, TimerFramePeriod, nullptr);
  }
  return 1;
}

// Translation comes first and sees every key message, even without a screen. The arrow is rotated
// before the game key is looked up, so both codes handed to the screen agree with the turned
// picture. Held keys are updated ahead of the screen's OnKey, which can then rely on them.
void OnKey(UINT message, WPARAM wParam, LPARAM lParam, bool down) {
  if (down) Maintain();
  int32_t vk = TranslateKey(message, static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam));
  if (vk == 0) return;
  if (!down) Maintain();
  vk = RotateArrowKey(vk);
  int32_t gameKey = VirtualKeyToGameKey(vk);
  Screen* screen = gCurrentScreen;
  if (screen == nullptr || vk == IgnoredVirtualKey) return;
  int32_t event = down ? InputKeyDown : InputKeyUp;
  screen->UpdateHeldKeys(event, gameKey, vk);
  screen->OnKey(event, gameKey, vk);
}

void OnStylus(HWND window, UINT message, LPARAM lParam) {
  Maintain();
  int32_t x = LOWORD(static_cast<uintptr_t>(lParam));
  int32_t y = HIWORD(static_cast<uintptr_t>(lParam));
  TransformPen(&x, &y);
  int32_t event = InputPenMove;
  if (message == WM_LBUTTONDOWN) {
    // Capture keeps moves and the release coming to this window when the pen slides off it, so a
    // pen-down gets its pen-up.
    SetCapture(window);
    event = InputPenDown;
  } else if (message == WM_LBUTTONUP) {
    ReleaseCapture();
    event = InputPenUp;
  }
  if (gCurrentScreen != nullptr) gCurrentScreen->OnPointer(event, x, y);
}

ScreenManager* CurrentManager() { return gCurrentScreen != nullptr ? gCurrentScreen->manager : nullptr; }

LRESULT WindowProcBody(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      gMainWindow = window;
      OSVERSIONINFOW version{};
      // GetVersionExW requires the structure's size to be filled in; if the call fails, the zeroed
      // version gives class 100.
      version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
      GetVersionExW(&version);
      gOsClass = OsClassOf(version.dwMajorVersion, version.dwMinorVersion);
      SetTimer(window, TimerFullScreen, TimerFullScreenPeriod, nullptr);
      GXOpenInput();
      SetTimer(window, TimerStartup, TimerStartupPeriod, nullptr);
      SHFullScreen(window, FullScreenFlags);
      return 1;
    }
    case WM_TIMER:
      return OnTimer(window, wParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKey(message, wParam, lParam, true);
      return 1;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // A system key's release clears its held bit like any other key's.
      OnKey(WM_KEYUP, wParam, lParam, false);
      return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      OnStylus(window, message, lParam);
      return 1;
    case WM_KILLFOCUS:
      GXCloseInput();
      // Only the change to inactive is reported, so a repeated WM_KILLFOCUS does not reach the
      // manager twice.
      if (!gWindowInactive) {
        gWindowInactive = 1;
        if (ScreenManager* manager = CurrentManager()) manager->OnFocusLost();
      }
      return 0;
    case WM_SETFOCUS: {
      GXOpenInput();
      if (gWindowInactive) {
        if (ScreenManager* manager = CurrentManager()) manager->OnFocusRegained();
      }
      // The flag is still set while the manager is told, so a timer message handled inside that
      // call does no work. It is read again because a nested WM_SETFOCUS may already have cleared
      // it.
      if (!gWindowInactive) return 0;
      gWindowInactive = 0;
      ShowWindow(window, SW_SHOW);
      PlaceFullScreen(window);
      SHFullScreen(window, FullScreenFlags);
      if (gCurrentScreen != nullptr) {
        if (Scene* first = gCurrentScreen->FirstScene()) first->InvalidateAll();
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint validates the update region; without it and the matching EndPaint, WM_PAINT
      // would keep coming.
      HDC dc = BeginPaint(window, &paint);
      Scene* first = gCurrentScreen != nullptr ? gCurrentScreen->FirstScene() : nullptr;
      if (first != nullptr) {
        first->InvalidateAll();
        // This marks everything as changed, and the pixels follow with a later present. Without a
        // scene nothing would follow, hence the black fill below.
        if (gCurrentScreen->display != nullptr) gCurrentScreen->display->ForceFullRedraw(dc);
      } else {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      EndPaint(window, &paint);
      return 1;
    }
    case WM_ERASEBKGND:
      if (gCurrentScreen != nullptr) gCurrentScreen->dirtyGrid.MarkAll();
      // A nonzero result tells the system that the background is dealt with, so it does not count
      // as still to be erased.
      return 1;
    case WM_IME_SETCONTEXT:
      if (wParam == 1 && static_cast<uint32_t>(lParam) == 0xC000000Fu) {
        SetForegroundWindow(window);
        PlaceFullScreen(window);
        SHFullScreen(window, FullScreenFlags);
        SetFocus(window);
        if (gCurrentScreen != nullptr) RenderFrame();
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      char text[160];
      std::snprintf(text, sizeof(text), "WM_NOTIFY (ctl: %08x), code: %08x, from: %08x, %08x\n",
                    static_cast<uint32_t>(wParam), header ? header->code : 0u,
                    header ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(header->hwndFrom)) : 0u,
                    header ? static_cast<uint32_t>(header->idFrom) : 0u);
      // The same length as the narrow buffer, because NarrowToWide is given no capacity; snprintf
      // has already bounded the text.
      char16_t wide[160];
      NarrowToWide(wide, text);
      OutputDebugStringW(wide);
      return 1;
    }
    case MsgActivate:
      SetForegroundWindow(gMainWindow);
      SetFocus(gMainWindow);
      return 0;
    case MsgBringToFront:
      if (wParam == BringToFrontWParam && lParam == BringToFrontLParam) {
        ShowWindow(gMainWindow, SW_SHOW);
        SetForegroundWindow(gMainWindow);
      }
      return 1;
    case MsgPowerSuspend:
      if (ScreenManager* manager = CurrentManager()) manager->OnSuspend();
      return 1;
    case MsgPowerResume:
      if (ScreenManager* manager = CurrentManager()) manager->OnResume();
      return 1;
    case MsgPcCommand:
      // Just the low 16 bits carry the command: wParam 0x10003 is command 3.
      HandlePcCommand(window, static_cast<uint32_t>(wParam & 0xFFFF));
      return 1;
    case WM_CLOSE:
      CloseMainWindow(window);
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 1;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Carries the four arguments through the single pointer that RunGuarded hands on.
struct WindowMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

intptr_t RunWindowProcBody(void* argument) {
  const WindowMessage* m = static_cast<const WindowMessage*>(argument);
  return WindowProcBody(m->window, m->message, m->wParam, m->lParam);
}

// Logging is done here because the filter is given the code, address and context, which the
// handler does not receive.
int WindowProcExceptionFilter(const ExceptionInfo* info) {
  return LogException(info->code, info->address, info->context);
}

intptr_t WindowProcExceptionHandler(void*) {
  WriteCrashReport();
  MessageBoxW(gMainWindow, u"Exception occured\nCallstack dumped to \\crash.txt", MainWindowTitle,
              MB_OK | MB_ICONEXCLAMATION);
  // ExitProcess does not return, so no message is handled after a fault and the function needs no
  // result.
  ExitProcess(0);
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowMessage m{window, message, wParam, lParam};
  return RunGuarded(RunWindowProcBody, &m, WindowProcExceptionFilter, WindowProcExceptionHandler);
}

void HandlePcCommand(HWND window, uint32_t command) {
  switch (command) {
    case 1:
    case 2:
    case 4:
      gRestartPending = 1;
      // Posted, not called, so the window closes in a later message, after this command has been
      // answered.
      PostMessageW(gMainWindow, WM_CLOSE, 0, 0);
      break;
    case 3:
      PostMessageW(window, WM_CLOSE, 0, 0);
      break;
    case 5:
      break;
    default:
      MessageBoxW(nullptr, u"Unsupported PC command!", MainWindowTitle, MB_OK);
      break;
  }
}
