// Files by device path: every name lands inside the game directory.
#include "device/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/game_directory_fixture.h"

namespace {

// Runs the device's file calls on real files in a temporary game directory and compares what they
// report with what the disk then holds. Each test gets a new directory from SetUp, which also
// becomes the device's game directory, and TearDown removes it. Tests prepare and inspect the disk
// through host paths built on dir_, or through WriteReal and ReadReal, while the calls under test
// get device names in UTF-16. Keeping the two routes apart means that a mapping mistake shows up
// as a difference instead of cancelling itself out.
class DeviceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gameDirectory_.Make("device_files"));
    dir_ = gameDirectory_.path;
  }
  void TearDown() override { gameDirectory_.Remove(); }

  void WriteReal(const std::string& rel, const std::string& data) { gameDirectory_.Write(rel, data); }
  std::string ReadReal(const std::string& rel) { return gameDirectory_.Read(rel, ""); }
  std::string ReadDevice(const char16_t* name) {
    DeviceFile* f = FileOpenW(name, "rb");
    if (f == nullptr) return "<none>";
    std::string out;
    char buf[64];
    uint32_t n;
    while ((n = FileRead(f, buf, sizeof buf)) > 0) out.append(buf, n);
    EXPECT_EQ(FileClose(f), 0);
    return out;
  }

  TempGameDirectory gameDirectory_;
  std::string dir_;
};

TEST_F(DeviceFiles, NamesMapIntoTheGameDirectory) {
  mkdir((dir_ + "/fonts").c_str(), 0755);
  WriteReal("fonts/big.fnt", "font");
  WriteReal("data.zip", "zip");
  struct Case {
    const char16_t* name;
    const char* expected;
  };
  // Both slashes separate folders, a leading one means the game directory itself, and letter case
  // is ignored. A ".." at the top stays there: "\..\..\data.zip" drops both and still reads
  // data.zip, while "fonts\..\data.zip" goes into fonts and back out.
  const Case cases[] = {
      {u"data.zip", "zip"},        {u"\\data.zip", "zip"},      {u"/data.zip", "zip"},
      {u"fonts\\big.fnt", "font"}, {u"fonts/big.fnt", "font"},  {u"\\fonts/big.fnt", "font"},
      {u"..\\data.zip", "zip"},    {u"\\..\\..\\data.zip", "zip"}, {u"fonts\\..\\data.zip", "zip"},
      {u"DATA.ZIP", "zip"},        {u"Fonts\\BIG.fnt", "font"}, {u"missing.txt", "<none>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadDevice(c.name), c.expected) << std::string(c.expected);
  }
  char real[4096];
  // Mapping needs no existing file: "a" is entered, the first ".." leaves it, the second has
  // nothing left to leave, and b/c.txt remains although neither b nor the file is there.
  ASSERT_TRUE(DeviceMapPath(u"\\a\\..\\..\\b/c.txt", real, sizeof real));
  EXPECT_EQ(std::string(real), dir_ + "/b/c.txt");
}

TEST_F(DeviceFiles, OnlyRegularFilesOpen) {
  mkdir((dir_ + "/folder").c_str(), 0755);
  EXPECT_EQ(FileOpenW(u"folder", "rb"), nullptr);
  EXPECT_EQ(FileOpenW(u"folder", "wb"), nullptr);
  EXPECT_EQ(FileOpenW(u"\\", "rb"), nullptr);
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
  // blocking open would hang the test.
  ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0644), 0);
  EXPECT_EQ(FileOpenW(u"pipe", "rb"), nullptr);  // must not block either
  EXPECT_EQ(FileOpenW(u"data.zip", "q"), nullptr);
  EXPECT_EQ(FileOpenW(nullptr, "rb"), nullptr);
  // 0xD800 is half of a surrogate pair without its partner, so the name is not valid UTF-16 and no
  // file is created for it.
  const char16_t lone[] = {u'a', 0xD800, 0};
  EXPECT_EQ(FileOpenW(lone, "wb"), nullptr);
  EXPECT_EQ(FileClose(nullptr), -1);
  EXPECT_EQ(FileRead(nullptr, nullptr, 4), 0u);
}

TEST_F(DeviceFiles, WriteSeekTellAndAppend) {
  DeviceFile* f = FileOpenW(u"\\save.dat", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileWrite(f, "hello", 5), 5u);
  EXPECT_EQ(FileTell(f), 5);
  EXPECT_EQ(FileClose(f), 0);

  f = FileOpenW(u"save.dat", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileSeek(f, 0, FILE_SEEK_END), 0);
  EXPECT_EQ(FileTell(f), 5);
  // The position is 5, so moving by -10 would land at -5.
  EXPECT_EQ(FileSeek(f, -10, FILE_SEEK_CUR), -1);  // before the start
  EXPECT_EQ(FileSeek(f, 1, 7), -1);
  // Counted from the start, so the result does not depend on the two refused seeks before it. It
  // leaves 4 of the 5 bytes to read.
  EXPECT_EQ(FileSeek(f, 1, FILE_SEEK_SET), 0);
  // Zeroed, so that the 4 bytes read are followed by a terminator when buf is turned into a
  // string.
  char buf[8] = {};
  EXPECT_EQ(FileRead(f, buf, 8), 4u);
  EXPECT_EQ(std::string(buf), "ello");
  EXPECT_EQ(FileClose(f), 0);

  f = FileOpenW(u"save.dat", "at");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileWrite(f, "\n!", 2), 2u);
  EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(ReadReal("save.dat"), "hello\n!");  // text mode writes line ends as they are

  // Opening with "w" is enough to empty the file; nothing is written before the close.
  f = FileOpenW(u"save.dat", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(ReadReal("save.dat"), "");
}

