// The program: the engine's Linux start picks the device backend and runs the shell, which calls the game
// through its hooks.
#include <cstdio>
#include <cstdlib>

#include "device/device_start.h"
#include "device/process.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/program_main.h"

int main(int argc, char** argv) {
  // On the headless device an exit of the process (a fatal message, say) arrives as HeadlessExit; the
  // program then ends at once with that code, as it does on the handheld (threads still running, such as
  // the power watcher, end with the process).
  // The desktop window turns with the picture, as the player turns the handheld.
  DeviceFollowPictureOrientation([] { return EffectiveOrientation(); });
  try {
    return ProgramMain(argc, argv);
  } catch (const HeadlessExit& exit) {
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(exit.code));
  }
}
