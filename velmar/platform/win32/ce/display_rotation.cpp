#include "velmar/platform/win32/ce/display_rotation.h"

#include <cstring>

#include "device/device_facts.h"
#include "device/library_lookup.h"

namespace {

// The user's orientation, remembered by ForcePortraitRotation; -1 while none was read.
DWORD sSavedRotation = 0xFFFFFFFFu;

// The rotation function of the system, or null where it has none. The library is freed by the
// caller.
ChangeDisplaySettingsExProc LookUp(HMODULE library) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<ChangeDisplaySettingsExProc>(GetProcAddressW(library, u"ChangeDisplaySettingsEx"));
}

void PrepareMode(DEVMODEW* mode) {
  std::memset(mode, 0, sizeof *mode);
  mode->dmSize = sizeof *mode;
  mode->dmFields = DM_DISPLAYORIENTATION;
}

}  // namespace

void ForcePortraitRotation(int32_t save) {
  HMODULE library = LoadLibraryW(u"coredll.dll");
  ChangeDisplaySettingsExProc change = LookUp(library);
  if (change != nullptr) {
    DEVMODEW mode;
    PrepareMode(&mode);
    // With CDS_TEST the call only reads the current orientation into the record.
    if (change(nullptr, &mode, nullptr, CDS_TEST, nullptr) == DISP_CHANGE_SUCCESSFUL && save) {
      sSavedRotation = mode.dmDisplayOrientation;
    }
    mode.dmDisplayOrientation = DMDO_0;
    change(nullptr, &mode, nullptr, 0, nullptr);
  }
  if (library != nullptr) FreeLibrary(library);
}

void RestoreSystemRotation() {
  // Nothing was read: there is no orientation to go back to.
  if (sSavedRotation == 0xFFFFFFFFu) return;
  HMODULE library = LoadLibraryW(u"coredll.dll");
  ChangeDisplaySettingsExProc change = LookUp(library);
  if (change != nullptr) {
    DEVMODEW mode;
    PrepareMode(&mode);
    mode.dmDisplayOrientation = sSavedRotation;
    change(nullptr, &mode, nullptr, 0, nullptr);
  }
  if (library != nullptr) FreeLibrary(library);
}