TEST_F(DeviceFiles, RenameReplacesAndDeleteRemoves) {
  WriteReal("profile.dat", "old");
  WriteReal("profile.tmp", "new");
  EXPECT_EQ(FileRename(u"profile.tmp", u"\\profile.dat"), 0);
  EXPECT_EQ(ReadReal("profile.dat"), "new");
  EXPECT_EQ(ReadDevice(u"profile.tmp"), "<none>");
  EXPECT_EQ(FileRename(u"profile.tmp", u"profile.dat"), -1);  // source gone
  mkdir((dir_ + "/folder").c_str(), 0755);
  // A file cannot replace a folder. The refused rename leaves profile.dat in place, which the
  // successful delete below relies on.
  EXPECT_EQ(FileRename(u"profile.dat", u"folder"), -1);
  EXPECT_EQ(FileDelete(u"folder"), -1);
  EXPECT_EQ(FileDelete(u"/profile.dat"), 0);
  EXPECT_EQ(FileDelete(u"/profile.dat"), -1);
}

// Checks that the exact delete judges the entry itself: links, folders and names differing in case
// are refused and stay. Only the last part of the name must match exactly, since "saves\a.tmp"
// still finds the folder Saves.
TEST_F(DeviceFiles, AnExactDeleteRemovesOnlyARegularFileOfExactlyThatName) {
  mkdir((dir_ + "/Saves").c_str(), 0755);
  mkdir((dir_ + "/folder.tmp").c_str(), 0755);
  WriteReal("Saves/a.tmp", "ours");
  WriteReal("target.txt", "someone's");
  WriteReal("Other.tmp", "someone's");
  ASSERT_EQ(symlink((dir_ + "/target.txt").c_str(), (dir_ + "/link.tmp").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/ghost.txt").c_str(), (dir_ + "/dangling.tmp").c_str()), 0);
  struct Case {
    const char16_t* name;
    int32_t result;
    const char* stays;  // what must still be there afterwards ("" for nothing)
  };
  const Case cases[] = {
      {u"link.tmp", -1, "link.tmp"},          // a link to a regular file is not one
      {u"dangling.tmp", -1, "dangling.tmp"},  // nor one that leads nowhere
      {u"folder.tmp", -1, "folder.tmp"},
      {u"other.tmp", -1, "Other.tmp"},        // the name only in other letters
      {u"missing.tmp", -1, ""},
      {u"saves\\a.tmp", 0, ""},               // folders are found as for every name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stays));
    EXPECT_EQ(FileDeleteExact(c.name), c.result);
    struct stat st;
    // lstat looks at the link and not at its target; stat would fail for dangling.tmp even though
    // the link is still there.
    if (c.stays[0] != 0) {
      EXPECT_EQ(lstat((dir_ + "/" + c.stays).c_str(), &st), 0);
    }
  }
  // Refusing link.tmp must also leave the file it points to untouched.
  EXPECT_EQ(ReadReal("target.txt"), "someone's");
  struct stat st;
  EXPECT_NE(lstat((dir_ + "/ghost.txt").c_str(), &st), 0);
  EXPECT_NE(lstat((dir_ + "/Saves/a.tmp").c_str(), &st), 0);
}

TEST_F(DeviceFiles, GameDirectoryMustExist) {
  EXPECT_EQ(DeviceSetGameDirectory((dir_ + "/nothere").c_str()), -1);
  EXPECT_EQ(std::string(DeviceGameDirectory()), dir_);
  // The trailing slash is accepted but not kept, so paths joined with "/" do not get a double one.
  EXPECT_EQ(DeviceSetGameDirectory((dir_ + "/").c_str()), 0);
  EXPECT_EQ(std::string(DeviceGameDirectory()), dir_);
  // What the start found of one folder says nothing of the next one named.
  DeviceSetGameDirectoryWritable(0);
  EXPECT_EQ(DeviceGameDirectoryWritable(), 0);
  // A refused change keeps both the old directory and its writable mark of 0. A successful one
  // sets the mark back to 1, even when the same directory is named again.
  EXPECT_EQ(DeviceSetGameDirectory((dir_ + "/nothere").c_str()), -1);
  EXPECT_EQ(DeviceGameDirectoryWritable(), 0);
  EXPECT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  EXPECT_EQ(DeviceGameDirectoryWritable(), 1);
}

// ---- exclusive creation and existence ----

TEST_F(DeviceFiles, ExclusiveCreationMakesOnlyNewFilesAndNeverFollowsALink) {
  WriteReal("old.tmp", "old");
  ASSERT_EQ(symlink((dir_ + "/outside.txt").c_str(), (dir_ + "/dangling.tmp").c_str()), 0);
  WriteReal("target.txt", "target");
  ASSERT_EQ(symlink((dir_ + "/target.txt").c_str(), (dir_ + "/link.tmp").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ + "/folder.tmp").c_str(), 0755), 0);
  // Each name is already taken, by a file, two links, a folder, and a file whose name differs only
  // in case. The dangling link counts as taken although its target does not exist.
  for (const char16_t* taken : {u"old.tmp", u"dangling.tmp", u"link.tmp", u"folder.tmp", u"OLD.TMP"}) {
    EXPECT_EQ(FileOpenW(taken, "wbx"), nullptr);
  }
  // Nothing was written through the links or over the file.
  EXPECT_EQ(ReadReal("old.tmp"), "old");
  EXPECT_EQ(ReadReal("target.txt"), "target");
  struct stat st;
  // A creation that followed dangling.tmp would have made this file.
  EXPECT_NE(lstat((dir_ + "/outside.txt").c_str(), &st), 0);
  // A free name is created.
  DeviceFile* f = FileOpenW(u"new.tmp", "wbx");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileWrite(f, "fresh", 5), 5u);
  EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(ReadReal("new.tmp"), "fresh");
  // "x" belongs to writing only.
  EXPECT_EQ(FileOpenW(u"new.tmp", "rbx"), nullptr);
  EXPECT_EQ(FileOpenW(u"new.tmp", "ax"), nullptr);
}

