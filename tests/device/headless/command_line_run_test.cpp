// A run of the program on the headless device: what the player would have seen (message boxes, debugger
// lines) goes to stderr, and the records kept for tests do not grow with the run.
#include <gtest/gtest.h>

#include <string>

#include "device/debug_output.h"
#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless.h"
#include "device/message_box.h"
#include "device/window_messages.h"

namespace {

// Calls that the log records: a timer of a window set and killed again.
void ManyCalls(int rounds) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"CallLog";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"CallLog", u"CallLog", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < rounds; ++i) {
    SetTimer(w, 1, 10, nullptr);
    KillTimer(w, 1);
  }
  DestroyWindow(w);
}

TEST(HeadlessCommandLineRun, MessagesGoToStderrAndTheTestRecordsStayEmpty) {
  HeadlessReset();
  HeadlessRunFromCommandLine();
  ::testing::internal::CaptureStderr();
  MessageBoxW(nullptr, u"Failed to open file:\ntitle/x.spr", u"Quimbel", MB_OK);
  OutputDebugStringW(u"Free memory: 5\n");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[Quimbel] Failed to open file:\ntitle/x.spr\nFree memory: 5\n");

  ManyCalls(20000);
  HeadlessAudioKit()->SelectMixer(1);
  EXPECT_TRUE(HeadlessCalls().empty());
  EXPECT_TRUE(HeadlessDebugOutput().empty());
  EXPECT_TRUE(HeadlessAudioKit()->calls.empty());

  // A test's reset makes a recording device again: nothing on stderr, everything in the records.
  HeadlessReset();
  ::testing::internal::CaptureStderr();
  MessageBoxW(nullptr, u"text", u"caption", MB_OK);
  OutputDebugStringW(u"line\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ManyCalls(3);
  HeadlessAudioKit()->SelectMixer(1);
  EXPECT_EQ(HeadlessCountCalls("SetTimer"), 3);
  EXPECT_EQ(HeadlessCountCalls("KillTimer"), 3);
  EXPECT_EQ(HeadlessDebugOutput(), u"line\n");
  EXPECT_EQ(HeadlessMessageBoxes().size(), 1u);
  EXPECT_EQ(HeadlessAudioKit()->CountCalls("SelectMixer"), 1);
  HeadlessReset();
}

// A test's call log is held to its first MaxRecordedCalls entries.
TEST(HeadlessCommandLineRun, TheTestCallLogIsBounded) {
  HeadlessReset();
  ManyCalls(static_cast<int>(MaxRecordedCalls / 2) + 10);
  EXPECT_EQ(HeadlessCalls().size(), MaxRecordedCalls);
  EXPECT_EQ(HeadlessCountCalls("SetTimer"), static_cast<int>(MaxRecordedCalls / 2));
  HeadlessReset();
}

}  // namespace
