// The shell's start-to-close scenario on the desktop backend (SDL's offscreen video driver, real time).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "device/process.h"
#include "device/sdl/sdl_backend.h"
#include "tests/velmar/shell/shell_fixture.h"
#include "velmar/files/file_system.h"
#include "velmar/platform/win32/ce/app_shell.h"

namespace {

TEST(SdlShell, StartsEntersTheFirstScreenRunsStepsAndClosesOnRequest) {
  ResetShellState();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlConfig config;
  config.zoom = 1;
  if (StartSdlBackend(config) == nullptr) GTEST_SKIP() << "SDL video cannot start here";
  // A runtime folder of its own, so that a copy of the game running on this machine is not "the first
  // instance" for this test.
  char runtime[] = "/tmp/velmar_sdl_shell_XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  gQuitAfterUpdates = 10;
  int result = WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  StopSdlBackend();
  HeadlessReset();
  std::filesystem::remove_all(runtime);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gGameStartups, 1);
  EXPECT_EQ(CountEvents("FIRSTSCREEN.Enter(0)"), 1);
  EXPECT_GE(CountEvents("FIRSTSCREEN.Frame"), 1);
  EXPECT_EQ(gGameShutdowns, 1);
  EXPECT_EQ(gFileSystem, nullptr);
}

}  // namespace
