// Facts about the device: screen metrics, OEM name, platform version, memory, display rotation and the raw
// frame-buffer escape.
#pragma once

#include "device/win_types.h"

// GetSystemMetrics: the screen size in pixels, as the display is turned now.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

// SystemParametersInfoW with SPI_GETOEMINFO copies the OEM name into `data`, whose size in bytes is `param`;
// the name is cut to fit and always terminated. Returns FALSE for other actions or a buffer of less than one
// character.
constexpr UINT SPI_GETPLATFORMTYPE = 257;
constexpr UINT SPI_GETOEMINFO = 258;
BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni);

// GetVersionExW fills the platform version; dwOSVersionInfoSize must be sizeof(OSVERSIONINFOW) (276).
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_CE = 3;
BOOL GetVersionExW(OSVERSIONINFOW* info);

// GlobalMemoryStatus: byte counts, clamped to 32 bits.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent in use
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

// Display rotation. ChangeDisplaySettingsEx with a DEVMODEW whose dmFields holds DM_DISPLAYORIENTATION: with
// CDS_TEST it stores the current rotation in dmDisplayOrientation and changes nothing; with flags 0 it turns
// the display to dmDisplayOrientation (the screen metrics swap for a quarter turn). Device name, window and
// parameter must be null. Looked up by name at run time ("coredll.dll", "ChangeDisplaySettingsEx").
struct DEVMODEW {
  WORD dmSize;  // sizeof(DEVMODEW), 192
  WORD dmDriverExtra;
  DWORD dmFields;
  DWORD dmDisplayOrientation;
  DWORD dmDisplayQuery;
  BYTE dmReserved[176];
};
static_assert(sizeof(DEVMODEW) == 192);
constexpr DWORD DM_DISPLAYORIENTATION = 0x00800000;
constexpr DWORD DMDO_0 = 0;
constexpr DWORD DMDO_90 = 1;
constexpr DWORD DMDO_180 = 2;
constexpr DWORD DMDO_270 = 4;
constexpr DWORD CDS_TEST = 0x00000002;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_BADPARAM = -5;
LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODEW* mode, HWND window, DWORD flags, void* param);
typedef LONG (*ChangeDisplaySettingsExProc)(LPCWSTR deviceName, DEVMODEW* mode, HWND window, DWORD flags,
                                            void* param);

// The raw frame-buffer escape. ExtEscape(dc, GETRAWFRAMEBUFFER, 0, null, sizeof(RawFrameBufferInfo), info):
// on a device with a raw frame buffer it fills the description and returns 1; otherwise it returns 0 and leaves
// the output untouched (a caller that set cxPixels to 0 sees 0). An output smaller than the description, or a
// null device context, gives -1. Other escapes return 0. (On the 32-bit handheld the description is 24 bytes;
// here the pointer makes it larger: always pass sizeof.)
constexpr int GETRAWFRAMEBUFFER = 0x00020001;
constexpr WORD FORMAT_565 = 1;
struct RawFrameBufferInfo {
  WORD wFormat;
  WORD wBPP;
  void* pFramePointer;  // pixel (0, 0)
  int cxStride;         // bytes from one pixel to the next in a row
  int cyStride;         // bytes from one row to the next
  int cxPixels;
  int cyPixels;
};
int ExtEscape(HDC dc, int escape, int inputSize, const char* input, int outputSize, char* output);
