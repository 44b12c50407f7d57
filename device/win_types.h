// Basic integer types, handle types and return codes shared by every seam header of the device layer.
//
// The engine's platform binding is written against these names. They are our own declarations: handles are
// opaque pointer types that the device layer never lets anyone dereference, message parameters are wide enough
// to carry a pointer on a 64-bit desktop.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint16_t ATOM;
typedef char16_t WCHAR;
typedef const char16_t* LPCWSTR;
typedef char16_t* LPWSTR;

// Message parameters and window-procedure results hold a pointer on a 64-bit desktop.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Opaque handles. Their values are the device layer's own identifiers; a stale or made-up value is detected and
// the call fails quietly.
typedef struct DeviceHandle__* HANDLE;
typedef struct DeviceWindow__* HWND;
typedef struct DeviceModule__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct DeviceDc__* HDC;
typedef struct DeviceGdiObject__* HGDIOBJ;
typedef HGDIOBJ HBRUSH;
typedef struct DeviceIcon__* HICON;
typedef struct DeviceCursor__* HCURSOR;
typedef struct DeviceMenu__* HMENU;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// {left, top, right, bottom}; right and bottom exclusive.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct POINT {
  LONG x;
  LONG y;
};

// Error codes of GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// The calling thread's last error code, set by the calls that document it.
DWORD GetLastError();
void SetLastError(DWORD code);

// Low and high 16 bits of a message parameter (stylus coordinates, commands).
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
