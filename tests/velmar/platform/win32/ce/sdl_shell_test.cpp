// The shell's start-to-close scenario on the desktop backend (SDL's offscreen video driver, real time).
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "device/process.h"
#include "device/sdl/sdl_backend.h"
#include "tests/support/first_copy.h"
#include "tests/velmar/platform/win32/ce/shell_fixture.h"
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

// A second start while another process is the first copy (it holds the instance lock and answers on its
// window's socket): the shell is refused before it opens anything, so no desktop window appears and the
// first copy's focus stays; the first copy is asked to come to the front.
TEST(SdlShell, ARefusedSecondStartOpensNoWindowAndBringsTheFirstCopyToTheFront) {
  ResetShellState();
  char runtime[] = "/tmp/velmar_sdl_second_XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  FirstCopy firstCopy;
  ASSERT_TRUE(StartFirstCopy(runtime, MainWindowTitle, &firstCopy));

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_NE(StartSdlBackend(SdlConfig()), nullptr) << SdlStartError();
  EXPECT_FALSE(SdlWindowOpen());
  gQuitAfterUpdates = 10;
  const int result = WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(SdlWindowOpen());
  EXPECT_EQ(gGameStartups, 0);
  // SetFocus and SetForegroundWindow each reach the first copy.
  std::string got;
  while (got.size() < 2) {
    pollfd waiting{firstCopy.heard, POLLIN, 0};
    if (poll(&waiting, 1, 10000) != 1) break;  // a guard against a hang only: the calls were sent already
    char buf[8];
    const ssize_t n = read(firstCopy.heard, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "FF");
  StopSdlBackend();
  HeadlessReset();
  StopFirstCopy(&firstCopy);
  std::filesystem::remove_all(runtime);
}

}  // namespace
