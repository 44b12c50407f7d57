// Two copies on one game directory: whatever runtime directory each one has, the second finds the
// single-instance mutex taken and is told why; on another game directory it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/headless/headless.h"
#include "device/kernel_objects.h"
#include "device/sdl/sdl_backend.h"
#include "device/window_messages.h"
#include "tests/support/child_role.h"

namespace {

// The first copy: a headless run of the program with its own runtime directory (args: that directory, the
// game directory, the pipe to say whether it holds the mutex). It runs until it is killed.
const bool kFirstCopy = RegisterChildRole("first-copy", [](const std::vector<std::string>& args) {
  setenv("XDG_RUNTIME_DIR", args[0].c_str(), 1);
  DeviceSetGameDirectory(args[1].c_str());
  HeadlessReset();
  HeadlessRunFromCommandLine();
  HANDLE m = CreateMutexW(nullptr, FALSE, u"Quimbel");
  char held = WaitForSingleObject(m, 0) == WAIT_OBJECT_0 ? '1' : '0';
  (void)!write(std::stoi(args[2]), &held, 1);
  for (;;) pause();
});

std::string TempDir(const char* stem) {
  std::string pattern = std::string("/tmp/") + stem + "_XXXXXX";
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

// Whether the desktop device of this process grants the program's mutex now, and what it said on stderr.
bool MutexFree(std::string* said) {
  ::testing::internal::CaptureStderr();
  HANDLE m = CreateMutexW(nullptr, FALSE, u"Quimbel");
  bool free = WaitForSingleObject(m, 0) == WAIT_OBJECT_0;
  if (free) ReleaseMutex(m);
  CloseHandle(m);
  *said = ::testing::internal::GetCapturedStderr();
  return free;
}

TEST(GameDirectoryLock, ASecondCopyOnTheSameGameDirectoryIsRefusedWhateverItsRuntimeDirectory) {
  const std::string gameDir = TempDir("velmar_game"), otherGameDir = TempDir("velmar_other_game");
  const std::string runtimeA = TempDir("velmar_runtime_a"), runtimeB = TempDir("velmar_runtime_b");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = StartChildRole("first-copy", {runtimeA, gameDir, std::to_string(ready[1])});
  ASSERT_GE(child, 0);
  close(ready[1]);  // the child's end only: a child that ends early gives an end of file
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, '1');

  // The second copy, on the desktop with another runtime directory: nothing there tells of the first.
  setenv("XDG_RUNTIME_DIR", runtimeB.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(DeviceSetGameDirectory(gameDir.c_str()), 0);
  ASSERT_NE(StartSdlBackend(SdlConfig()), nullptr) << SdlStartError();
  std::string said;
  EXPECT_FALSE(MutexFree(&said));
  EXPECT_EQ(said, "Another copy of the game is already running on the game directory " + gameDir +
                      "; this one stops.\n");
  // Refused for the game directory, the runtime directory's lock is not kept either: the mutex stays refused.
  EXPECT_FALSE(MutexFree(&said));

  ASSERT_EQ(DeviceSetGameDirectory(otherGameDir.c_str()), 0);
  EXPECT_TRUE(MutexFree(&said));
  EXPECT_EQ(said, "");
  StopSdlBackend();

  // The headless device of a program run refuses it likewise; a test's headless device knows no lock.
  ASSERT_EQ(DeviceSetGameDirectory(gameDir.c_str()), 0);
  HeadlessReset();
  HeadlessRunFromCommandLine();
  EXPECT_FALSE(MutexFree(&said));
  HeadlessReset();
  EXPECT_TRUE(MutexFree(&said));

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // The first copy has ended: its lock went with it.
  HeadlessRunFromCommandLine();
  EXPECT_TRUE(MutexFree(&said));
  HeadlessReset();
  for (const std::string& d : {gameDir, otherGameDir, runtimeA, runtimeB}) std::filesystem::remove_all(d);
}

}  // namespace
