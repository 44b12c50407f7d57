// The two fatal reports: their texts, the error file, the box and the exit code.
#include "velmar/system/fatal_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/files.h"
#include "device/headless/headless.h"
#include "device/message_box.h"
#include "tests/velmar/system/game_directory.h"

namespace {

// Fixture for reports that do not return: it resets the globals they touch, catches the exit as an
// exception and checks the recorded message box.
class FatalErrorTest : public GameDirectoryTest {
 protected:
  void SetUp() override {
    GameDirectoryTest::SetUp();
    // These globals outlive a single test. The flag must start at 0, or the later check for 1
    // would prove nothing about the report.
    gWindowInactive = 0;
    gMainWindow = nullptr;
  }
  void TearDown() override {
    gWindowInactive = 0;
    GameDirectoryTest::TearDown();
  }

  // Runs a fatal report and returns the exit code it ended with.
  template <typename Report>
  UINT ExitCodeOf(Report report) {
    // On the headless device the exit arrives as a HeadlessExit exception, which lets the test go
    // on and read the code. Other exceptions pass through.
    try {
      report();
    } catch (const HeadlessExit& exit) {
      return exit.code;
    }
    // Reached when the report comes back. The failure is recorded without leaving the test, and
    // the value returned matches neither of the expected codes, 0 and 1.
    ADD_FAILURE() << "the fatal report returned";
    return 0xFFFFFFFFu;
  }

  // Cuts each UTF-16 unit to one byte, which is right for the ASCII texts used here and matches
  // the one byte per character of the error file.
  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

  // The one recorded box must carry the text, the caption and the flags of a fatal report.
  void ExpectBox(const std::u16string& text) {
    std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
    // Guards the boxes[0] accesses below. A failed ASSERT leaves this helper but not the test that
    // called it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, u"Quimbel");
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].owner, gMainWindow);
  }
};

TEST_F(FatalErrorTest, MissingFileReportsNameWritesErrorFileAndExitsWithZero) {
  WriteReal("velmar_error.txt", std::string(2000, 'x'));  // truncated by the report
  EXPECT_EQ(ExitCodeOf([] { FatalFileError(u"gfx\\menu\\back.bmp"); }), 0u);
  const std::u16string expected = u"Failed to open file:\ngfx\\menu\\back.bmp\nexiting application.";
  ExpectBox(expected);
  EXPECT_EQ(ReadReal("velmar_error.txt"), Narrow(expected));
  EXPECT_EQ(gWindowInactive, 1);
  EXPECT_EQ(HeadlessExitCodes(), std::vector<UINT>{0});
  EXPECT_EQ(HeadlessDebugBreaks(), 1);
}

TEST_F(FatalErrorTest, AssertFormatsItsLinesAndExitsWithOne) {
  struct Case {
    const char* detailA;
    const char* detailB;
    std::u16string lineA;
    std::u16string lineB;
  };
  // A null detail prints as <NULL>, while an empty one leaves its line empty.
  const Case cases[] = {
      {"surface", "GXBeginDraw", u"surface", u"GXBeginDraw"},
      {nullptr, "only b", u"<NULL>", u"only b"},
      {"only a", nullptr, u"only a", u"<NULL>"},
      {nullptr, nullptr, u"<NULL>", u"<NULL>"},
      {"", "", u"", u""},
  };
  for (const Case& c : cases) {
    // ExpectBox wants exactly one box, so the boxes of the previous round must go. The game
    // directory is set again after the reset so that the error file lands in dir_.
    HeadlessReset();
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
    gWindowInactive = 0;
    EXPECT_EQ(ExitCodeOf([&] { FatalAssert(u"presentation.cpp", 217, u"Present failed", c.detailA, c.detailB); }),
              1u);
    const std::u16string expected =
        u"In presentation.cpp:217\n\nPresent failed\n" + c.lineA + u"\n" + c.lineB + u"\n\nexiting application.";
    ExpectBox(expected);
    EXPECT_EQ(ReadReal("velmar_error.txt"), Narrow(expected));
    EXPECT_EQ(gWindowInactive, 1);
  }
}

TEST_F(FatalErrorTest, NegativeLineNumbersAndOwnerWindowArePassedOn) {
  // A made-up handle: it is just handed on and compared by ExpectBox, so it must still be set when
  // that runs.
  gMainWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  EXPECT_EQ(ExitCodeOf([] { FatalAssert(u"a.cpp", -5, u"t", "x", "y"); }), 1u);
  ExpectBox(u"In a.cpp:-5\n\nt\nx\ny\n\nexiting application.");
  gMainWindow = nullptr;
}

TEST_F(FatalErrorTest, ReportWithoutErrorFileStillShowsTheBoxAndExits) {
  // A folder in the place of the error file: it cannot be opened for writing.
  std::filesystem::create_directory(dir_ + "/velmar_error.txt");
  EXPECT_EQ(ExitCodeOf([] { FatalFileError(u"data.zip"); }), 0u);
  ExpectBox(u"Failed to open file:\ndata.zip\nexiting application.");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/velmar_error.txt"));
}

TEST_F(FatalErrorTest, ALinkInTheErrorFilesPlaceIsNotWrittenThrough) {
  TempGameDirectory outside;
  ASSERT_TRUE(outside.Make("velmar_system_outside"));
  ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  outside.Write("victim", "someone's file");
  for (const char* target : {"victim", "made"}) {
    SCOPED_TRACE(target);
    HeadlessReset();
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
    std::filesystem::remove(dir_ + "/velmar_error.txt");
    std::filesystem::create_symlink(outside.path + "/" + target, dir_ + "/velmar_error.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ExitCodeOf([] { FatalFileError(u"menu_ui.ini: PAGE_NEW"); }), 0u);
    // Said on stderr once for the name, however many reports meet it.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("The file " + dir_ + "/velmar_error.txt is a link, which is not followed") == 0,
              std::string(target) == "victim")
        << said;
    // The report is still shown; the file the link leads to is as it was, and none is made where it leads.
    ExpectBox(u"Failed to open file:\nmenu_ui.ini: PAGE_NEW\nexiting application.");
    EXPECT_EQ(outside.Read("victim"), "someone's file");
    EXPECT_FALSE(std::filesystem::exists(outside.path + "/made"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/velmar_error.txt"));
  }
}

TEST_F(FatalErrorTest, OverlongNameIsCutToTheTextLimit) {
  // The first line takes 21 characters, which leaves 511 - 21 = 490 of the 600 n's. The closing
  // "exiting application." line is lost altogether.
  std::u16string name(600, u'n');
  EXPECT_EQ(ExitCodeOf([&] { FatalFileError(name.c_str()); }), 0u);
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // 511 characters and the terminator fill the 512 of the text.
  const std::u16string prefix = u"Failed to open file:\n";
  EXPECT_EQ(boxes[0].text, prefix + std::u16string(511 - prefix.size(), u'n'));
  EXPECT_EQ(ReadReal("velmar_error.txt").size(), 511u);
}

}  // namespace
