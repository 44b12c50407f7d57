#include "velmar/files/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/headless/headless.h"
#include "device/process.h"
#include "tests/support/game_directory_fixture.h"
#include "tools/format_writers/zip_writer.h"
#include "velmar/files/disk_source.h"
#include "velmar/files/zip_source.h"
#include "velmar/system/resolve_path.h"

// Records the phases the file system reports to the main loop's hook (this program's own hook).
std::vector<int32_t> gPollPhases;
// The fixture does not empty gPollPhases, so calls pile up from test to test; a test that counts
// them clears the vector first.
void PollHook(int32_t phase) { gPollPhases.push_back(phase); }

namespace {

// The same size and seed give the same text on every run, because the sequence of mt19937 is fixed
// by the standard. The index runs from 0 to 8, so the literal's terminating zero is never picked,
// and with only nine different characters the text compresses well.
std::string Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>("abcdefgh\n"[random() % 9]);
  return s;
}

// Owns the temporary directory and the cleanup of gFileSystem. Creating the FileSystem is left to
// the tests, since several must lay out their files before it is constructed.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    ASSERT_TRUE(gameDirectory_.Make("velmar_files"));
    dir_ = gameDirectory_.path;
  }
  // The file system is deleted before its directory is removed. Deleting null is harmless, so this
  // also works for a test that never created one, and setting the pointer back to null keeps the
  // next test from seeing a freed object.
  void TearDown() override {
    delete gFileSystem;
    gFileSystem = nullptr;
    gameDirectory_.Remove();
  }

  void WriteReal(const std::string& rel, const std::string& data) { gameDirectory_.Write(rel, data); }
  std::string ReadReal(const std::string& rel) { return gameDirectory_.Read(rel); }
  // The names in the game directory that begin with prefix, sorted.
  std::vector<std::string> FilesBeside(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // prefix test.
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    // A directory iterator gives its entries in no particular order; sorting lets callers compare
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // stat follows links, so a link whose target is gone counts as absent here.
  bool Exists(const std::string& rel) {
    struct stat st;
    return stat((dir_ + "/" + rel).c_str(), &st) == 0;
  }
  // A whole-file read through gFileSystem, checking the two zero bytes after the data.
  std::string ReadWhole(const char16_t* name) {
    // The outputs start as a non-null pointer and a non-zero size, so the null and 0 expected
    // after a failure show that the call itself cleared them.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 99;
    int32_t result = gFileSystem->ReadWholeFile(name, &data, &size);
    // Any failure ends up as "<not found>", but a code other than FileResultNotFound is also
    // recorded as a test failure, so a read error cannot pass for a missing file.
    if (result != FileResultOk) {
      EXPECT_EQ(result, FileResultNotFound);
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0u);
      return "<not found>";
    }
    EXPECT_EQ(data[size], 0);
    EXPECT_EQ(data[size + 1], 0);
    std::string s(reinterpret_cast<char*>(data), size);
    // The buffer belongs to the caller and is released with MemFree, after its bytes have been
    // copied out.
    MemFree(data);
    return s;
  }
  // Reads an open handle in reads of the given sizes, cycling.
  std::string ReadHandle(FileHandle* h, const std::vector<uint32_t>& sizes) {
    std::string out;
    // Holds 262144 bytes, twice the largest request made in these tests (1 << 17). A request above
    // that would overrun it, and an empty list of sizes would make the modulo below divide by
    // zero.
    std::vector<char> buffer(1 << 18);
    for (size_t i = 0;; ++i) {
      uint32_t want = sizes[i % sizes.size()];
      uint32_t n = gFileSystem->Read(h, buffer.data(), want);
      EXPECT_LE(n, want);
      // A read of 0 bytes is the only way out of the loop, so short reads are allowed and simply
      // appended, and a requested size of 0 would end the reading early.
      if (n == 0) break;
      out.append(buffer.data(), n);
    }
    return out;
  }

  TempGameDirectory gameDirectory_;
  std::string dir_;
};