// Every open that may write or create refuses a link in the file's place or in a folder's on the way, whatever
// it leads to, and says so once per name; reading goes through a link as before.
TEST_F(DeviceFiles, AnOpenThatWritesNeverGoesThroughALink) {
  TempGameDirectory outside;
  ASSERT_TRUE(outside.Make("device_files_outside"));
  // Make also points the device at the directory it creates, as SetUp relies on, so the game
  // directory has to be set back to dir_ after the second one is made.
  ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  outside.Write("victim", "precious");
  ASSERT_EQ(mkdir((outside.path + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink((outside.path + "/victim").c_str(), (dir_ + "/to_file.txt").c_str()), 0);
  ASSERT_EQ(symlink((outside.path + "/made").c_str(), (dir_ + "/dangling.txt").c_str()), 0);
  ASSERT_EQ(symlink((outside.path + "/folder").c_str(), (dir_ + "/sub").c_str()), 0);
  struct Case {
    const char16_t* name;
    std::string said;
  };
  const std::string notFollowed = " is a link, which is not followed; nothing is written there.\n";
  const Case cases[] = {
      {u"to_file.txt", "The file " + dir_ + "/to_file.txt" + notFollowed},
      {u"dangling.txt", "The file " + dir_ + "/dangling.txt" + notFollowed},
      {u"sub\\new.txt", "The file " + dir_ + "/sub/new.txt is reached through the link " + dir_ +
                            "/sub, which is not followed; nothing is written there.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ::testing::internal::CaptureStderr();
    // These modes truncate, append or update, with and without "+". All seven opens of a name
    // share one capture, so a message repeated per open would fail the comparison below.
    for (const char* mode : {"wt", "w", "wb+", "at", "a+", "r+", "rb+"}) {
      DeviceFile* f = FileOpenW(c.name, mode);
      EXPECT_EQ(f, nullptr) << mode;
      // If an open does get through, writing makes the damage visible in the checks on the outside
      // directory.
      if (f != nullptr) {
        FileWrite(f, "report", 6);
        FileClose(f);
      }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);  // once for all the opens
  }
  // What the links lead to is as it was, and nothing was made where they lead.
  EXPECT_EQ(outside.Read("victim"), "precious");
  struct stat st;
  EXPECT_NE(lstat((outside.path + "/made").c_str(), &st), 0);
  EXPECT_NE(lstat((outside.path + "/folder/new.txt").c_str(), &st), 0);
  // Reading follows a link still.
  EXPECT_EQ(ReadDevice(u"to_file.txt"), "precious");
  // A plain file writes as before.
  DeviceFile* f = FileOpenW(u"plain.txt", "wt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileWrite(f, "ok", 2), 2u);
  EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(ReadReal("plain.txt"), "ok");
}

TEST_F(DeviceFiles, AnyEntryOfTheNameExists) {
  WriteReal("file.dat", "x");
  WriteReal("empty.dat", "");
  ASSERT_EQ(mkdir((dir_ + "/folder.dat").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir_ + "/nowhere").c_str(), (dir_ + "/dangling.dat").c_str()), 0);
  // Existence is asked of the entry itself, so an empty file, a folder and a link leading nowhere
  // all count, and letter case does not matter.
  for (const char16_t* there : {u"file.dat", u"empty.dat", u"folder.dat", u"dangling.dat", u"FILE.DAT"}) {
    EXPECT_EQ(FileExistsW(there), 1);
  }
  EXPECT_EQ(FileExistsW(u"missing.dat"), 0);
  EXPECT_EQ(FileExistsW(u"folder.dat/missing.dat"), 0);
}

}  // namespace
