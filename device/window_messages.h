// Windows, messages, timers, focus and painting: the part of the window system the engine's shell uses.
//
// One message queue serves the program (all its windows, whichever thread posts). The rules the engine relies
// on:
// - CreateWindowExW sends WM_CREATE before it returns (a result of -1 destroys the window and gives null). A
//   window created with WS_VISIBLE and no parent then becomes the foreground window and gets the focus
//   (WM_SETFOCUS), and is marked for painting (a first WM_PAINT).
// - DestroyWindow sends WM_DESTROY before it returns, kills the window's timers, drops its posted messages and
//   gives up the focus and capture it held (without messages). Posting to a destroyed window or to a handle that
//   never was one fails quietly (FALSE); sending to it returns 0.
// - PostMessageW is thread-safe; posted messages come out in FIFO order.
// - GetMessageW returns, in this order of priority: messages sent by the system (focus changes), posted
//   messages, WM_QUIT once posted messages are exhausted (returns 0), WM_PAINT for a window marked for painting,
//   WM_TIMER. A timer (per window and id) is due once its period has passed; its WM_TIMER is made only when
//   nothing above waits, one at a time, so a timer never has more than one message pending and a slow frame
//   never piles them up. After a WM_TIMER the timer is due one period after its previous due time, or one
//   period after now when that time has already passed. SetTimer on an existing (window, id) restarts it.
// - SetFocus sends WM_KILLFOCUS to the old and WM_SETFOCUS to the new window, synchronously, only when the
//   focus really changes. SetForegroundWindow makes our window the active one and gives it the focus.
// - DispatchMessageW calls the window procedure of the message's window (or the TIMERPROC of a WM_TIMER that
//   carries one); a destroyed window's message goes nowhere.
// Window procedures are always called without any lock of the device layer, so they may call anything.
#pragma once

#include "device/win_types.h"

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND window, UINT message, uintptr_t timerId, DWORD tickCount);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// The lParam of WM_CREATE.
struct CREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// The lParam of WM_NOTIFY.
struct NMHDR {
  HWND hwndFrom;
  uintptr_t idFrom;
  UINT code;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
constexpr UINT WM_USER = 0x0400;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;

// PeekMessageW.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Mouse-key state in the wParam of stylus messages.
constexpr WPARAM MK_LBUTTON = 0x0001;

// Virtual-key codes the device sends.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_APP1 = 0xC1;  // the hardware buttons
constexpr UINT VK_APP2 = 0xC2;
constexpr UINT VK_APP3 = 0xC3;
constexpr UINT VK_APP4 = 0xC4;
constexpr UINT VK_APP5 = 0xC5;
constexpr UINT VK_APP6 = 0xC6;

// Key-message lParam bits: repeat count 1 in bits 0..15; bit 30 the previous key state (set for an auto-repeat
// key-down and for every key-up); bit 31 the transition (set for key-up).
constexpr uint32_t KeyPreviousStateBit = 1u << 30;
constexpr uint32_t KeyTransitionBit = 1u << 31;

// Resource and stock-object identifiers.
inline LPCWSTR MAKEINTRESOURCEW(uintptr_t id) { return reinterpret_cast<LPCWSTR>(id); }
inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);
constexpr int BLACK_BRUSH = 4;

// Classes: names match without regard to ASCII case. Registering a name twice fails (0, with
// ERROR_CLASS_ALREADY_EXISTS), as on a restart of the shell.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Default handling: WM_CLOSE destroys the window, WM_PAINT validates it, WM_ERASEBKGND answers 1; all else 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the window procedure at once, on the calling thread.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends to the queue; a null window posts a message with no window (DispatchMessageW drops it).
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Waits for the next message (window filter null = all, range 0..0 = all). Returns 0 for WM_QUIT, else
// non-zero. On the headless backend it also returns 0 when the test's time limit is reached or when nothing
// could ever arrive (see device/headless/headless.h).
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// The same without waiting; FALSE when nothing is there.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Makes no character messages (the engine reads key codes only); returns FALSE.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);

// Timers. With a window, the id is the caller's and the result is the id (1 for id 0); without a window a new
// id is made. A period of 0 counts as 1 ms. Returns 0 for a window that does not exist.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT periodMs, TIMERPROC proc);
BOOL KillTimer(HWND window, uintptr_t id);

// Focus and activation. SetFocus returns the previous focus window (null when the window is not valid, and
// nothing changes then; null itself removes the focus).
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
BOOL ShowWindow(HWND window, int command);  // returns whether it was visible before
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);

// Stylus capture.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Painting. BeginPaint sends WM_ERASEBKGND first when the window's background is to be erased, validates the
// window and returns its device context.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
HGDIOBJ GetStockObject(int object);

// Device contexts: of a window, or of the whole screen with a null window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// The first window with the class and the title (a null one matches any), among this program's windows and
// those of another running instance of it (a stand-in handle whose SetFocus, SetForegroundWindow, ShowWindow
// and PostMessageW reach that instance).
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