TEST_F(FileSystemTest, ResolvePathUsesTheGameDirectory) {
  char16_t out[ResolvedPathCapacity];
  // A name that begins with a backslash or a slash counts as rooted and comes back unchanged; only
  // other names get the directory of the executable in front.
  EXPECT_EQ(std::u16string(ResolvePath(u"\\crash.txt", out)), u"\\crash.txt");
  EXPECT_EQ(std::u16string(ResolvePath(u"/a/b.txt", out)), u"/a/b.txt");
  char16_t module[ResolvedPathCapacity];
  uint32_t length = GetModuleFileNameW(nullptr, module, ResolvedPathCapacity);
  std::u16string exe(module, length);
  // Adding 1 keeps the backslash itself in the prefix, so the file name can be appended directly.
  std::u16string expected = exe.substr(0, exe.rfind(u'\\') + 1) + u"data.zip";
  EXPECT_EQ(std::u16string(ResolvePath(u"data.zip", out)), expected);
  // A name that does not fit the buffer gives an empty path, not a cut one.
  std::u16string huge(ResolvedPathCapacity + 10, u'x');
  EXPECT_EQ(std::u16string(ResolvePath(huge.c_str(), out)), u"");
  std::u16string rooted = u"\\" + huge;
  EXPECT_EQ(std::u16string(ResolvePath(rooted.c_str(), out)), u"");
}

TEST_F(FileSystemTest, LooseFileOverridesTheArchiveEntry) {
  ZipWriter w;
  w.AddDeflated("sounds.ini", "archive sounds");
  w.AddStored("Data/Only.txt", "only in the archive");
  w.AddDeflated("empty.txt", "archive copy of an empty loose file");
  ASSERT_TRUE(w.WriteFile(dir_ + "/data.zip"));
  WriteReal("sounds.ini", "loose sounds");
  WriteReal("empty.txt", "");
  gFileSystem = new FileSystem();
  // Two sources are listed: the loose files at index 0 and the archive at index 1.
  ASSERT_EQ(gFileSystem->sources.count, 2);
  EXPECT_EQ(ReadWhole(u"sounds.ini"), "loose sounds");
  // The entry was stored as "Data/Only.txt", so the lookup has to ignore case and treat both kinds
  // of slash alike.
  EXPECT_EQ(ReadWhole(u"data\\only.txt"), "only in the archive");
  // A loose file of zero bytes does not hide the archive's entry; the search goes on to the next
  // source.
  EXPECT_EQ(ReadWhole(u"empty.txt"), "archive copy of an empty loose file");
  EXPECT_EQ(ReadWhole(u"missing.txt"), "<not found>");

  // Streams choose the same way, an empty loose file included.
  for (const char16_t* name : {u"sounds.ini", u"empty.txt", u"Data/Only.txt"}) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(gFileSystem->ReadWholeFile(name, &data, &size), FileResultOk);
    FileHandle* h = gFileSystem->Open(name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->size, size);
    // Only sounds.ini has a loose copy with content. The empty loose file and the archive-only
    // name are both served by source 1.
    EXPECT_EQ(h->sourceIndex, std::u16string(name) == u"sounds.ini" ? 0 : 1);
    EXPECT_EQ(std::u16string(h->name), name);
    // Reads of 3 bytes must add up to exactly what the whole-file read returned, so the two ways
    // of reading cannot choose different sources unnoticed.
    EXPECT_EQ(ReadHandle(h, {3}), std::string(reinterpret_cast<char*>(data), size));
    EXPECT_EQ(gFileSystem->Close(h), FileResultOk);
    MemFree(data);
  }
  EXPECT_EQ(gFileSystem->Open(u"missing.txt"), nullptr);
}

