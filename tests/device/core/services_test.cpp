// Time, chance and the recorded user services of the headless backend.
#include <gtest/gtest.h>

#include "device/debug_output.h"
#include "device/headless/headless.h"
#include "device/message_box.h"
#include "device/process.h"
#include "device/random.h"
#include "device/time_services.h"

namespace {

// Checks the small platform services on the headless device, which runs on a virtual clock and
// records what the user would have seen. Tests that touch the clock or the records begin with
// HeadlessReset, since that state outlives a single test, while the random test fixes its own
// state by seeding.
TEST(DeviceRandom, ClassicSequenceAndSeeding) {
  // The first numbers of this generator from seed 1, as published for it.
  PlatformSrand(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
  for (int32_t e : expected) EXPECT_EQ(PlatformRand(), e);
  PlatformSrand(12345);
  int32_t a = PlatformRand(), b = PlatformRand();
  PlatformSrand(12345);
  EXPECT_EQ(PlatformRand(), a);
  EXPECT_EQ(PlatformRand(), b);
  for (int i = 0; i < 10000; ++i) {
    int32_t r = PlatformRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, PlatformRandMax);
  }
}

TEST(DeviceTime, SleepMovesTheVirtualClockAcrossTheWrap) {
  HeadlessReset();
  HeadlessSetTime(0xFFFFFF00u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
  // The clock stands 256 ms before the 32-bit wrap, so 512 ms carry it to 256 past zero, which is
  // 0x100.
  Sleep(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u);
  Sleep(0);
  EXPECT_EQ(GetTickCount(), 0x100u);
}

TEST(DeviceTime, LocalTimeFollowsTheClock) {
  HeadlessReset();
  SYSTEMTIME a, b;
  GetLocalTime(&a);
  // 61 seconds move the minute as well as the second: 10:00:05 would become 10:01:06.
  Sleep(61000);
  GetLocalTime(&b);
  int secondsA = a.wHour * 3600 + a.wMinute * 60 + a.wSecond;
  int secondsB = b.wHour * 3600 + b.wMinute * 60 + b.wSecond;
  EXPECT_EQ(secondsB - secondsA, 61);
  EXPECT_GE(a.wMonth, 1);
  EXPECT_LE(a.wMonth, 12);
}

TEST(DeviceUserServices, MessageBoxAndExitAreRecorded) {
  HeadlessReset();
  EXPECT_EQ(MessageBoxW(nullptr, u"Unsupported PC command!", u"Quimbel", MB_OK), IDOK);
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Unsupported PC command!");
  EXPECT_EQ(boxes[0].caption, u"Quimbel");
  EXPECT_EQ(boxes[0].flags, MB_OK);
  EXPECT_EQ(boxes[0].owner, nullptr);

  try {
    // On this device the call throws HeadlessExit in place of ending the process, so the test can
    // go on and read the code.
    ExitProcess(3);
    FAIL() << "ExitProcess returned";
  } catch (const HeadlessExit& e) {
    EXPECT_EQ(e.code, 3u);
  }
  UINT seen = 0;
  HeadlessSetExitHandler([&](UINT code) { seen = code; });
  EXPECT_THROW(ExitProcess(0), HeadlessExit);
  EXPECT_EQ(seen, 0u);
  // Codes are kept in call order, with or without a handler set.
  EXPECT_EQ(HeadlessExitCodes(), (std::vector<UINT>{3, 0}));
  HeadlessReset();
  EXPECT_TRUE(HeadlessExitCodes().empty());
  EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

TEST(DeviceUserServices, DebuggerOutputAndBreaks) {
  HeadlessReset();
  OutputDebugStringW(u"Free memory: 5\n");
  // A null string adds nothing to the output and must not crash.
  OutputDebugStringW(nullptr);
  OutputDebugStringW(u"Out of memory #1\n");
  DebugBreak();
  EXPECT_EQ(HeadlessDebugOutput(), u"Free memory: 5\nOut of memory #1\n");
  EXPECT_EQ(HeadlessDebugBreaks(), 1);
}

TEST(DeviceProcess, ExecutableLiesAtTheRoot) {
  char16_t buf[64];
  DWORD n = GetModuleFileNameW(nullptr, buf, 64);
  EXPECT_EQ(std::u16string(buf, n), u"\\Quimbel.exe");
  // Five units hold four characters and the terminator; the result counts the characters only.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 5), 4u);
  EXPECT_EQ(std::u16string(buf), u"\\Qui");
}

}  // namespace
