/*
 * Hands DeviceStart the address of the argument count, then runs WinMainBody on
 * DeviceCommandLine's text and returns its result.
 */
#include "velmar/platform/win32/ce/program_main.h"

#include "device/device_start.h"
#include "device/process.h"
#include "device/window_messages.h"
#include "velmar/platform/win32/ce/app_shell.h"

int ProgramMain(int argc, char** argv) {
  DeviceStart(&argc, argv);
  return WinMainBody(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(DeviceCommandLine()), SW_SHOW);
}