// Every whole-file read, found or not, gives the main loop's hook one call with phase 1; streams
// and writes do not.
TEST_F(FileSystemTest, WholeFileReadsCallThePollHookOnceEach) {
  WriteReal("a.txt", "loose");
  gFileSystem = new FileSystem();
  gPollPhases.clear();
  EXPECT_EQ(ReadWhole(u"a.txt"), "loose");
  EXPECT_EQ(gPollPhases, std::vector<int32_t>{1});
  EXPECT_EQ(ReadWhole(u"missing.txt"), "<not found>");
  EXPECT_EQ(gPollPhases, (std::vector<int32_t>{1, 1}));
  FileHandle* h = gFileSystem->Open(u"a.txt");
  ASSERT_NE(h, nullptr);
  gFileSystem->Close(h);
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"b.txt", "x", 1, 0), FileResultOk);
  EXPECT_EQ(gPollPhases.size(), 2u);
}

TEST_F(FileSystemTest, WithoutTheArchiveLooseFilesStillWork) {
  WriteReal("a.txt", "loose");
  gFileSystem = new FileSystem();
  EXPECT_EQ(ReadWhole(u"a.txt"), "loose");
  EXPECT_EQ(ReadWhole(u"sounds.ini"), "<not found>");
  EXPECT_EQ(gFileSystem->Open(u"sounds.ini"), nullptr);
  // A damaged archive is the same as none.
  delete gFileSystem;
  // Starts with the signature of a zip end-of-directory record, followed by text where the
  // record's fields belong, so finding the signature alone must not be enough to accept the
  // archive.
  WriteReal("data.zip", "PK\x05\x06 not really an archive");
  // A new FileSystem is built after data.zip is in place, so that it meets the damaged archive
  // from the start.
  gFileSystem = new FileSystem();
  EXPECT_EQ(ReadWhole(u"a.txt"), "loose");
  EXPECT_EQ(ReadWhole(u"b.txt"), "<not found>");
}

TEST_F(FileSystemTest, ReadsInOddChunkSizesReassembleTheFile) {
  // 100003 is prime, so no chunk size but 1 divides it and the last read of the other sequences
  // comes up short.
  std::string big = Noise(100003, 7);
  ZipWriter w;
  w.AddDeflated("deflated.bin", big);
  w.AddStored("stored.bin", big);
  ASSERT_TRUE(w.WriteFile(dir_ + "/data.zip"));
  WriteReal("loose.bin", big);
  gFileSystem = new FileSystem();
  // Single bytes, small mixed sizes, a size just under 4096, large reads knocked out of step by
  // single bytes, and one request of 131072 bytes, more than the whole file.
  const std::vector<std::vector<uint32_t>> sequences = {{1}, {3, 5, 7}, {4093}, {8192, 1}, {1u << 17}};
  for (const char16_t* name : {u"loose.bin", u"deflated.bin", u"stored.bin"}) {
    for (const auto& seq : sequences) {
      FileHandle* h = gFileSystem->Open(name);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->size, big.size());
      std::string got = ReadHandle(h, seq);
      // Comparing inside EXPECT_TRUE keeps 100 KB of text out of the failure message; the first
      // chunk size and the length received are printed instead.
      EXPECT_TRUE(got == big) << "first read " << seq[0] << ", " << got.size() << " bytes";
      EXPECT_EQ(h->position, big.size());
      char c;
      EXPECT_EQ(gFileSystem->Read(h, &c, 1), 0u);
      gFileSystem->Close(h);
    }
  }
}

