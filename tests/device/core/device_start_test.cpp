// Choosing the backend at start: device options leave the argument list, the rest becomes the command line,
// and a headless program run is closed by its clock.
#include "device/device_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "device/files.h"
#include "device/headless/headless.h"
#include "device/device_facts.h"
#include "device/window_messages.h"

namespace {

LRESULT CloseProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcW(w, m, wp, lp);
}

TEST(DeviceStart, OptionsChooseTheHeadlessDeviceAndTheRestIsTheCommandLine) {
  char tmpl[] = "/tmp/device_start_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string gameDir = std::string("--game-dir=") + tmpl;
  std::string args[] = {"quimbel", "--backend=headless", "first", gameDir, "--screen=480x640",
                        "--headless-ms=500", "second"};
  char* argv[8];
  for (int i = 0; i < 7; ++i) argv[i] = args[i].data();
  argv[7] = nullptr;
  int argc = 7;
  EXPECT_EQ(std::string(DeviceStart(&argc, argv)), "headless");
  ASSERT_EQ(argc, 3);
  EXPECT_EQ(std::string(argv[0]), "quimbel");
  EXPECT_EQ(std::string(argv[1]), "first");
  EXPECT_EQ(std::string(argv[2]), "second");
  EXPECT_EQ(argv[3], nullptr);
  EXPECT_EQ(std::u16string(DeviceCommandLine()), u"first second");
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

}  // namespace
