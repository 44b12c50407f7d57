// The program started from the command line on the headless device, as a user without a display starts it:
// what stops it is said on stderr in the engine's own words, a normal run says nothing alarming, and a second
// copy on the same game directory is refused whatever its runtime directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/emulated_run.h"
#include "tests/tools/asset_fixture.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string* d : {&gameDir_, &runtime_, &out_}) {
      char pattern[] = "/tmp/quimbel_program_XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      *d = pattern;
    }
  }
  void TearDown() override {
    for (const std::string& d : {gameDir_, runtime_, out_}) std::filesystem::remove_all(d);
  }
  void WriteArchive() {
    AssetSet assets;
    BuildGameAssets(assets);
    std::vector<uint8_t> zip = assets.ToZip();
    std::ofstream(gameDir_ + "/data.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  }

  // Starts the program without a display; its stderr goes to a file of its own.
  pid_t Start(const std::vector<std::string>& options, const std::string& runtime, const std::string& errFile) {
    pid_t child = fork();
    if (child == 0) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<std::string> args = {QUIMBEL_PROGRAM, "--game-dir=" + gameDir_};
      args.insert(args.end(), options.begin(), options.end());
      args = ProgramCommand(args);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return child;
  }
  int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string gameDir_, runtime_, out_;
};

TEST_F(ProgramRunTest, AnEmptyGameDirectoryStopsTheRunWithItsReasonOnStderr) {
  const std::string err = out_ + "/stderr";
  EXPECT_EQ(Wait(Start({}, runtime_, err)), 0);  // the exit code of the engine's fatal path
  const std::string said = ReadText(err);
  const std::string report = ReadText(gameDir_ + "/velmar_error.txt");
  ASSERT_FALSE(report.empty());
  // The fatal message's text, as its box shows it and as the report keeps it.
  const std::string firstLine = report.substr(0, report.find('\n'));
  EXPECT_NE(said.find(firstLine), std::string::npos) << said;
  EXPECT_NE(said.find("title/loading1.spr"), std::string::npos) << said;
  // Said once, in plain words, before it: the archive is missing, and there is no display.
  EXPECT_NE(said.find("There is no data.zip in the game directory " + gameDir_), std::string::npos) << said;
  EXPECT_NE(said.find("The desktop window cannot open: there is no display"), std::string::npos) << said;
}

TEST_F(ProgramRunTest, ANormalRunSaysNothingAlarmingAndASecondCopyOnItsGameDirectoryIsRefused) {
  WriteArchive();
  const std::string err = out_ + "/stderr";
  EXPECT_EQ(Wait(Start({"--backend=headless", "--headless-ms=3000"}, runtime_, err)), 0);
  std::istringstream lines(ReadText(err));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.rfind("Free memory: ", 0), 0u) << line;  // the engine's start line, and nothing else
    EXPECT_EQ(line.find('-'), std::string::npos) << line;
  }
  EXPECT_GE(count, 1);
  EXPECT_FALSE(std::filesystem::exists(gameDir_ + "/velmar_error.txt"));

  // A first copy that runs (for twelve days of its clock), then a second with a runtime directory of its own.
  const pid_t first = Start({"--backend=headless", "--headless-ms=1073741824"}, runtime_, out_ + "/first");
  // Wait until it holds its lock on the game directory.
  bool held = false;
  for (int i = 0; i < 3000 && !held; ++i) {
    int fd = open((gameDir_ + "/Quimbel.lock").c_str(), O_RDONLY);
    if (fd >= 0) {
      held = flock(fd, LOCK_SH | LOCK_NB) != 0;
      close(fd);
    }
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(held);
  const std::string otherRuntime = out_ + "/runtime";
  std::filesystem::create_directory(otherRuntime);
  const std::string secondErr = out_ + "/second";
  EXPECT_EQ(Wait(Start({"--backend=headless"}, otherRuntime, secondErr)), 0);
  EXPECT_NE(ReadText(secondErr).find("Another copy of the game is already running on the game directory " +
                                     gameDir_),
            std::string::npos)
      << ReadText(secondErr);
  kill(first, SIGKILL);
  Wait(first);
}

}  // namespace