// An archive made by the common zip command (local extra fields longer than the central ones, stored
// and deflated entries, directory entries) reads back whole, every entry, as whole files and as streams.
TEST_F(FileSystemTest, AnArchiveWrittenByTheZipCommandReadsBackEveryEntry) {
  std::mt19937 random(9);
  // Random bytes over the full range hardly compress, unlike the nine-letter text of the other
  // files.
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::map<std::string, std::string> files = {
      {"sounds.ini", Noise(5000, 11)}, {"gfx/menu/bg.bmp", noise}, {"gfx/tiny.txt", "a"},
      {"empty.txt", ""},               {"stored.txt", Noise(7000, 12)},
  };
  std::filesystem::create_directories(dir_ + "/src/gfx/menu");
  for (const auto& [name, data] : files) WriteReal("src/" + name, data);
  // Running zip inside src keeps the entry names relative, such as "gfx/tiny.txt". The second call
  // adds stored.txt to the same archive with -0, which forces the stored method.
  const std::string command = "cd '" + dir_ + "/src' && zip -q -r ../data.zip sounds.ini gfx empty.txt" +
                              " && zip -q -0 ../data.zip stored.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << "the zip command is needed (scripts/install-deps.sh)";

  // The archive has what makes it differ from ours: both methods and longer local extra fields.
  const std::string bytes = ReadReal("data.zip");
  ZipReader* reader = ZipReader::OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> names;
  bool stored = false, deflated = false, extrasDiffer = false;
  for (uint32_t n = 0; n < reader->EntryCount(); ++n) {
    names.push_back(reader->EntryName(n));
    // Locate makes the entry current, and CurrentInfo then describes it, so the order of the two
    // calls matters.
    ASSERT_EQ(ZipReader::Locate(reader, names.back().c_str()), ZipOk);
    const ZipEntryInfo& info = reader->CurrentInfo();
    // The conditional picks which flag to set. Entries of 100 bytes or less are passed over,
    // because zip stores tiny files anyway and they would say little about the methods.
    if (info.uncompressedSize > 100) (info.method == 0 ? stored : deflated) = true;
    const size_t local = info.localHeaderOffset;
    ASSERT_LT(local + 30, bytes.size());
    // Bytes 28 and 29 of the 30-byte local header hold the length of its extra field, low byte
    // first. A reader that used the central directory's length here would start at the wrong data
    // offset.
    const uint16_t localExtra = static_cast<uint16_t>(static_cast<uint8_t>(bytes[local + 28]) |
                                                      static_cast<uint8_t>(bytes[local + 29]) << 8);
    if (localExtra != info.extraLength) extrasDiffer = true;
  }
  ZipReader::Close(reader);
  EXPECT_TRUE(stored);
  EXPECT_TRUE(deflated);
  EXPECT_TRUE(extrasDiffer);

  gFileSystem = new FileSystem();
  size_t filesSeen = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Zip marks a directory by a trailing slash in its name; such an entry is expected to open and
    // read as an empty file.
    const bool directory = name.back() == '/';
    auto found = files.find(name);
    ASSERT_TRUE(directory || found != files.end());
    const std::string& expected = directory ? std::string() : found->second;
    filesSeen += directory ? 0 : 1;
    const std::u16string wide(name.begin(), name.end());
    EXPECT_TRUE(ReadWhole(wide.c_str()) == expected);
    FileHandle* h = gFileSystem->Open(wide.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(ReadHandle(h, {777}) == expected);
    gFileSystem->Close(h);
  }
  // The loop shows that each archive entry is expected; this count shows that none of the five
  // files is missing from the archive.
  EXPECT_EQ(filesSeen, files.size());
}

TEST_F(FileSystemTest, AStaleArchiveHandleReadsNothingAndClosesNothing) {
  ZipWriter w;
  // With 20000 bytes, plenty of a.txt is left after the first 4, so the later read of 0 bytes
  // cannot be mistaken for the end of the file.
  w.AddDeflated("a.txt", Noise(20000, 1));
  w.AddDeflated("b.txt", "bee");
  ASSERT_TRUE(w.WriteFile(dir_ + "/data.zip"));
  gFileSystem = new FileSystem();
  FileHandle* a = gFileSystem->Open(u"a.txt");
  ASSERT_NE(a, nullptr);
  char buffer[16];
  EXPECT_EQ(gFileSystem->Read(a, buffer, 4), 4u);
  FileHandle* b = gFileSystem->Open(u"b.txt");
  ASSERT_NE(b, nullptr);
  // The archive serves one stream at a time: opening b takes it over, and the older handle stays
  // valid to pass in but yields nothing.
  EXPECT_EQ(gFileSystem->Read(a, buffer, 4), 0u);  // a's stream ended when b opened
  EXPECT_EQ(gFileSystem->Close(a), FileResultOk);  // and closing a leaves b open
  EXPECT_EQ(ReadHandle(b, {2}), "bee");
  gFileSystem->Close(b);
}

