// The crash log line and the crash report: their texts, where they go, and that they append.
#include "velmar/system/crash_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/files.h"
#include "device/time_services.h"
#include "tests/velmar/system/game_directory.h"

namespace {

using CrashReportTest = GameDirectoryTest;

// The report's fixed pieces after its first line.
const std::string ReportTail =
    "\n\nProfile stack:\n-- Unavailable --\n\ncall addresses\n-- Unavailable --\n\n" + std::string(54, '-') +
    "\n";

// The numbers carry no leading zeros, so 5 March 2008 at 09:07:03 reads "2008.3.5. 9:7:3". The
// leading newline leaves an empty line between a report and whatever line the log already ends
// with.
std::string ReportFor(const SYSTEMTIME& t) {
  return "\nBuild 'Nov 13 2007' crashed at: " + std::to_string(t.wYear) + "." + std::to_string(t.wMonth) + "." +
         std::to_string(t.wDay) + ". " + std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + ":" +
         std::to_string(t.wSecond) + ReportTail;
}

TEST_F(CrashReportTest, ExceptionLinesAppendToTheRootLog) {
  WriteReal("crash.txt", "earlier\n");
  // Both values come out as eight lower-case hex digits, with zeros filled in on the left:
  // 0x00011F2C becomes 0x00011f2c.
  EXPECT_EQ(LogException(0xC0000005u, 0x00011F2Cu, nullptr), 1);
  EXPECT_EQ(LogException(0x80000003u, 0x7F001234u, nullptr), 1);
  EXPECT_EQ(ReadReal("crash.txt"),
            "earlier\nAt 0x00011f2c: Exception 0xc0000005\nAt 0x7f001234: Exception 0x80000003\n");
}

TEST_F(CrashReportTest, DesktopAddressesKeepAllTheirDigits) {
  // Outside a template both branches are still compiled, so the casts below keep the 64-bit
  // constant valid where uintptr_t has 32 bits.
  if constexpr (sizeof(uintptr_t) == 8) {
    EXPECT_EQ(LogException(0xC0000005u, static_cast<uintptr_t>(0x00007F3A12345678ull), nullptr), 1);
    // Eight digits are a minimum width, not a limit: this address prints its twelve, without
    // padding to sixteen.
    EXPECT_EQ(ReadReal("crash.txt"), "At 0x7f3a12345678: Exception 0xc0000005\n");
  } else {
    // A 32-bit address with its top bit set: neither cut nor taken for a negative number.
    EXPECT_EQ(LogException(0xC0000005u, static_cast<uintptr_t>(0xF7A12345u), nullptr), 1);
    EXPECT_EQ(ReadReal("crash.txt"), "At 0xf7a12345: Exception 0xc0000005\n");
  }
}

TEST_F(CrashReportTest, UnwritableLogStillSelectsTheHandler) {
  // A folder under the log's name makes opening it for writing fail whatever rights the test runs
  // with.
  std::filesystem::create_directory(dir_ + "/crash.txt");
  EXPECT_EQ(LogException(0xC0000005u, 0x1000u, nullptr), 1);
  WriteCrashReport();  // skipped silently
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/crash.txt"));
}

TEST_F(CrashReportTest, ALinkInTheLogsPlaceIsNotAppendedThrough) {
  TempGameDirectory outside;
  ASSERT_TRUE(outside.Make("velmar_crash_outside"));
  ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  outside.Write("victim", "someone's file\n");
  // "victim" exists, so following the link would append to it; "made" does not, so following the
  // link would create it.
  for (const char* target : {"victim", "made"}) {
    SCOPED_TRACE(target);
    // Removes the link of the previous pass, not the file it leads to; in the first pass there is
    // nothing to remove.
    std::filesystem::remove(dir_ + "/crash.txt");
    std::filesystem::create_symlink(outside.path + "/" + target, dir_ + "/crash.txt");
    EXPECT_EQ(LogException(0xC0000005u, 0x1000u, nullptr), 1);  // the handler is still chosen
    WriteCrashReport();
    EXPECT_EQ(outside.Read("victim"), "someone's file\n");
    EXPECT_FALSE(std::filesystem::exists(outside.path + "/made"));
    // Looks at the link itself, which must not have been replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/crash.txt"));
  }
}

TEST_F(CrashReportTest, TwoCrashesAppendTwoReportsBesideTheExecutable) {
  WriteReal("crash.txt", "At 0x00001000: Exception 0xc0000005\n");
  SYSTEMTIME first;
  GetLocalTime(&first);
  WriteCrashReport();
  // The step changes hour, minute and second alike, so a second report repeating the first one's
  // time would fail the comparison.
  Sleep(3723000);  // one hour, two minutes, three seconds later
  SYSTEMTIME second;
  GetLocalTime(&second);
  WriteCrashReport();
  EXPECT_EQ(ReadReal("crash.txt"),
            "At 0x00001000: Exception 0xc0000005\n" + ReportFor(first) + ReportFor(second));
}

}  // namespace
