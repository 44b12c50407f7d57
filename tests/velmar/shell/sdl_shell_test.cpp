// The shell's start-to-close scenario on the desktop backend (SDL's offscreen video driver, real time).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "device/process.h"
#include "device/sdl/sdl_backend.h"
#include "device/sdl/single_instance.h"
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

// A second start while another process is the first copy (it holds the instance lock and answers on its
// window's socket): the shell is refused before it opens anything, so no desktop window appears and the
// first copy's focus stays; the first copy is asked to come to the front.
TEST(SdlShell, ARefusedSecondStartOpensNoWindowAndBringsTheFirstCopyToTheFront) {
  ResetShellState();
  char runtime[] = "/tmp/velmar_sdl_second_XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  int ready[2], heard[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(heard), 0);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // The first copy: the instance lock, and its window's socket, answered here by hand (this process may
    // have listened for the title already in an earlier test, which a fork inherits).
    const bool locked = InstanceLockAcquire(MainWindowTitle);
    const std::string path = std::string(runtime) + "/velmar-" + std::to_string(getuid()) + "-window-Quimbel.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool listening = bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           listen(server, 4) == 0;
    (void)!write(ready[1], locked && listening ? "1" : "0", 1);
    for (;;) {
      const int client = accept(server, nullptr, nullptr);
      if (client < 0) _exit(1);
      char buf[256];
      ssize_t n;
      while ((n = read(client, buf, sizeof buf)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
          if (buf[i] == '\n') (void)!write(heard[1], "F", 1);  // one line per call: "front"
      }
      close(client);
    }
  }
  close(heard[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');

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
    pollfd waiting{heard[0], POLLIN, 0};
    if (poll(&waiting, 1, 10000) != 1) break;  // a guard against a hang only: the calls were sent already
    char buf[8];
    const ssize_t n = read(heard[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "FF");
  StopSdlBackend();
  HeadlessReset();
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  std::filesystem::remove_all(runtime);
}

}  // namespace