TEST_F(FileSystemTest, DamagedEntriesAreReadErrorsNotShortData) {
  std::string text = Noise(30000, 3);
  ZipWriter w;
  w.AddDeflated("bad.bin", text);
  w.AddDeflated("huge.bin", "x");
  ZipWriter::Layout layout;
  std::vector<uint8_t> zip = w.Finish(&layout);
  // Skips the 30-byte local header and the 7 characters of "bad.bin", then flips bytes 3 and 4 of
  // the compressed data.
  zip[layout.localHeaders[0] + 30 + 7 + 3] ^= 0xFF;  // damage the deflate stream
  zip[layout.localHeaders[0] + 30 + 7 + 4] ^= 0xFF;
  // Offset 24 of a central header is the uncompressed size. With 0xFFFFFFFE, adding the two
  // terminating zero bytes in 32 bits gives 0, so an unchecked sum would ask for an empty buffer.
  ZipPut32(zip, layout.centralHeaders[1] + 24, 0xFFFFFFFEu);  // size + 2 would wrap
  DataArchive* archive = new DataArchive();
  archive->Attach(ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size())));
  ASSERT_NE(archive->Reader(), nullptr);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(archive->ReadWholeFile(u"bad.bin", &data, &size), FileResultReadError);
  EXPECT_EQ(archive->ReadWholeFile(u"huge.bin", &data, &size), FileResultReadError);
  // Neither failed read may leave a buffer behind for the caller to free.
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(archive->ReadWholeFile(u"none.bin", &data, &size), FileResultNotFound);
  // A stream of the damaged entry reports only the bytes it really delivered.
  FileHandle* h = nullptr;
  ASSERT_EQ(archive->Open(u"bad.bin", &h), FileResultOk);
  std::vector<char> out(text.size());
  uint32_t total = 0;
  for (int i = 0; i < 100; ++i) {
    uint32_t n = archive->Read(h, out.data() + total, 1000);
    if (n == 0) break;
    total += n;
  }
  EXPECT_LT(total, text.size());
  EXPECT_EQ(h->position, total);
  archive->Close(h);
  delete archive;
}

// The limit counts the terminator: 255 characters and a zero fill 256 places. The 255-character
// name must come back whole in the handle, and one character more is refused rather than cut.
TEST_F(FileSystemTest, NamesOf256CharactersOrMoreAreNotOpened) {
  std::string name255(255, 'n');
  ZipWriter w;
  w.AddStored(name255, "long name");
  ASSERT_TRUE(w.WriteFile(dir_ + "/data.zip"));
  gFileSystem = new FileSystem();
  std::u16string wide255(name255.begin(), name255.end());
  FileHandle* h = gFileSystem->Open(wide255.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::u16string(h->name), wide255);
  EXPECT_EQ(ReadHandle(h, {100}), "long name");
  gFileSystem->Close(h);
  std::u16string wide256 = wide255 + u"n";
  EXPECT_EQ(gFileSystem->Open(wide256.c_str()), nullptr);
  std::u16string huge(5000, u'h');
  EXPECT_EQ(gFileSystem->Open(huge.c_str()), nullptr);
  EXPECT_EQ(ReadWhole(huge.c_str()), "<not found>");
}

TEST_F(FileSystemTest, WriteWholeFileBySourceIndex) {
  // No data.zip exists here, yet index 1 is still a valid source; 2 is the first index past the
  // list.
  gFileSystem = new FileSystem();
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", "career", 6, 0), FileResultOk);
  EXPECT_EQ(ReadReal("profile.dat"), "career");
  EXPECT_FALSE(Exists("profile.dat.tmp"));
  EXPECT_EQ(ReadWhole(u"profile.dat"), "career");
  // The archive reports success and writes nothing; past the list is a failure.
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"settings.dat", "x", 1, 1), FileResultOk);
  EXPECT_FALSE(Exists("settings.dat"));
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"settings.dat", "x", 1, 2), FileResultFailed);
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"settings.dat", "x", 1, -1), FileResultFailed);
  // A second save replaces the first.
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", "week 2", 6, 0), FileResultOk);
  EXPECT_EQ(ReadReal("profile.dat"), "week 2");
}

