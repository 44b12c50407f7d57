// Windows, the message queue, timers, focus and painting (see device/window_messages.h).
#include <algorithm>

#include "device/core/backend.h"
#include "device/core/window_core.h"
#include "device/window_messages.h"

namespace {

using Lock = std::unique_lock<std::mutex>;

char16_t AsciiLower16(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameNameIgnoringCase(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (AsciiLower16(a[i]) != AsciiLower16(b[i])) return false;
  }
  // Both must end together, so "Edit" does not match "EditBox".
  return i == a.size() && b[i] == 0;
}

std::u16string Copy(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// Call with gDeviceLock held. The pointer survives changes to other windows but not the removal of
// its own, so look the window up again after the lock has been released.
WindowRecord* Find(HWND window) {
  auto it = Windows().windows.find(HandleId(window));
  return it == Windows().windows.end() ? nullptr : &it->second;
}

WNDPROC ProcOf(HWND window) {
  WindowRecord* w = Find(window);
  return w != nullptr ? w->proc : nullptr;
}

bool Matches(const MSG& m, HWND filter, UINT low, UINT high) {
  // Messages posted without a window have a null hwnd and pass only when there is no filter.
  if (filter != nullptr && m.hwnd != filter) return false;
  // A range of 0 to 0 means every message.
  if (low == 0 && high == 0) return true;
  return m.message >= low && m.message <= high;
}

bool InRange(UINT message, UINT low, UINT high) {
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

void Fill(MSG* out, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (out == nullptr) return;
  out->hwnd = window;
  out->message = message;
  out->wParam = wParam;
  out->lParam = lParam;
  // A posted message carries the time it was posted; paint and timer messages carry the time they
  // were retrieved.
  out->time = CurrentBackend().Now();
  out->pt = POINT{0, 0};
}

// Changes the focus and sends the two messages (the lock is released around the sends).
HWND ChangeFocus(Lock& lock, HWND window) {
  WindowSystem& ws = Windows();
  HWND old = WindowHandle(ws.focus);
  if (old == window) return old;
  // Stored before the messages go out, so GetFocus inside WM_KILLFOCUS already gives the new
  // window.
  ws.focus = HandleId(window);
  // Window procedures call back into functions that take gDeviceLock; holding it here would lock
  // the thread against itself.
  lock.unlock();
  if (old != nullptr) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  lock.lock();
  // The WM_KILLFOCUS handler may have destroyed the new window or moved the focus on. WM_SETFOCUS
  // is then left out, as it would announce a focus the window does not have.
  bool stillOurs = window != nullptr && Windows().focus == HandleId(window) && Find(window) != nullptr;
  lock.unlock();
  if (stillOurs) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  lock.lock();
  return old;
}

// Finds the next message. `wait`: block until one comes; `until`: give up (FALSE) at that tick count.
// Returns 1 for a message, 0 for WM_QUIT (or the end of the loop), -1 for none.
int Retrieve(MSG* out, HWND filter, UINT low, UINT high, bool remove, bool wait, const uint32_t* until) {
  DeviceBackend& backend = CurrentBackend();
  Lock lock(gDeviceLock);
  WindowSystem& ws = Windows();
  // Each round tries the sources in a fixed order: system sends, posted messages, quit, painting,
  // timers. Painting and timers therefore wait until no matching posted message is left. Any wait
  // ends in a new round from the top.
  for (;;) {
    backend.PollLocked();
    if (!ws.systemSends.empty()) {
      // Taken off the queue before the lock is released, because the action may itself run a
      // message loop, which would otherwise find it again.
      std::function<void()> action = std::move(ws.systemSends.front());
      ws.systemSends.pop_front();
      lock.unlock();
      action();
      lock.lock();
      // Starts over, since the action may have queued, posted or destroyed something.
      continue;
    }
    // A modal loop skips this check and ends by its own time limit.
    if (until == nullptr && backend.LoopShouldEndLocked()) {
      Fill(out, nullptr, WM_QUIT, 0, 0);
      return 0;
    }
    for (auto it = ws.posted.begin(); it != ws.posted.end(); ++it) {
      if (Matches(*it, filter, low, high)) {
        if (out != nullptr) *out = *it;
        // The erase invalidates the iterator, so the function has to return right after it.
        if (remove) ws.posted.erase(it);
        return 1;
      }
    }
    // Reached only when no matching posted message is left. The window and range filters do not
    // apply to a quit.
    if (ws.quitPosted) {
      if (until != nullptr) return -1;  // a modal loop leaves the quit to the main loop
      Fill(out, nullptr, WM_QUIT, static_cast<WPARAM>(ws.quitCode), 0);
      // A peek without removal leaves the quit pending for the next call.
      if (remove) ws.quitPosted = false;
      return 0;
    }
    if (InRange(WM_PAINT, low, high)) {
      for (auto& [id, w] : ws.windows) {
        // WM_PAINT is not queued but made from the flag, and `remove` does not clear it. It comes
        // again until BeginPaint or DefWindowProcW resets needsPaint.
        if (w.needsPaint && w.visible && (filter == nullptr || HandleId(filter) == id)) {
          Fill(out, WindowHandle(id), WM_PAINT, 0, 0);
          return 1;
        }
      }
    }
    uint32_t now = backend.Now();
    TimerRecord* next = nullptr;
    if (InRange(WM_TIMER, low, high)) {
      for (TimerRecord& t : ws.timers) {
        if (filter != nullptr && HandleId(filter) != t.window) continue;
        // The signed difference keeps the order right when the tick count wraps: 0x10 less
        // 0xFFFFFFF0 is 0x20, so 0x10 counts as later. Timers due at the same tick go in the order
        // they were created.
        if (next == nullptr || static_cast<int32_t>(t.due - next->due) < 0 ||
            (t.due == next->due && t.order < next->order)) {
          next = &t;
        }
      }
    }
    if (next != nullptr && TickReached(now, next->due)) {
      // The callback travels in lParam, where DispatchMessageW picks it up.
      Fill(out, WindowHandle(next->window), WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc));
      if (remove) {
        // Counting from the due time keeps the rhythm; periods missed altogether are dropped. With
        // due 100 and period 50, a retrieval at 130 sets 150, but one at 260 finds 150 already
        // past and sets 310.
        next->due += next->period;
        if (TickReached(now, next->due)) next->due = now + next->period;
      }
      return 1;
    }
    if (!wait) return -1;
    // Looked at only when nothing else is ready, so a modal loop can run past its limit while
    // messages keep coming.
    if (until != nullptr && TickReached(now, *until)) return -1;
    bool hasDeadline = next != nullptr || until != nullptr;
    uint32_t deadline = 0;
    if (next != nullptr) deadline = next->due;
    // Waits for whichever comes first: a timer due at 500 and a limit of 300 give 300.
    if (until != nullptr && (next == nullptr || static_cast<int32_t>(*until - deadline) < 0)) deadline = *until;
    if (backend.Block(lock, hasDeadline, deadline, true) == BlockResult::Deadlock) {
      backend.OnDeadlockLocked("GetMessageW");
      // Nothing can wake this thread any more, so the loop is ended with a quit of code 0.
      Fill(out, nullptr, WM_QUIT, 0, 0);
      return 0;
    }
  }
}

}  // namespace

WindowSystem& Windows() {
  // Not deleted, so it outlasts static objects at exit.
  static WindowSystem* ws = new WindowSystem();
  return *ws;
}

bool WindowAliveLocked(HWND window) { return window != nullptr && Find(window) != nullptr; }

// Assigns in place: references from Windows() stay good, but pointers to window or timer records
// do not. Window numbers start again, so an old handle may name a new window.
void ResetWindowsLocked() { Windows() = WindowSystem(); }

bool PostLocked(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted and posts a message that belongs to no window.
  if (window != nullptr && Find(window) == nullptr) return false;
  MSG m;
  Fill(&m, window, message, wParam, lParam);
  Windows().posted.push_back(m);
  // A loop blocked in Retrieve has to wake to see the new message.
  CurrentBackend().Wake();
  return true;
}

void QueueSystemSendLocked(std::function<void()> action) {
  Windows().systemSends.push_back(std::move(action));
  CurrentBackend().Wake();
}

void FocusLostLocked() {
  WindowSystem& ws = Windows();
  // Guarded so that a second loss in a row does not overwrite the remembered window with 0.
  if (ws.foreground != 0) ws.lastForeground = ws.foreground;
  ws.foreground = 0;
  // The foreground changes at once, but the focus messages wait for the loop: the caller holds
  // gDeviceLock here, and no window procedure may run under it.
  QueueSystemSendLocked([] {
    Lock lock(gDeviceLock);
    ChangeFocus(lock, nullptr);
  });
}

void FocusRegainedLocked() {
  QueueSystemSendLocked([] {
    Lock lock(gDeviceLock);
    WindowSystem& ws = Windows();
    // Chosen when the action runs, not when it was queued, because the window may be destroyed in
    // between. DestroyWindow clears both fields, and the null target then ends the action.
    HWND target = WindowHandle(ws.foreground != 0 ? ws.foreground : ws.lastForeground);
    if (Find(target) == nullptr) return;
    ws.foreground = HandleId(target);
    ChangeFocus(lock, target);
  });
}

void InvalidateAllLocked() {
  for (auto& [id, w] : Windows().windows) {
    if (w.visible) {
      w.needsPaint = true;
      w.erase = true;
    }
  }
  CurrentBackend().Wake();
}

HWND KeyTargetLocked() { return WindowHandle(Windows().focus); }

HWND StylusTargetLocked() {
  WindowSystem& ws = Windows();
  // The capture wins over the foreground, so a stroke that leaves the window still reaches the one
  // that captured it.
  if (ws.capture != 0 && Find(WindowHandle(ws.capture)) != nullptr) return WindowHandle(ws.capture);
  if (ws.foreground != 0 && Find(WindowHandle(ws.foreground)) != nullptr) return WindowHandle(ws.foreground);
  return nullptr;
}

HWND FindOwnWindowLocked(const char16_t* className, const char16_t* title) {
  for (auto& [id, w] : Windows().windows) {
    // A window inside its WM_DESTROY no longer counts. The map is ordered by handle, so the
    // earliest window created wins.
    if (w.destroying) continue;
    if (className != nullptr && !SameNameIgnoringCase(w.className, className)) continue;
    if (title != nullptr && w.title != title) continue;
    return WindowHandle(id);
  }
  return nullptr;
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(gDeviceLock);
  auto& classes = Windows().classes;
  for (const WindowClassRecord& c : classes) {
    if (SameNameIgnoringCase(c.name, windowClass->lpszClassName)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  classes.push_back(WindowClassRecord{windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hInstance});
  // The class is already added, so the first one gets 0xC001; 0 is kept for failure.
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  if (className == nullptr) return FALSE;
  Lock lock(gDeviceLock);
  auto& classes = Windows().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (SameNameIgnoringCase(it->name, className)) {
      // Existing windows go on working, because each has its own copy of the class name and
      // procedure.
      classes.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  HWND window;
  WindowRecord* record;
  {
    // This scope ends before WM_CREATE is sent, since SendMessageW takes the lock itself.
    Lock lock(gDeviceLock);
    WindowSystem& ws = Windows();
    const WindowClassRecord* cls = nullptr;
    for (const WindowClassRecord& c : ws.classes) {
      if (className != nullptr && SameNameIgnoringCase(c.name, className)) cls = &c;
    }
    if (cls == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // The first window is 0x10010. Steps of 16 leave the low bit free, which WindowDc uses to mark
    // a device context.
    ws.nextWindow += 0x10;
    window = WindowHandle(ws.nextWindow);
    // The record must exist before WM_CREATE, or SendMessageW would find no procedure for the
    // window.
    record = &ws.windows[ws.nextWindow];
    *record = WindowRecord{cls->name, Copy(windowName), cls->proc, style, exStyle,
                           RECT{x, y, x + width, y + height}, (style & WS_VISIBLE) != 0, false, false, false};
  }
  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  // The window procedure refuses the window by returning -1; DestroyWindow then cleans up whatever
  // it had set up so far.
  if (SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  Lock lock(gDeviceLock);
  // The lock was free during WM_CREATE, so the record is looked up again instead of trusting
  // `record`.
  WindowRecord* w = Find(window);
  if (w == nullptr) return nullptr;  // destroyed during WM_CREATE
  if (parent == nullptr) CurrentBackend().WindowCreatedLocked(window, w->title);
  // Only a visible window without a parent takes the foreground and focus on creation.
  if (w->visible && parent == nullptr) {
    w->needsPaint = true;
    w->erase = true;
    Windows().foreground = HandleId(window);
    Windows().lastForeground = HandleId(window);
    // Releases the lock while it sends, so `w` must not be used after this.
    ChangeFocus(lock, window);
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  {
    Lock lock(gDeviceLock);
    WindowRecord* w = Find(window);
    // The flag makes a second DestroyWindow from inside the WM_DESTROY handler fail instead of
    // recursing.
    if (w == nullptr || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->destroying = true;
    w->visible = false;
  }
  // The record is still there, so the handler can ask for its rectangle, although IsWindow already
  // says FALSE.
  SendMessageW(window, WM_DESTROY, 0, 0);
  Lock lock(gDeviceLock);
  WindowSystem& ws = Windows();
  uintptr_t id = HandleId(window);
  // Cleaned up after the handler has run, so timers it set during WM_DESTROY go too.
  ws.timers.erase(std::remove_if(ws.timers.begin(), ws.timers.end(),
                                 [id](const TimerRecord& t) { return t.window == id; }),
                  ws.timers.end());
  ws.posted.erase(std::remove_if(ws.posted.begin(), ws.posted.end(), [window](const MSG& m) { return m.hwnd == window; }),
                  ws.posted.end());
  // The focus is just dropped: no WM_KILLFOCUS is sent and no other window takes over.
  if (ws.focus == id) ws.focus = 0;
  if (ws.capture == id) ws.capture = 0;
  if (ws.foreground == id) ws.foreground = 0;
  if (ws.lastForeground == id) ws.lastForeground = 0;
  ws.windows.erase(id);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  Lock lock(gDeviceLock);
  WindowRecord* w = Find(window);
  return w != nullptr && !w->destroying ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      Lock lock(gDeviceLock);
      if (WindowRecord* w = Find(window)) {
        // Stands in for BeginPaint; without it Retrieve would return the same WM_PAINT without
        // end.
        w->needsPaint = false;
        w->erase = false;
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, so BeginPaint leaves fErase at 0.
      return 1;
    default:
      return 0;
  }
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    Lock lock(gDeviceLock);
    // The procedure is copied under the lock and called after its release, on the caller's own
    // thread and past the queue. The handler is thus free to call any function here.
    proc = ProcOf(window);
    if (proc == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  return proc(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock(gDeviceLock);
  DeviceBackend& backend = CurrentBackend();
  if (window != nullptr && backend.IsForeignWindowLocked(window)) {
    return backend.ForeignCallLocked(window, "PostMessageW", message, wParam, lParam);
  }
  WindowRecord* w = Find(window);
  // Stricter than PostLocked: a window that is being destroyed is refused as well.
  if (window != nullptr && (w == nullptr || w->destroying)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostLocked(window, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  Lock lock(gDeviceLock);
  // A flag and not a queue entry, so messages posted even after this call are still delivered
  // before WM_QUIT.
  Windows().quitPosted = true;
  Windows().quitCode = exitCode;
  CurrentBackend().Wake();
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  // Both a quit and a deadlock give FALSE, which ends the usual loop.
  return Retrieve(msg, window, filterMin, filterMax, true, true, nullptr) > 0 ? TRUE : FALSE;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  // A quit counts as a message here, so only -1 gives FALSE; the caller has to check for WM_QUIT
  // itself.
  return Retrieve(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false, nullptr) >= 0 ? TRUE
                                                                                                        : FALSE;
}

// Runs the message loop until the tick count reaches `until` (modal message boxes); internal.
void RunModalLoopUntil(uint32_t until) {
  // Windows keep painting and timers keep firing meanwhile. The loop also stops early on a pending
  // quit, which stays for the main loop.
  MSG m;
  while (Retrieve(&m, nullptr, 0, 0, true, true, &until) > 0) DispatchMessageW(&m);
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer with a callback goes past the window procedure, and so works without a window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  // A message posted to no window has no procedure to go to and is dropped.
  if (msg->hwnd == nullptr) return 0;
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

uintptr_t SetTimer(HWND window, uintptr_t id, UINT periodMs, TIMERPROC proc) {
  Lock lock(gDeviceLock);
  WindowSystem& ws = Windows();
  DeviceBackend& backend = CurrentBackend();
  if (window != nullptr && !WindowAliveLocked(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // With a period of 0 the timer would be due again at every look.
  uint32_t period = periodMs == 0 ? 1 : periodMs;
  uintptr_t key = HandleId(window);
  if (window == nullptr) {
    bool existing = false;
    // Without a window, the caller's id counts only if it names a running timer of this kind.
    // Otherwise a new one is given out, from 0x7001 up.
    for (const TimerRecord& t : ws.timers) existing |= (t.window == 0 && t.id == id && id != 0);
    if (!existing) id = ++ws.nextThreadTimer;
  }
  backend.RecordLocked("SetTimer", window, static_cast<int64_t>(id), period);
  uint32_t due = backend.Now() + period;
  for (TimerRecord& t : ws.timers) {
    // The same window and id restart the existing timer with a new period and callback; it keeps
    // its place among timers due together.
    if (t.window == key && t.id == id) {
      t.period = period;
      t.due = due;
      t.proc = proc;
      backend.Wake();
      // A window's timer may have id 0, but a return of 0 means failure, so 1 is returned.
      // KillTimer still needs the 0.
      return id != 0 ? id : 1;
    }
  }
  ws.timers.push_back(TimerRecord{key, id, period, due, proc, ws.timerOrder++});
  backend.Wake();
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, uintptr_t id) {
  Lock lock(gDeviceLock);
  WindowSystem& ws = Windows();
  CurrentBackend().RecordLocked("KillTimer", window, static_cast<int64_t>(id), 0);
  uintptr_t key = HandleId(window);
  for (auto it = ws.timers.begin(); it != ws.timers.end(); ++it) {
    if (it->window == key && it->id == id) {
      ws.timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

HWND SetFocus(HWND window) {
  Lock lock(gDeviceLock);
  DeviceBackend& backend = CurrentBackend();
  if (window != nullptr && backend.IsForeignWindowLocked(window)) {
    backend.ForeignCallLocked(window, "SetFocus", 0, 0, 0);
    // Our own focus does not change when the call is meant for another program's window.
    return WindowHandle(Windows().focus);
  }
  if (window != nullptr && !WindowAliveLocked(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  backend.RecordLocked("SetFocus", window, 0, 0);
  // A null window takes the focus away without giving it to another.
  return ChangeFocus(lock, window);
}

HWND GetFocus() {
  Lock lock(gDeviceLock);
  return WindowHandle(Windows().focus);
}

BOOL SetForegroundWindow(HWND window) {
  Lock lock(gDeviceLock);
  DeviceBackend& backend = CurrentBackend();
  if (window != nullptr && backend.IsForeignWindowLocked(window)) {
    return backend.ForeignCallLocked(window, "SetForegroundWindow", 0, 0, 0);
  }
  if (!WindowAliveLocked(window)) return FALSE;
  backend.RecordLocked("SetForegroundWindow", window, 0, 0);
  Windows().foreground = HandleId(window);
  // Remembered too, so FocusRegainedLocked can come back to this window after a loss.
  Windows().lastForeground = HandleId(window);
  ChangeFocus(lock, window);
  return TRUE;
}

HWND GetForegroundWindow() {
  Lock lock(gDeviceLock);
  return WindowHandle(Windows().foreground);
}

BOOL ShowWindow(HWND window, int command) {
  Lock lock(gDeviceLock);
  DeviceBackend& backend = CurrentBackend();
  if (window != nullptr && backend.IsForeignWindowLocked(window)) {
    return backend.ForeignCallLocked(window, "ShowWindow", static_cast<UINT>(command), 0, 0);
  }
  WindowRecord* w = Find(window);
  if (w == nullptr) return FALSE;
  backend.RecordLocked("ShowWindow", window, command, 0);
  bool was = w->visible;
  w->visible = command != SW_HIDE;
  // Only the step from hidden to visible asks for painting; showing a visible window again changes
  // nothing.
  if (!was && w->visible) {
    w->needsPaint = true;
    w->erase = true;
    backend.Wake();
  }
  return was ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  Lock lock(gDeviceLock);
  WindowRecord* w = Find(window);
  if (w == nullptr) return FALSE;
  CurrentBackend().RecordLocked("SetWindowPos", window, width, height);
  if ((flags & SWP_NOMOVE) == 0) {
    // Moving keeps the size, and resizing below starts from the moved corner. From {10, 10, 110,
    // 60}, a move to 0,0 gives {0, 0, 100, 50}, and a size of 200 by 80 then gives {0, 0, 200,
    // 80}.
    LONG wd = w->rect.right - w->rect.left, ht = w->rect.bottom - w->rect.top;
    w->rect = RECT{x, y, x + wd, y + ht};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
  }
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Lock lock(gDeviceLock);
  WindowRecord* w = Find(window);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = w->rect;
  return TRUE;
}

// The client area is the whole window rectangle shifted to 0,0; nothing is taken off for a border
// or caption.
BOOL GetClientRect(HWND window, RECT* rect) {
  Lock lock(gDeviceLock);
  WindowRecord* w = Find(window);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

HWND SetCapture(HWND window) {
  Lock lock(gDeviceLock);
  HWND old = WindowHandle(Windows().capture);
  // A null or dead window leaves the present capture in place.
  if (!WindowAliveLocked(window)) return old;
  CurrentBackend().RecordLocked("SetCapture", window, 0, 0);
  Windows().capture = HandleId(window);
  return old;
}

BOOL ReleaseCapture() {
  Lock lock(gDeviceLock);
  CurrentBackend().RecordLocked("ReleaseCapture", WindowHandle(Windows().capture), 0, 0);
  Windows().capture = 0;
  return TRUE;
}

HWND GetCapture() {
  Lock lock(gDeviceLock);
  return WindowHandle(Windows().capture);
}

namespace {
constexpr uintptr_t kScreenDc = 0x9;
// Window 0x10010 gives 0x10011. ReleaseDC computes the same value to check a handle, so no table
// is needed.
HDC WindowDc(HWND window) { return reinterpret_cast<HDC>(HandleId(window) | 1); }
}  // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  bool erase;
  RECT client;
  {
    Lock lock(gDeviceLock);
    WindowRecord* w = Find(window);
    if (w == nullptr || paint == nullptr) return nullptr;
    erase = w->erase;
    // Cleared before the drawing starts, so an InvalidateRect made while painting brings another
    // WM_PAINT.
    w->needsPaint = false;
    w->erase = false;
    client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  }
  HDC dc = WindowDc(window);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = client;
  // Sent after the lock is released. A result of 0 means the background was not erased, and fErase
  // passes that on to the painter.
  if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

// Has no state to reset, because BeginPaint has already cleared the flags.
BOOL EndPaint(HWND window, const PAINTSTRUCT*) { return IsWindow(window); }

BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  Lock lock(gDeviceLock);
  if (window == nullptr) {
    // No window means all visible ones, always with their background to erase.
    InvalidateAllLocked();
    return TRUE;
  }
  WindowRecord* w = Find(window);
  if (w == nullptr) return FALSE;
  w->needsPaint = true;
  // A request to erase stays until the next painting, even if a later call does not ask for it.
  w->erase = w->erase || erase != 0;
  CurrentBackend().Wake();
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (dc == nullptr || rect == nullptr) return 0;
  Lock lock(gDeviceLock);
  CurrentBackend().RecordLocked("FillRect", nullptr, rect->right - rect->left, reinterpret_cast<intptr_t>(brush));
  return 1;
}

HGDIOBJ GetStockObject(int object) {
  if (object < 0 || object > 16) return nullptr;
  // Object 4 gives 0x3004; the base keeps object 0 apart from the null that means failure.
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x3000 + object));
}

HDC GetDC(HWND window) {
  if (window == nullptr) return reinterpret_cast<HDC>(kScreenDc);
  Lock lock(gDeviceLock);
  return WindowAliveLocked(window) ? WindowDc(window) : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
  if (window == nullptr) return dc == reinterpret_cast<HDC>(kScreenDc) ? 1 : 0;
  return dc == WindowDc(window) ? 1 : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  Lock lock(gDeviceLock);
  HWND own = FindOwnWindowLocked(className, windowName);
  // Our own windows come first; the backend is asked about other programs' windows only when none
  // matches.
  if (own != nullptr) return own;
  return CurrentBackend().FindForeignWindowLocked(className, windowName);
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // Every name gives the same handle; only null fails.
  return name != nullptr ? reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x4001)) : nullptr;
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
  return name != nullptr ? reinterpret_cast<HICON>(static_cast<uintptr_t>(0x4002)) : nullptr;
}
