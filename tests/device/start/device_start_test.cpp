// Choosing the backend at start: device options leave the argument list, a headless program run is closed by
// its clock, and a command line the program does not take stops it.
#include "device/device_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// Runs DeviceStart on the arguments in a child process (it ends the process when it refuses them).
void StartWith(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  DeviceStart(&argc, argv.data());
  std::exit(99);  // started: not what these cases expect
}

// What the program does not take stops it with status 2 and a line naming it, before any backend starts; the
// options table is asked for with --help or -h and ends the start with status 0.
TEST(DeviceStartDeathTest, ArgumentsNotTakenStopTheStartWithStatusTwo) {
  GTEST_FLAG_SET(death_test_style, DeathTestStyle());
  for (const char* v : {"VELMAR_BACKEND", "VELMAR_GAME_DIR", "VELMAR_SCREEN", "VELMAR_ZOOM", "VELMAR_TURN",
                        "VELMAR_HEADLESS_MS"}) {
    unsetenv(v);
  }
  const std::string headless = "--backend=headless";
  EXPECT_EXIT(StartWith({"quimbel", headless, "--frobnicate"}), ::testing::ExitedWithCode(2),
              "quimbel: unknown option --frobnicate\nTry 'quimbel --help' for the options.\n");
  EXPECT_EXIT(StartWith({"/opt/game/quimbel", headless, "--zoom", "2"}), ::testing::ExitedWithCode(2),
              "quimbel: option --zoom takes its value after '=', as in --zoom=VALUE\n"
              "quimbel: unexpected argument '2' \\(the program takes options only\\)\n"
              "Try 'quimbel --help'");
  EXPECT_EXIT(StartWith({"quimbel", headless, "--game-dir=/nonexistent/quimbel-start-test"}),
              ::testing::ExitedWithCode(2),
              "quimbel: the game directory /nonexistent/quimbel-start-test does not exist");
  // An empty name (as "--game-dir=$DIR" with DIR unset) names no folder: not the executable's either.
  const char* emptyName = "quimbel: the game directory '' \\(an empty name\\) does not exist";
  EXPECT_EXIT(StartWith({"quimbel", headless, "--game-dir="}), ::testing::ExitedWithCode(2), emptyName);
  setenv("VELMAR_GAME_DIR", "", 1);
  EXPECT_EXIT(StartWith({"quimbel", headless}), ::testing::ExitedWithCode(2), emptyName);
  unsetenv("VELMAR_GAME_DIR");
  EXPECT_EXIT(StartWith({"quimbel", "-h", headless}), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(StartWith({"quimbel", "--help", "--frobnicate"}), ::testing::ExitedWithCode(0), "");
}

}  // namespace