TEST_F(FileSystemTest, AFailedSaveKeepsThePreviousFile) {
  gFileSystem = new FileSystem();
  // The rename cannot replace the target: the temporary file is removed again.
  ASSERT_EQ(mkdir((dir_ + "/settings.dat").c_str(), 0755), 0);
  // A file cannot be renamed over a directory, so the write itself succeeds and only the last step
  // fails.
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"settings.dat", "volumes", 7, 0), FileResultFailed);
  EXPECT_EQ(FilesBeside("settings.dat"), std::vector<std::string>{"settings.dat"});
  // The contents cannot be written (none given): the temporary file never replaces the old one.
  WriteReal("profile.dat", "old career");
  // A size of 9 with no data makes the write step fail, before any rename.
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", nullptr, 9, 0), FileResultFailed);
  EXPECT_EQ(ReadReal("profile.dat"), "old career");
  EXPECT_EQ(FilesBeside("profile.dat"), std::vector<std::string>{"profile.dat"});
}

// The file steps of each save, from the device's call log.
std::vector<std::string> FileSteps() {
  std::vector<std::string> steps;
  for (const HeadlessCall& c : HeadlessCalls()) {
    if (c.name == "FileFlush" || c.name == "FileRename" || c.name == "FolderFlush") steps.push_back(c.name);
  }
  return steps;
}

TEST_F(FileSystemTest, ASaveIsFlushedBeforeItsRenameAndTheFolderAfterIt) {
  gFileSystem = new FileSystem();
  WriteReal("profile.dat", "old career");
  HeadlessClearCalls();
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", "week 3", 6, 0), FileResultOk);
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"settings.dat", "volumes", 7, 0), FileResultOk);
  const std::vector<std::string> once = {"FileFlush", "FileRename", "FolderFlush"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(FileSteps(), twice);
  EXPECT_EQ(ReadReal("profile.dat"), "week 3");
  EXPECT_EQ(ReadReal("settings.dat"), "volumes");
}

TEST_F(FileSystemTest, AFlushThatFailsIsAFailedSave) {
  gFileSystem = new FileSystem();
  WriteReal("profile.dat", "old career");
  // The data does not reach the disk: no rename, the old file stays and no temporary file is left.
  HeadlessFailFlushes(true, false);
  HeadlessClearCalls();
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", "week 3", 6, 0), FileResultFailed);
  EXPECT_EQ(FileSteps(), std::vector<std::string>{"FileFlush"});
  EXPECT_EQ(ReadReal("profile.dat"), "old career");
  EXPECT_EQ(FilesBeside("profile.dat"), std::vector<std::string>{"profile.dat"});
  // The folder does not take the new name for good: the new contents are in place, but the save is failed.
  HeadlessFailFlushes(false, true);
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", "week 4", 6, 0), FileResultFailed);
  EXPECT_EQ(FilesBeside("profile.dat"), std::vector<std::string>{"profile.dat"});
  HeadlessFailFlushes(false, false);
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", "week 5", 6, 0), FileResultOk);
  EXPECT_EQ(ReadReal("profile.dat"), "week 5");
}

TEST_F(FileSystemTest, BufferedReaderRefillsAndReadsZerosPastTheEnd) {
  std::string text = Noise(10000, 9);
  WriteReal("pic.bmp", text);
  gFileSystem = new FileSystem();
  FileHandle* h = gFileSystem->Open(u"pic.bmp");
  ASSERT_NE(h, nullptr);
  {
    // The inner scope ends the reader's life before the handle it reads from is closed.
    BufferedReader reader(h, 4096);
    EXPECT_EQ(reader.position, reader.capacity);  // the first byte read refills
    std::string got;
    for (size_t i = 0; i < text.size(); ++i) got.push_back(static_cast<char>(reader.ReadByte()));
    EXPECT_TRUE(got == text);
    // 10000 bytes take two full buffers of 4096 and a last one of 1808.
    EXPECT_EQ(reader.filled, 10000u - 8192u);
    // The rest of the last buffer and everything after it read as zeros, not old bytes.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(reader.ReadByte(), 0) << i;
    uint8_t block[10];
    // The block read has to follow the same rule as ReadByte: past the end it fills the caller's
    // bytes with zeros instead of leaving them unset.
    reader.Read(block, sizeof block);
    for (uint8_t b : block) EXPECT_EQ(b, 0);
  }
  gFileSystem->Close(h);
}

