#include "velmar/ini/ini_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>
#include <unistd.h>

#include "tests/support/memory_file_source.h"
#include "tools/format_writers/ini_writer.h"
#include "velmar/files/file_system.h"

namespace {

const char* kLayout =
    "top = 4\n"
    "[Level1]\n"
    "speed = \"12\", \"0.5\", \"-1.25\", 2, _1.5, \"\", \"  7.25abc\"\n"
    "name = \"Bolts and nuts\"\n"
    "big = \"1e10\", \"-1e10\", \"inf\", \"nan\", \"-inf\", \"0x10\", \"abc\"\n"
    "row = 1\n"
    "row = 2\n";

}  // namespace

TEST(IniReader, TypeMismatchTable) {
  IniReader r;
  r.Parse(kLayout);
  ASSERT_EQ(r.SelectSection("level1"), 1);
  EXPECT_EQ(r.rowCount, 2);
  struct Case {
    int32_t index;
    int32_t asInt;
    Fixed16 asFixed;
  };
  const Case cases[] = {
      {0, 0, 786432},   // a quoted "12": no integer, 12 x 65536 as a decimal
      {1, 0, 32768},
      {2, 0, -81920},
      {3, 2, 0},        // an unquoted integer reads as 0 here
      {4, 0, 0},        // so does a '_' number
      {5, 0, 0},        // an empty string
      {6, 0, 475136},   // leading blanks skipped, conversion stops at the first non-number
      {7, 0, 0},        // missing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.GetInt(0, "speed", c.index), c.asInt) << c.index;
    EXPECT_EQ(r.GetFixed(0, "SPEED", c.index), c.asFixed) << c.index;
  }
}

TEST(IniReader, FixedValuesOutOfRangeAreClamped) {
  IniReader r;
  r.Parse(kLayout);
  r.SelectSection("Level1");
  EXPECT_EQ(r.GetFixed(0, "big", 0), INT32_MAX);
  EXPECT_EQ(r.GetFixed(0, "big", 1), INT32_MIN);
  EXPECT_EQ(r.GetFixed(0, "big", 2), INT32_MAX);
  EXPECT_EQ(r.GetFixed(0, "big", 3), 0);
  EXPECT_EQ(r.GetFixed(0, "big", 4), INT32_MIN);
  EXPECT_EQ(r.GetFixed(0, "big", 5), 0);  // decimal text only: "0x10" is the 0 before the 'x'
  EXPECT_EQ(r.GetFixed(0, "big", 6), 0);
  EXPECT_EQ(DecimalToFixed16("32767.99999"), static_cast<Fixed16>(32767.99999 * 65536.0));
  EXPECT_EQ(DecimalToFixed16(" -2.5e1"), -25 * 65536);
  EXPECT_EQ(DecimalToFixed16("-0X1p4"), 0);
  EXPECT_EQ(DecimalToFixed16("0.00001"), 0);  // 0.65536 truncates to 0
  EXPECT_EQ(DecimalToFixed16("-0.00002"), -1);
}

// The decimal point is '.' whatever the user's locale: run the conversion under a locale whose
// separator is ','. The locale is built from the system's sources when they are there.
TEST(IniReader, FixedValuesIgnoreTheUserLocale) {
  std::string dir = ::testing::TempDir() + "velmar_locale_" + std::to_string(getpid());
  std::string command = "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 && std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma";
  }
  setenv("LOCPATH", dir.c_str(), 1);
  const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
  ASSERT_EQ(std::strtod("0,5", nullptr), 0.5);  // the locale really is in force
  IniReader r;
  r.Parse("v = \"1.5\", \"0,5\"\n");
  r.SelectSection(nullptr);
  Fixed16 dot = r.GetFixed(0, "v", 0);
  Fixed16 comma = r.GetFixed(0, "v", 1);
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::system(("rm -rf " + dir).c_str());
  EXPECT_EQ(dot, 98304);
  EXPECT_EQ(comma, 0);  // "0" then a character that is no decimal point
}

