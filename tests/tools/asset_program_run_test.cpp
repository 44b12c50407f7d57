// The program started from the command line on the headless device, as a user without a display starts it:
// what stops it is said on stderr in the engine's own words, a normal run says nothing alarming, and a second
// copy on the same game directory is refused whatever its runtime directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/emulated_run.h"
#include "tests/support/ini_text_edit.h"
#include "tests/support/loopback_display.h"
#include "tests/support/plain_user.h"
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

  // The names in a folder, sorted.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The archive's copy of a file, as text.
  static std::string ArchiveText(const std::string& name) {
    AssetSet assets;
    BuildGameAssets(assets);
    const std::vector<uint8_t>* data = assets.Find(name);
    return data != nullptr ? std::string(data->begin(), data->end()) : std::string();
  }

  // Starts the program without a display (or with the display given); its stderr goes to a file of its own,
  // and its stdout too when a file is named.
  pid_t Start(const std::vector<std::string>& options, const std::string& runtime, const std::string& errFile,
              const char* display = nullptr, const std::string& outFile = "/dev/null") {
    pid_t child = fork();
    if (child == 0) {
      if (display != nullptr) {
        setenv("DISPLAY", display, 1);
      } else {
        unsetenv("DISPLAY");
      }
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      // SIGINT and SIGTERM as a terminal's program gets them, whatever the test command was started with.
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      if (plainUser_ && !BecomePlainUser()) _exit(126);
      for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
      std::vector<std::string> args = {program_};
      if (passGameDir_) args.push_back("--game-dir=" + gameDir_);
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
  // Wait for a run that must end by itself: one still running after a minute (or limitMs) is stopped (a guard
  // against a run that never ends, as a run without a window once did) and reported as -1.
  int WaitForEnd(pid_t child, int limitMs = 60000) {
    for (int i = 0; i < limitMs / 10; ++i) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    Wait(child);
    return -1;
  }

  std::string gameDir_, runtime_, out_;
  bool passGameDir_ = true;  // the game directory of the test is named on the command line
  bool plainUser_ = false;   // the program runs as the user nobody (when the test runs as the superuser)
  std::string program_ = QUIMBEL_PROGRAM;  // the program started
  std::vector<std::pair<std::string, std::string>> environment_;  // set for the program only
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
  // Refused while the lock file is there, and still refused once it has been deleted.
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "lock file deleted" : "lock file there");
    if (deleted) {
      ASSERT_TRUE(std::filesystem::remove(gameDir_ + "/Quimbel.lock"));
    }
    EXPECT_EQ(Wait(Start({"--backend=headless", "--headless-ms=3000"}, otherRuntime, secondErr)), 0);
    EXPECT_NE(ReadText(secondErr).find("Another copy of the game is already running on the game directory " +
                                       gameDir_),
              std::string::npos)
        << ReadText(secondErr);
  }
  kill(first, SIGKILL);
  Wait(first);
}

TEST_F(ProgramRunTest, AMenuPageFileWithoutItsMainPageLooseInTheGameDirectoryEndsInTheMissingFileReport) {
  // The loose file overrides the archive's; without its main page the menu would keep the splash picture.
  WriteArchive();
  const std::string menu = ArchiveText("menu_ui.ini");
  const std::string edited = IniWithoutSection(menu, "PAGE_MAIN");
  ASSERT_NE(edited, menu);
  std::ofstream(gameDir_ + "/menu_ui.ini", std::ios::binary) << edited;
  const std::string err = out_ + "/stderr";
  EXPECT_EQ(Wait(Start({"--backend=headless", "--headless-ms=60000"}, runtime_, err)), 0);
  const std::string report = "Failed to open file:\nmenu_ui.ini: PAGE_MAIN\nexiting application.";
  EXPECT_EQ(ReadText(gameDir_ + "/velmar_error.txt"), report);
  EXPECT_NE(ReadText(err).find(report), std::string::npos) << ReadText(err);
}