// ---- save writes and probes ----

TEST_F(FileSystemTest, ASaveGoesThroughANewTemporaryFilePassingOverWhatHoldsAName) {
  gFileSystem = new FileSystem();
  WriteReal("profile.dat", "old career");
  WriteReal("elsewhere.txt", "not the game's");
  // Stale entries under the temporary names: a link that leads out, a folder, a read-only file (an
  // earlier save's own leftover: it goes), and a link under the plain ".tmp" name.
  ASSERT_EQ(symlink((dir_ + "/elsewhere.txt").c_str(), (dir_ + "/profile.dat.0.tmp").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ + "/profile.dat.1.tmp").c_str(), 0755), 0);
  WriteReal("profile.dat.2.tmp", "stale");
  ASSERT_EQ(chmod((dir_ + "/profile.dat.2.tmp").c_str(), 0444), 0);
  ASSERT_EQ(symlink((dir_ + "/elsewhere.txt").c_str(), (dir_ + "/profile.dat.tmp").c_str()), 0);

  for (const char* career : {"week 2", "week 3"}) {
    SCOPED_TRACE(career);
    EXPECT_EQ(gFileSystem->WriteWholeFile(u"profile.dat", career, 6, 0), FileResultOk);
    EXPECT_EQ(ReadReal("profile.dat"), career);
    struct stat st;
    ASSERT_EQ(lstat((dir_ + "/profile.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadReal("elsewhere.txt"), "not the game's");
    // Nothing of the save is left behind; the entries that are not a save's own file are left alone.
    EXPECT_EQ(FilesBeside("profile.dat"),
              (std::vector<std::string>{"profile.dat", "profile.dat.0.tmp", "profile.dat.1.tmp", "profile.dat.tmp"}));
  }
}

TEST_F(FileSystemTest, ASaveGivesUpOnlyWhenEveryTemporaryNameIsTaken) {
  gFileSystem = new FileSystem();
  WriteReal("settings.dat", "old");
  // The numbers tried run from 0 to 63; a folder under each name blocks all 64.
  for (int n = 0; n < 64; ++n) {
    ASSERT_EQ(mkdir((dir_ + "/settings.dat." + std::to_string(n) + ".tmp").c_str(), 0755), 0);
  }
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"settings.dat", "new", 3, 0), FileResultFailed);
  EXPECT_EQ(ReadReal("settings.dat"), "old");
  // Freeing only the last number shows that the search really goes as far as 63.
  ASSERT_EQ(rmdir((dir_ + "/settings.dat.63.tmp").c_str()), 0);
  EXPECT_EQ(gFileSystem->WriteWholeFile(u"settings.dat", "new", 3, 0), FileResultOk);
  EXPECT_EQ(ReadReal("settings.dat"), "new");
}

