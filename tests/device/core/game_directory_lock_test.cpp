// The game-directory lock: a link in the lock file's place is never followed.
#include "device/core/game_directory_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "device/files.h"
#include "tests/support/child_role.h"
#include "tests/support/game_directory_fixture.h"

namespace {

// Whether another open of the path could take the lock now (flock treats every open on its own).
bool Lockable(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

class GameDirectoryLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_.Make("velmar_lock_game"));
    ASSERT_TRUE(outside_.Make("velmar_lock_outside"));
    ASSERT_EQ(DeviceSetGameDirectory(game_.path.c_str()), 0);
  }
  void TearDown() override {
    GameDirectoryLockRelease(u"Quimbel");
    game_.Remove();
    outside_.Remove();
  }
  TempGameDirectory game_;
  TempGameDirectory outside_;
};

TEST_F(GameDirectoryLockTest, ALinkInTheLockFilesPlaceIsNotFollowedAndTheDirectoryIsLockedInstead) {
  struct Case {
    const char* what;
    bool targetExists;
  };
  for (const Case c : {Case{"a link leading nowhere", false}, Case{"a link to a file", true}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::string target = outside_.path + "/elsewhere.lock";
    if (c.targetExists) outside_.Write("elsewhere.lock", "someone's");
    const std::string lockFile = game_.path + "/Quimbel.lock";
    ASSERT_EQ(symlink(target.c_str(), lockFile.c_str()), 0);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(GameDirectoryLockAcquire(u"Quimbel"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "The lock file " + lockFile +
                        " is a link, which is not followed; the lock is taken on the game directory itself.\n");
    // Nothing was made, written or locked where the link leads; the link itself stays as it was.
    EXPECT_EQ(std::filesystem::exists(target), c.targetExists);
    if (c.targetExists) {
      EXPECT_EQ(outside_.Read("elsewhere.lock"), "someone's");
      EXPECT_TRUE(Lockable(target, O_RDONLY));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(lockFile));
    // The game directory holds the lock in its stead, so that a second copy is still kept off it.
    EXPECT_FALSE(Lockable(game_.path, O_RDONLY | O_DIRECTORY));
    GameDirectoryLockRelease(u"Quimbel");
    EXPECT_TRUE(Lockable(game_.path, O_RDONLY | O_DIRECTORY));
  }
}

TEST_F(GameDirectoryLockTest, AFolderInTheLockFilesPlaceIsSaidAndTheDirectoryIsLocked) {
  ASSERT_EQ(mkdir((game_.path + "/Quimbel.lock").c_str(), 0755), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(GameDirectoryLockAcquire(u"Quimbel"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Quimbel.lock is not a regular file"), std::string::npos);
  EXPECT_FALSE(Lockable(game_.path, O_RDONLY | O_DIRECTORY));
}

TEST_F(GameDirectoryLockTest, APlainLockFileIsMadeAndLockedQuietly) {
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(GameDirectoryLockAcquire(u"Quimbel"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const std::string lockFile = game_.path + "/Quimbel.lock";
  struct stat st;
  ASSERT_EQ(lstat(lockFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Both the file and the directory beside it hold the lock.
  EXPECT_FALSE(Lockable(lockFile, O_RDONLY));
  EXPECT_FALSE(Lockable(game_.path, O_RDONLY | O_DIRECTORY));
  GameDirectoryLockRelease(u"Quimbel");
  EXPECT_TRUE(Lockable(lockFile, O_RDONLY));
  EXPECT_TRUE(Lockable(game_.path, O_RDONLY | O_DIRECTORY));
}

// Another copy of the program (args: the game directory, the pipe for its answer): '1' when it may run there.
const bool kLockTaker = RegisterChildRole("game-directory-lock-taker", [](const std::vector<std::string>& args) {
  DeviceSetGameDirectory(args[0].c_str());
  const char free = GameDirectoryLockAcquire(u"Quimbel") ? '1' : '0';
  (void)!write(std::stoi(args[1]), &free, 1);
});

// What a second copy started now on the game directory answers.
char SecondCopyAnswer(const std::string& dir) {
  int answer[2];
  if (pipe(answer) != 0) return '?';
  const pid_t child = StartChildRole("game-directory-lock-taker", {dir, std::to_string(answer[1])});
  close(answer[1]);
  char got = '?';
  if (child < 0 || read(answer[0], &got, 1) != 1) got = '?';
  close(answer[0]);
  if (child >= 0) waitpid(child, nullptr, 0);
  return got;
}

TEST_F(GameDirectoryLockTest, ALockFileDeletedWhileACopyRunsLetsNoSecondCopyIn) {
  ASSERT_TRUE(GameDirectoryLockAcquire(u"Quimbel"));
  EXPECT_EQ(SecondCopyAnswer(game_.path), '0');
  ASSERT_EQ(unlink((game_.path + "/Quimbel.lock").c_str()), 0);
  EXPECT_EQ(SecondCopyAnswer(game_.path), '0');
  // Once this copy ends, another may run there (and makes the lock file again).
  GameDirectoryLockRelease(u"Quimbel");
  EXPECT_EQ(SecondCopyAnswer(game_.path), '1');
  EXPECT_TRUE(std::filesystem::exists(game_.path + "/Quimbel.lock"));
}

}  // namespace
