// Choosing the backend at start: device options leave the argument list, a headless program run is closed by
// its clock, and a command line the program does not take stops it.
#include "device/device_start.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "device/core/device_options.h"
#include "device/files.h"
#include "device/headless/headless.h"
#include "device/device_facts.h"
#include "device/window_messages.h"
#include "tests/support/emulated_run.h"

namespace {

LRESULT CloseProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcW(w, m, wp, lp);
}

TEST(DeviceStart, OptionsChooseTheHeadlessDeviceAndLeaveTheArgumentList) {
  char tmpl[] = "/tmp/device_start_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string gameDir = std::string("--game-dir=") + tmpl;
  std::string args[] = {"quimbel", "--backend=headless", gameDir, "--screen=480x640", "--headless-ms=500"};
  char* argv[6];
  for (int i = 0; i < 5; ++i) argv[i] = args[i].data();
  argv[5] = nullptr;
  int argc = 5;
  EXPECT_EQ(std::string(DeviceStart(&argc, argv)), "headless");
  ASSERT_EQ(argc, 1);
  EXPECT_EQ(std::string(argv[0]), "quimbel");
  EXPECT_EQ(argv[1], nullptr);
  EXPECT_EQ(std::u16string(DeviceCommandLine()), u"");
  EXPECT_EQ(std::string(DeviceGameDirectory()), tmpl);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);

  // The run is closed 500 ms later by its clock.
  WNDCLASSW wc{};
  wc.lpfnWndProc = CloseProc;
  wc.lpszClassName = u"StartTest";
  RegisterClassW(&wc);
  uint32_t t0 = HeadlessTime();
  CreateWindowExW(0, u"StartTest", u"t", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetTimer(FindWindowW(u"StartTest", nullptr), 1, 5, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(HeadlessTime(), t0 + 500);
  HeadlessReset();
  std::system((std::string("rm -rf ") + tmpl).c_str());
}

void UnsetOptionVariables() {
  for (const char* v : {"VELMAR_BACKEND", "VELMAR_GAME_DIR", "VELMAR_SCREEN", "VELMAR_ZOOM", "VELMAR_TURN",
                        "VELMAR_HEADLESS_MS"}) {
    unsetenv(v);
  }
}

// Runs DeviceStart on the arguments in a child process (it ends the process when it refuses them).
void StartWith(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  DeviceStart(&argc, argv.data());
  std::exit(99);  // started: not what these cases expect
}

// What the program does not take stops it with status 2 and a line naming it, before any backend starts.
TEST(DeviceStartDeathTest, ArgumentsNotTakenStopTheStartWithStatusTwo) {
  GTEST_FLAG_SET(death_test_style, DeathTestStyle());
  UnsetOptionVariables();
  const std::string headless = "--backend=headless";
  EXPECT_EXIT(StartWith({"quimbel", headless, "--frobnicate"}), ::testing::ExitedWithCode(2),
              "quimbel: unknown option --frobnicate\nTry 'quimbel --help' for the options.\n");
  EXPECT_EXIT(StartWith({"quimbel", headless, "--game-dir=/nonexistent/quimbel-start-test"}),
              ::testing::ExitedWithCode(2),
              "quimbel: the game directory /nonexistent/quimbel-start-test does not exist");
  // An empty name (as "--game-dir=$DIR" with DIR unset) names no folder: not the executable's either.
  const char* emptyName = "quimbel: the game directory '' \\(an empty name\\) does not exist";
  EXPECT_EXIT(StartWith({"quimbel", headless, "--game-dir="}), ::testing::ExitedWithCode(2), emptyName);
  setenv("VELMAR_GAME_DIR", "", 1);
  EXPECT_EXIT(StartWith({"quimbel", headless}), ::testing::ExitedWithCode(2), emptyName);
  unsetenv("VELMAR_GAME_DIR");
}

// What a start on these arguments wrote to stdout and to stderr, and its exit status (-1 unless it exited).
struct StartOutput {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

StartOutput StartInChild(const std::vector<std::string>& args) {
  StartOutput result;
  char outName[] = "/tmp/device_start_out_XXXXXX", errName[] = "/tmp/device_start_err_XXXXXX";
  const int out = mkstemp(outName), err = mkstemp(errName);
  EXPECT_GE(out, 0);
  EXPECT_GE(err, 0);
  unlink(outName);
  unlink(errName);
  fflush(stdout);
  fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    if (dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(98);
    StartWith(args);
  }
  int status = 0;
  EXPECT_GT(child, 0);
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  return result;
}

// The options table goes to stdout, whole, and nothing to stderr, wherever --help or -h stands and whatever
// else is given.
TEST(DeviceStart, HelpIsPrintedOnStdoutAndNothingOnStderr) {
  UnsetOptionVariables();
  const std::vector<std::vector<std::string>> cases = {{"quimbel", "-h", "--backend=headless"},
                                                       {"/opt/game/quimbel", "--help"},
                                                       {"quimbel", "--help", "--frobnicate"},
                                                       {"quimbel", "--zoom", "-h", "--turn=9"}};
  for (const std::vector<std::string>& args : cases) {
    const StartOutput got = StartInChild(args);
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out.rfind("Usage: quimbel [OPTION]...\n", 0), 0u) << got.out;
    for (const char* option : {"--backend=", "--game-dir=", "--screen=", "--zoom=", "--turn=", "--headless-ms=",
                               "-h, --help"}) {
      EXPECT_NE(got.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(got.out, DeviceOptionsHelp("quimbel"));
  }
}

// Every option that takes a value, written with its value as the next argument, is named with the way to
// write it, and the value is an argument the program does not take.
TEST(DeviceStart, EveryValueOptionWithoutEqualsSignSaysHowToWriteIt) {
  UnsetOptionVariables();
  const std::vector<std::pair<std::string, std::string>> options = {
      {"--backend", "sdl"}, {"--game-dir", "/tmp"}, {"--screen", "240x320"},
      {"--zoom", "2"},      {"--turn", "1"},        {"--headless-ms", "5"}};
  for (const auto& [option, value] : options) {
    const StartOutput got = StartInChild({"/opt/game/quimbel", "--backend=headless", option, value});
    EXPECT_EQ(got.status, 2) << option;
    EXPECT_EQ(got.err, "quimbel: option " + option + " takes its value after '=', as in " + option +
                           "=VALUE\nquimbel: unexpected argument '" + value +
                           "' (the program takes options only)\nTry 'quimbel --help' for the options.\n");
    EXPECT_EQ(got.out, "") << option;
  }
}

}  // namespace