// A display that does not answer is no display: SDL's fallback to its offscreen driver (nothing on the screen)
// is not taken for a window. The run says so and ends by its time limit on the headless device; with the
// window asked for by name, it stops at once with status 2.
TEST_F(ProgramRunTest, ADisplayThatDoesNotAnswerRunsHeadlessByItsTimeLimitOrStopsWhenTheWindowWasAskedFor) {
  WriteArchive();
  const char* unreachable = ":7391";
  ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X7391")) << "a display answers at " << unreachable;
  const std::string err = out_ + "/stderr";
  EXPECT_EQ(WaitForEnd(Start({"--headless-ms=2000"}, runtime_, err, unreachable)), 0);
  std::string said = ReadText(err);
  EXPECT_NE(said.find("The desktop window cannot open: no display answers (DISPLAY=:7391). The game runs without "
                      "a window instead and closes after 2 s of its clock"),
            std::string::npos)
      << said;
  EXPECT_FALSE(std::filesystem::exists(gameDir_ + "/velmar_error.txt"));
  EXPECT_TRUE(std::filesystem::exists(gameDir_ + "/settings.dat"));  // closed as a player closes it: saved

  struct Case {
    const char* display;
    const char* reason;
  };
  for (const Case& c : {Case{unreachable, "no display answers (DISPLAY=:7391)"},
                        Case{nullptr, "there is no display (DISPLAY is not set)"}}) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(WaitForEnd(Start({"--backend=sdl", "--headless-ms=2000"}, runtime_, err, c.display)), 2);
    said = ReadText(err);
    EXPECT_NE(said.find(std::string("The desktop window cannot open: ") + c.reason +
                        ". The game stops (--backend=sdl asks for the window).\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("runs without a window"), std::string::npos) << said;
  }
}

// A display that takes the connection and never answers (a stopped server) is no display once its time to
// answer has passed: the run says so and goes on without a window, or stops with status 2 when the window was
// asked for by name. SIGINT and SIGTERM end the program while it waits, both in the start's own wait and in
// SDL's, which a server that answers the first connection and none after it holds.
TEST_F(ProgramRunTest, ADisplayThatNeverAnswersIsNoDisplayAndAStopSignalEndsTheWaitForIt) {
  const std::string err = out_ + "/stderr";
  {
    LoopbackDisplay silent(true, 0);
    ASSERT_TRUE(silent.Listening());
    const std::string said = "The desktop window cannot open: no display answers (DISPLAY=" + silent.Name() +
                             " takes the connection and sends nothing back within 5 s). ";
    EXPECT_EQ(WaitForEnd(Start({"--headless-ms=2000"}, runtime_, err, silent.Name().c_str())), 0);
    EXPECT_NE(ReadText(err).find(said + "The game runs without a window instead"), std::string::npos)
        << ReadText(err);
    EXPECT_EQ(WaitForEnd(Start({"--backend=sdl"}, runtime_, err, silent.Name().c_str())), 2);
    EXPECT_NE(ReadText(err).find(said + "The game stops (--backend=sdl asks for the window)."), std::string::npos)
        << ReadText(err);
  }

  struct Case {
    const char* wait;
    int answered;  // connections the display answers before it falls silent
    int signal;
  };
  for (const Case& c : {Case{"the start's", 0, SIGTERM}, Case{"the start's", 0, SIGINT},
                        Case{"SDL's", 1, SIGTERM}, Case{"SDL's", 1, SIGINT}}) {
    SCOPED_TRACE(std::string(c.wait) + " wait, signal " + std::to_string(c.signal));
    LoopbackDisplay display(true, c.answered);
    ASSERT_TRUE(display.Listening());
    const pid_t child = Start({"--backend=sdl"}, runtime_, err, display.Name().c_str());
    const bool waiting = display.WaitForHeldConnection(60000);
    kill(child, c.signal);
    const int status = WaitForEnd(child, 30000);
    ASSERT_TRUE(waiting) << ReadText(err);
    EXPECT_EQ(status, 128 + c.signal) << ReadText(err);
  }
}

// The command line as command-line programs take it: --help and -h print the options table on stdout and end
// with status 0; anything else the program does not take is named on stderr with a pointer to --help and ends
// with status 2, as does a game directory that does not exist; none of them starts the game.
TEST_F(ProgramRunTest, HelpUnknownArgumentsAndAMissingGameDirectoryEachEndTheStartWithTheirStatus) {
  WriteArchive();
  const std::string err = out_ + "/stderr", out = out_ + "/stdout";
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    EXPECT_EQ(WaitForEnd(Start({help}, runtime_, err, nullptr, out)), 0);
    const std::string table = ReadText(out);
    EXPECT_EQ(table.rfind("Usage: quimbel [OPTION]...\n", 0), 0u) << table;
    for (const char* option : {"--backend=sdl|headless", "--game-dir=PATH", "--screen=240x320|480x640|240x240",
                               "--zoom=N", "--turn=N", "--headless-ms=N", "-h, --help", "VELMAR_GAME_DIR"}) {
      EXPECT_NE(table.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(ReadText(err), "");
  }
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  const std::string missing = out_ + "/not-there";
  const Case cases[] = {
      {{"--frobnicate"}, "quimbel: unknown option --frobnicate\nTry 'quimbel --help' for the options.\n"},
      {{"-x"}, "quimbel: unknown option -x\nTry 'quimbel --help' for the options.\n"},
      {{"--zoom", "2"},
       "quimbel: option --zoom takes its value after '=', as in --zoom=VALUE\n"
       "quimbel: unexpected argument '2' (the program takes options only)\n"
       "Try 'quimbel --help' for the options.\n"},
      {{"play"},
       "quimbel: unexpected argument 'play' (the program takes options only)\n"
       "Try 'quimbel --help' for the options.\n"},
      {{"--game-dir=" + missing},
       "quimbel: the game directory " + missing +
           " does not exist (or is not a folder). Create it, or name an existing folder with --game-dir=PATH.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--backend=headless");
    EXPECT_EQ(WaitForEnd(Start(arguments, runtime_, err, nullptr, out)), 2);
    EXPECT_EQ(ReadText(err), c.said);
    EXPECT_EQ(ReadText(out), "");
  }
  // Nothing was started: no save file anywhere, and the missing folder is not made.
  EXPECT_FALSE(std::filesystem::exists(gameDir_ + "/settings.dat"));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// An empty game directory name, by option (as "--game-dir=$DIR" with DIR unset) or by variable, stops the
// start with status 2 before anything is written: nothing appears beside the executable.
TEST_F(ProgramRunTest, AnEmptyGameDirectoryNameStopsTheStartAndWritesNothing) {
  const std::string programFolder = std::filesystem::path(QUIMBEL_PROGRAM).parent_path().string();
  const std::vector<std::string> before = Entries(programFolder);
  const std::string err = out_ + "/stderr";
  const std::string said =
      "quimbel: the game directory '' (an empty name) does not exist (or is not a folder). Create it, or name an "
      "existing folder with --game-dir=PATH.\n";
  for (bool byVariable : {false, true}) {
    SCOPED_TRACE(byVariable ? "VELMAR_GAME_DIR=" : "--game-dir=");
    passGameDir_ = false;
    environment_ = {{"VELMAR_GAME_DIR", byVariable ? "" : gameDir_}};
    EXPECT_EQ(WaitForEnd(Start(byVariable ? std::vector<std::string>{"--backend=headless"}
                                          : std::vector<std::string>{"--backend=headless", "--game-dir="},
                               runtime_, err)),
              2);
    EXPECT_EQ(ReadText(err), said);
    EXPECT_EQ(Entries(programFolder), before);
    EXPECT_TRUE(std::filesystem::is_empty(gameDir_));
  }
}

// A game directory the player may not write in, or not even read, is named once at start with its reason;
// the saves that then fail add no line of their own for the same cause, and nothing is written there.
TEST_F(ProgramRunTest, AGameDirectoryThatTakesNoFilesIsNamedOnceAndTheFailingSavesSayNothingMore) {
  WriteArchive();
  plainUser_ = true;
  ASSERT_EQ(chown(runtime_.c_str(), PlainUserId, PlainGroupId), 0);
  // The plain user may not reach the build folder (a checkout in a private folder): it runs a copy of the
  // program in its own runtime folder (the program needs nothing beside it).
  program_ = runtime_ + "/quimbel";
  ASSERT_TRUE(std::filesystem::copy_file(QUIMBEL_PROGRAM, program_));
  ASSERT_EQ(chmod(program_.c_str(), 0755), 0);
  const std::string err = out_ + "/stderr";
  const struct {
    mode_t mode;
    const char* said;
  } cases[] = {{0555, " cannot be written (Permission denied): "}, {0000, " cannot be read (Permission denied): "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    ASSERT_EQ(chmod(gameDir_.c_str(), c.mode), 0);
    EXPECT_EQ(WaitForEnd(Start({"--backend=headless", "--headless-ms=2000"}, runtime_, err)), 0);
    const std::string said = ReadText(err);
    EXPECT_NE(said.find("The game directory " + gameDir_ + c.said), std::string::npos) << said;
    EXPECT_EQ(said.find("could not be saved"), std::string::npos) << said;
    EXPECT_EQ(said.find("exists but cannot be read"), std::string::npos) << said;
    size_t lines = 0;
    for (size_t at = said.find("The game directory "); at != std::string::npos;
         at = said.find("The game directory ", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, 1u) << said;
    ASSERT_EQ(chmod(gameDir_.c_str(), 0700), 0);
    EXPECT_EQ(Entries(gameDir_), std::vector<std::string>{"data.zip"});
  }
}

}  // namespace