TEST_F(FileSystemTest, LeftoverTemporaryFilesOfASaveGoFirstButNoLinkAndNoOtherName) {
  // Kills between the write and the rename leave "<name>.<n>.tmp" behind; 64 of them took every name.
  for (const std::string name : {"settings.dat", "profile.dat", "highscores.dat"}) {
    for (int leftovers : {64, 65}) {
      SCOPED_TRACE(name + " with " + std::to_string(leftovers) + " leftovers");
      TearDown();
      SetUp();
      gFileSystem = new FileSystem();
      ASSERT_EQ(mkdir((dir_ + "/outside").c_str(), 0755), 0);
      WriteReal("outside/kept.txt", "not the game's");
      for (int n = 0; n < leftovers; ++n) WriteReal(name + "." + std::to_string(n) + ".tmp", "half a save");
      // Among them links in a leftover's place, one to a file and one to nothing: neither is followed.
      for (const auto& [n, target] : {std::pair<int, std::string>{5, "outside/kept.txt"}, {40, "outside/ghost.txt"}}) {
        const std::string link = dir_ + "/" + name + "." + std::to_string(n) + ".tmp";
        ASSERT_EQ(std::remove(link.c_str()), 0);
        ASSERT_EQ(symlink((dir_ + "/" + target).c_str(), link.c_str()), 0);
      }
      // Names of another form, and the same name in other letters, are not a save's own (the exact
      // name of n = 3 is free, so that only the other letters could match it).
      ASSERT_EQ(std::remove((dir_ + "/" + name + ".3.tmp").c_str()), 0);
      std::string otherLetters = name + ".3.tmp";
      otherLetters[0] = static_cast<char>(otherLetters[0] - 'a' + 'A');
      const std::vector<std::string> others = {name + ".07.tmp", name + ".3.tmp.bak", name + ".x.tmp",
                                               "old" + name + ".3.tmp", otherLetters};
      for (const std::string& other : others) WriteReal(other, "someone's");

      EXPECT_EQ(gFileSystem->WriteWholeFile(std::u16string(name.begin(), name.end()).c_str(), "saved", 5, 0),
                FileResultOk);
      EXPECT_EQ(ReadReal(name), "saved");
      for (int n = 0; n < 64; ++n) {
        const std::string leftover = name + "." + std::to_string(n) + ".tmp";
        struct stat st;
        const bool present = lstat((dir_ + "/" + leftover).c_str(), &st) == 0;
        if (n == 5 || n == 40) {
          EXPECT_TRUE(present && S_ISLNK(st.st_mode)) << leftover;
        } else {
          EXPECT_FALSE(present) << leftover;
        }
      }
      // What the links lead to is untouched, and nothing was made where the dangling one points.
      EXPECT_EQ(ReadReal("outside/kept.txt"), "not the game's");
      EXPECT_FALSE(Exists("outside/ghost.txt"));
      for (const std::string& other : others) EXPECT_EQ(ReadReal(other), "someone's") << other;
      // A name past the ones a save uses is no save's leftover either.
      if (leftovers == 65) {
        EXPECT_EQ(ReadReal(name + ".64.tmp"), "half a save");
      }
      std::filesystem::remove_all(dir_ + "/outside");
    }
  }
}

TEST_F(FileSystemTest, ProbeTellsAMissingLooseFileFromOneThatCannotBeRead) {
  ZipWriter w;
  w.AddStored("inside.dat", "archived");
  ASSERT_TRUE(w.WriteFile(dir_ + "/data.zip"));
  WriteReal("plain.dat", "x");
  WriteReal("empty.dat", "");
  ASSERT_EQ(mkdir((dir_ + "/folder.dat").c_str(), 0755), 0);
  // The link exists but its target does not. Probe must report a read error, because the name is
  // present, and not the result for a missing file.
  ASSERT_EQ(symlink((dir_ + "/nowhere").c_str(), (dir_ + "/dangling.dat").c_str()), 0);
  gFileSystem = new FileSystem();
  struct Case {
    const char16_t* name;
    int32_t source;
    int32_t want;
  };
  // An empty loose file counts as present here, although opening it would fall through to the
  // archive. Source 1 answers not found even for an entry it holds, and so do indexes outside the
  // list.
  const Case cases[] = {{u"plain.dat", 0, FileResultOk},           {u"empty.dat", 0, FileResultOk},
                        {u"folder.dat", 0, FileResultReadError},   {u"dangling.dat", 0, FileResultReadError},
                        {u"missing.dat", 0, FileResultNotFound},   {u"inside.dat", 0, FileResultNotFound},
                        {u"inside.dat", 1, FileResultNotFound},    {u"plain.dat", 2, FileResultNotFound},
                        {u"plain.dat", -1, FileResultNotFound}};
  for (const Case& c : cases) {
    EXPECT_EQ(gFileSystem->Probe(c.name, c.source), c.want)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) << " in " << c.source;
  }
}

}  // namespace
