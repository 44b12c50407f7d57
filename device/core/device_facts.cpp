// Device facts, the display and input library and the shell call: the shared checks, then the backend.
#include "device/device_facts.h"

#include <algorithm>
#include <cstring>

#include "device/core/backend.h"
#include "device/core/window_core.h"
#include "device/gapi.h"
#include "device/process.h"
#include "device/shell.h"

namespace {
using Guard = std::lock_guard<std::mutex>;

// Answers system calls about the screen, memory, version and display from the current backend.
// Each call that needs device state holds gDeviceLock while it uses the backend's Locked methods.
// That mutex is not recursive, so a function here must not call another locking one while its
// Guard lives. Calls that are logged are recorded before they are forwarded, under the same lock,
// so the log keeps the order in which the backend saw them.
bool QuarterTurn(DWORD rotation) { return rotation == DMDO_90 || rotation == DMDO_270; }
}  // namespace

// The facts give the size at DMDO_0, so a quarter turn swaps the axes: a 240 x 320 screen at
// DMDO_90 reports a width of 320. Facts and rotation are read under one lock and therefore belong
// together. An unknown index yields 0.
int GetSystemMetrics(int index) {
  Guard lock(gDeviceLock);
  DeviceBackend& b = CurrentBackend();
  DeviceBackend::Facts f = b.FactsLocked();
  bool turned = QuarterTurn(b.RotationLocked());
  switch (index) {
    case SM_CXSCREEN: return turned ? f.screenHeight : f.screenWidth;
    case SM_CYSCREEN: return turned ? f.screenWidth : f.screenHeight;
    default: return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT) {
  // param is the buffer size in bytes. Requiring room for one character keeps capacity - 1 below
  // from wrapping around.
  if (action != SPI_GETOEMINFO || data == nullptr || param < sizeof(char16_t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Guard lock(gDeviceLock);
  std::u16string name = CurrentBackend().FactsLocked().oemName;
  size_t capacity = param / sizeof(char16_t);
  // Leaves room for the terminator: 9 bytes give a capacity of 4, so at most 3 characters are
  // copied. A shortened name still counts as success.
  size_t n = std::min(name.size(), capacity - 1);
  char16_t* out = static_cast<char16_t*>(data);
  memcpy(out, name.data(), n * sizeof(char16_t));
  out[n] = 0;
  return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  // The caller must fill in the structure size before the call; any other value is refused and
  // nothing is written.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Guard lock(gDeviceLock);
  DeviceBackend::Facts f = CurrentBackend().FactsLocked();
  info->dwMajorVersion = f.versionMajor;
  info->dwMinorVersion = f.versionMinor;
  info->dwBuildNumber = f.versionBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_CE;
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (status == nullptr) return;
  Guard lock(gDeviceLock);
  DeviceBackend::Facts f = CurrentBackend().FactsLocked();
  // Saturates instead of wrapping: 6 GiB is reported as 0xFFFFFFFF, where a plain cast would give
  // 2 GiB.
  auto clamp = [](uint64_t v) { return static_cast<DWORD>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
  // Raising the total to at least the available amount keeps the percentage below from going under
  // zero.
  uint64_t total = std::max(f.totalPhysical, f.availablePhysical);
  status->dwLength = sizeof(MEMORYSTATUS);
  // With 16 of 64 MB available this is 100 - 25 = 75. A total of 0 skips the division.
  status->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>(100 - f.availablePhysical * 100 / total);
  status->dwTotalPhys = clamp(total);
  status->dwAvailPhys = clamp(f.availablePhysical);
  status->dwTotalPageFile = 0;
  status->dwAvailPageFile = 0;
  status->dwTotalVirtual = 32u << 20;  // a process's slot on the handheld
  status->dwAvailVirtual = 32u << 20;
}

// Handles only the default display and only its orientation. Requests that fail this first check
// are not recorded; those refused further down are.
LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODEW* mode, HWND window, DWORD flags, void* param) {
  if (deviceName != nullptr || window != nullptr || param != nullptr || mode == nullptr ||
      mode->dmSize != sizeof(DEVMODEW) || (mode->dmFields & DM_DISPLAYORIENTATION) == 0) {
    return DISP_CHANGE_BADPARAM;
  }
  Guard lock(gDeviceLock);
  DeviceBackend& b = CurrentBackend();
  b.RecordLocked("ChangeDisplaySettingsEx", nullptr, flags, mode->dmDisplayOrientation);
  // A test request changes nothing: it writes the current rotation into mode, replacing what the
  // caller put there.
  if (flags & CDS_TEST) {
    mode->dmDisplayOrientation = b.RotationLocked();
    return DISP_CHANGE_SUCCESSFUL;
  }
  // Past the test case, a change is accepted only with no flags at all.
  if (flags != 0) return DISP_CHANGE_BADPARAM;
  DWORD r = mode->dmDisplayOrientation;
  if (r != DMDO_0 && r != DMDO_90 && r != DMDO_180 && r != DMDO_270) return DISP_CHANGE_BADMODE;
  b.SetRotationLocked(r);
  return DISP_CHANGE_SUCCESSFUL;
}

// Returns -1 for a bad argument, 0 when the escape or the frame buffer is not available, and 1 on
// success.
int ExtEscape(HDC dc, int escape, int, const char*, int outputSize, char* output) {
  if (dc == nullptr) return -1;
  if (escape != GETRAWFRAMEBUFFER) return 0;
  if (output == nullptr || outputSize < static_cast<int>(sizeof(RawFrameBufferInfo))) return -1;
  Guard lock(gDeviceLock);
  // Filled locally and copied only on success, so output stays untouched on failure and needs no
  // particular alignment.
  RawFrameBufferInfo info;
  if (!CurrentBackend().RawFrameBufferLocked(&info)) return 0;
  memcpy(output, &info, sizeof info);
  return 1;
}

int GXOpenDisplay(HWND window, DWORD flags) {
  Guard lock(gDeviceLock);
  CurrentBackend().RecordLocked("GXOpenDisplay", window, flags, 0);
  return CurrentBackend().GapiOpenDisplayLocked(window, flags);
}

int GXCloseDisplay() {
  Guard lock(gDeviceLock);
  CurrentBackend().RecordLocked("GXCloseDisplay", nullptr, 0, 0);
  return CurrentBackend().GapiCloseDisplayLocked();
}

GXDisplayProperties GXGetDisplayProperties() {
  Guard lock(gDeviceLock);
  return CurrentBackend().GapiPropertiesLocked();
}

// The lock covers only this call; the caller uses the returned pointer after it has been released.
void* GXBeginDraw() {
  Guard lock(gDeviceLock);
  CurrentBackend().RecordLocked("GXBeginDraw", nullptr, 0, 0);
  return CurrentBackend().GapiBeginDrawLocked();
}

int GXEndDraw() {
  Guard lock(gDeviceLock);
  CurrentBackend().RecordLocked("GXEndDraw", nullptr, 0, 0);
  return CurrentBackend().GapiEndDrawLocked();
}

int GXOpenInput() {
  Guard lock(gDeviceLock);
  CurrentBackend().RecordLocked("GXOpenInput", nullptr, 0, 0);
  return CurrentBackend().GapiOpenInputLocked();
}

int GXCloseInput() {
  Guard lock(gDeviceLock);
  CurrentBackend().RecordLocked("GXCloseInput", nullptr, 0, 0);
  return CurrentBackend().GapiCloseInputLocked();
}

void* GetFixedFrameBuffer() {
  Guard lock(gDeviceLock);
  return CurrentBackend().FixedFrameBufferLocked();
}

BOOL SHFullScreen(HWND window, DWORD flags) {
  Guard lock(gDeviceLock);
  // Checked under the lock, so the window cannot go away before the backend is called. A dead
  // window leaves no record.
  if (!WindowAliveLocked(window)) return FALSE;
  CurrentBackend().RecordLocked("SHFullScreen", window, flags, 0);
  CurrentBackend().FullScreenLocked(window, flags);
  return TRUE;
}

// Only the null name, meaning the program itself, has a handle. The value is a fixed non-null
// token, not the address of an object, and needs no lock.
HINSTANCE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName != nullptr) return nullptr;
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x00010000));
}
