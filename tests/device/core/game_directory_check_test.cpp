// What the program's start says of its game directory: no "data.zip" in it, or no way to write the save files
// there; nothing when both are fine.
#include "device/core/game_directory_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/plain_user.h"

namespace {

class GameDirectoryCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/game_dir_check_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    chmod(dir_.c_str(), 0700);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void MakeArchive() { std::ofstream(dir_ + "/data.zip") << "PK"; }
  size_t Entries() const {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir_); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  }
  std::string dir_;
};

TEST_F(GameDirectoryCheck, AMissingArchiveIsNamedInPlainWords) {
  std::vector<std::string> problems = CheckGameDirectory(dir_);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("There is no data.zip in the game directory " + dir_), std::string::npos);
  EXPECT_NE(problems[0].find("--game-dir=PATH"), std::string::npos);
  EXPECT_EQ(Entries(), 0u);  // the write check left nothing behind

  // A folder of that name is no archive either.
  ASSERT_EQ(mkdir((dir_ + "/data.zip").c_str(), 0700), 0);
  EXPECT_EQ(CheckGameDirectory(dir_).size(), 1u);
  rmdir((dir_ + "/data.zip").c_str());

  MakeArchive();
  EXPECT_TRUE(CheckGameDirectory(dir_).empty());
  EXPECT_EQ(Entries(), 1u);
}

// The check's lines as a plain user sees them, one a line, run in a child (the superuser reads and writes
// anywhere), and whether it found the folder writable.
std::string CheckAsPlainUser(const std::string& dir, bool* writable) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    if (!BecomePlainUser()) _exit(2);
    bool canWrite = true;
    std::string text;
    for (const std::string& line : CheckGameDirectory(dir, &canWrite)) text += line + "\n";
    text.insert(0, canWrite ? "1" : "0");
    (void)!write(out[1], text.data(), text.size());
    _exit(0);
  }
  close(out[1]);
  std::string got;
  char buf[512];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      got.empty()) {
    return "the plain user's check did not run";
  }
  *writable = got[0] == '1';
  return got.substr(1);
}

TEST_F(GameDirectoryCheck, AFolderThatCannotBeWrittenIsNamedInPlainWords) {
  MakeArchive();
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  bool writable = true;
  const std::string got = CheckAsPlainUser(dir_, &writable);
  EXPECT_EQ(got.rfind("The game directory " + dir_ + " cannot be written (Permission denied): settings, career "
                      "and high scores will not be saved",
                      0),
            0u)
      << got;
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 1);
  EXPECT_FALSE(writable);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  EXPECT_EQ(CheckAsPlainUser(dir_, &writable), "");
  EXPECT_TRUE(writable);
}

// A folder the user may not look into is named as one that cannot be read, with the system's reason, once:
// not as one without data.zip, nor again as one that cannot be written for that same reason.
TEST_F(GameDirectoryCheck, AFolderThatCannotBeReadIsNamedOnceWithTheSystemsReason) {
  MakeArchive();
  for (mode_t mode : {0000, 0600}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(dir_.c_str(), mode), 0);
    bool writable = true;
    const std::string got = CheckAsPlainUser(dir_, &writable);
    EXPECT_EQ(got.rfind("The game directory " + dir_ + " cannot be read (Permission denied): ", 0), 0u) << got;
    EXPECT_EQ(got.find("no data.zip"), std::string::npos) << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 1) << got;
    EXPECT_FALSE(writable);
  }
}

}  // namespace
