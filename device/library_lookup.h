// Functions looked up by name at run time (LoadLibraryW / GetProcAddressW), from a registry of our own.
//
// The backend fills the registry when it starts: the headless backend registers in "coredll.dll" the power
// notification functions (device/power_notifications.h) and "ChangeDisplaySettingsEx" (device/device_facts.h),
// unless its profile leaves them out; the desktop backend registers only "ChangeDisplaySettingsEx" (a desktop
// has no power notifications). Tests may remove entries to play a platform without them. Library and function
// names match without regard to ASCII case; a library name may omit ".dll".
#pragma once

#include "device/win_types.h"

typedef void (*FARPROC)();

// A module handle for a library that holds at least one registered function, else null.
HMODULE LoadLibraryW(LPCWSTR libraryName);
// A registered function of the library, else null (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddressW(HMODULE module, LPCWSTR functionName);
BOOL FreeLibrary(HMODULE module);
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

void DeviceRegisterFunction(LPCWSTR libraryName, LPCWSTR functionName, FARPROC function);
void DeviceRemoveFunction(LPCWSTR libraryName, LPCWSTR functionName);
void DeviceClearFunctions();