TEST(IniReader, StringsAreCopiedBounded) {
  IniReader r;
  r.Parse(kLayout);
  r.SelectSection("Level1");
  char buffer[8];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(r.GetString(0, "name", 0, buffer), 1);
  EXPECT_STREQ(buffer, "Bolts a");  // cut to the buffer, terminated
  char exact[64];
  EXPECT_EQ(r.GetString(0, "name", 0, exact), 1);
  EXPECT_STREQ(exact, "Bolts and nuts");
  std::memset(exact, 'x', sizeof(exact));
  EXPECT_EQ(r.GetString(0, "missing", 0, exact), 0);
  EXPECT_EQ(exact[0], 0);
  EXPECT_EQ(exact[1], 0);
  EXPECT_EQ(r.GetString(0, "row", 0, exact), 0);  // an integer is no string
  EXPECT_EQ(exact[0], 0);

  char16_t wide[5];
  EXPECT_EQ(r.GetWideString(0, "name", 0, wide), 1);
  EXPECT_EQ(std::u16string(wide), u"Bolt");
  char16_t wideFull[32];
  EXPECT_EQ(r.GetWideString(0, "name", 0, wideFull), 1);
  EXPECT_EQ(std::u16string(wideFull), u"Bolts and nuts");
  wideFull[0] = u'x';
  wideFull[1] = u'x';
  EXPECT_EQ(r.GetWideString(1, "name", 0, wideFull), 0);
  EXPECT_EQ(wideFull[0], 0);
  EXPECT_EQ(wideFull[1], 0);
}

TEST(IniReader, SelectionRowsAndHasKey) {
  IniReader r;
  r.Parse(kLayout);
  EXPECT_EQ(r.GetInt(0, "top", 0), 0);  // nothing selected yet
  EXPECT_EQ(r.SelectSection(nullptr), 1);
  EXPECT_EQ(r.GetInt(0, "top", 0), 4);
  ASSERT_EQ(r.SelectSection("LEVEL1"), 1);
  EXPECT_EQ(r.GetInt(1, "row", 0), 2);
  EXPECT_EQ(r.GetInt(2, "row", 0), 0);
  EXPECT_EQ(r.GetInt(-1, "row", 0), 0);
  EXPECT_EQ(r.HasKey(1, "Row"), 1);
  EXPECT_EQ(r.HasKey(1, "name"), 0);
  // A missing section selects nothing, even after a section was selected.
  EXPECT_EQ(r.SelectSection("Level2"), 0);
  EXPECT_EQ(r.rowCount, 0);
  EXPECT_EQ(r.selectedSection, nullptr);
  EXPECT_EQ(r.GetInt(0, "row", 0), 0);
  EXPECT_EQ(r.GetFixed(0, "speed", 0), 0);
  EXPECT_EQ(r.HasKey(0, "row"), 0);
  char buffer[16] = "x";
  EXPECT_EQ(r.GetString(0, "name", 0, buffer), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(IniReader, LoadByNarrowNameAndCloseForReuse) {
  FileSystem* saved = gFileSystem;
  FileSystem fs{FileSystem::NoSources{}};
  MemoryFileSource* source = new MemoryFileSource();
  source->Put("game/layout.ini", IniWriter().Section("A").Line("v", {"1"}).Text());
  source->Put("other.ini", IniWriter().Section("B").Line("v", {"2"}).Text());
  fs.AddSource(source);
  gFileSystem = &fs;
  {
    IniReader r;
    EXPECT_EQ(r.Load("nothing.ini"), 0);
    EXPECT_EQ(r.Load("game\\layout.ini"), 1);
    EXPECT_EQ(r.SelectSection("a"), 1);
    EXPECT_EQ(r.GetInt(0, "v", 0), 1);
    r.Close();
    EXPECT_EQ(r.selectedSection, nullptr);
    EXPECT_EQ(r.rowCount, 0);
    EXPECT_EQ(r.SelectSection("a"), 0);
    EXPECT_EQ(r.Load("other.ini"), 1);
    EXPECT_EQ(r.SelectSection("b"), 1);
    EXPECT_EQ(r.GetInt(0, "v", 0), 2);
  }
  gFileSystem = saved;
}
