/*
 * Builds ZIP archives in memory, opens them with the reader and compares names, sizes, contents
 * and result codes with what went in. The usual path is to add entries to a writer, take the bytes
 * from Finish, open them with OpenMemory, select an entry with Locate, then OpenEntry, ReadEntry
 * until it returns 0, CloseEntry and Close. The reader holds one current entry and one open entry
 * as state, so Locate has to succeed before OpenEntry can. Two helpers wrap the read loop and the
 * whole lookup, and a table of byte patches drives the damaged-archive checks. The archive bytes
 * stay in scope until the reader is closed.
 */
#include "velmar/files/zip_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/format_writers/zip_writer.h"

namespace {

// Gives exactly size bytes that depend only on the seed, since the standard fixes the output of
// mt19937. A failing run can therefore be repeated with the same data.
std::string Pattern(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  // Compressible but not trivial: runs of words with some noise.
  static const char* words[] = {"sprite ", "layer ", "scene ", "balloon ", "crane "};
  size_t i = 0;
  while (i < size) {
    const char* w = words[random() % 5];
    // The bound is tested per character, so the last word is cut rather than run over the end:
    // with 3 bytes left, "scene " adds just "sce".
    for (const char* p = w; *p != 0 && i < size; ++p) s[i++] = *p;
    // About one word in four is followed by a random byte, which may be zero or not printable.
    // Results must be compared by length and content, not as C strings.
    if (i < size && random() % 4 == 0) s[i++] = static_cast<char>(random());
  }
  return s;
}

// Reads the current entry with reads of the given sizes, cycling through them.
std::string ReadAll(ZipReader* reader, const std::vector<uint32_t>& sizes) {
  std::string out;
  // Each requested size must fit in this buffer of 1048576 bytes; the largest one used here is
  // 1000000. The list of sizes must not be empty either, because the loop takes the index modulo
  // its length.
  std::vector<char> buffer(1 << 20);
  for (size_t i = 0;; ++i) {
    uint32_t want = sizes[i % sizes.size()];
    int32_t n = ZipReader::ReadEntry(reader, buffer.data(), want);
    EXPECT_GE(n, 0);
    // Zero is the normal end. A negative result also leaves the loop, after the check above has
    // recorded the failure, so a broken entry can't loop forever or reach the append with a
    // negative length.
    if (n <= 0) break;
    EXPECT_LE(static_cast<uint32_t>(n), want);
    out.append(buffer.data(), static_cast<size_t>(n));
  }
  return out;
}

std::string ReadEntryNamed(ZipReader* reader, const char* name) {
  // A failed lookup and a failed open give the same marker, which keeps both apart from an entry
  // that exists but is empty, for which the result is "".
  if (ZipReader::Locate(reader, name) != ZipOk || ZipReader::OpenEntry(reader) != ZipOk) return "<missing>";
  // The braces make a list holding the single size 4096, not a list of 4096 sizes.
  std::string s = ReadAll(reader, {4096});
  ZipReader::CloseEntry(reader);
  return s;
}

TEST(ZipReader, StoredAndDeflatedEntriesReadBackInAnyChunkSizes) {
  std::string text = Pattern(200000, 1);
  std::string small = "menu";
  ZipWriter w;
  w.AddStored("stored.bin", text);
  w.AddDeflated("deflated.bin", text);
  w.AddDeflated("small.txt", small);
  w.AddStored("empty.txt", "");
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->EntryCount(), 4u);
  // The sizes cycle within one entry. With {8191, 1, 8193} the reads end at 8191, 8192 and 16385,
  // on both sides of a power of two; {65536} needs three full reads and a rest of 3392 for 200000
  // bytes; {1000000} asks for more than the whole entry at once.
  const std::vector<std::vector<uint32_t>> sequences = {{1}, {7, 13}, {8191, 1, 8193}, {65536}, {1000000}};
  for (const char* name : {"stored.bin", "deflated.bin"}) {
    for (const auto& seq : sequences) {
      // The same entry is located and opened again for every sequence, so each pass also checks
      // that reading restarts at the first byte.
      ASSERT_EQ(ZipReader::Locate(reader, name), ZipOk);
      EXPECT_EQ(reader->CurrentInfo().uncompressedSize, text.size());
      ASSERT_EQ(ZipReader::OpenEntry(reader), ZipOk);
      std::string got = ReadAll(reader, seq);
      // Comparing inside EXPECT_TRUE keeps two strings of 200000 partly unprintable bytes out of
      // the failure output; the name, first read size and length are printed instead.
      EXPECT_TRUE(got == text) << name << " first read " << seq[0] << ", got " << got.size() << " bytes";
      EXPECT_EQ(ZipReader::ReadEntry(reader, &got[0], 10), 0);  // at the end
      EXPECT_EQ(ZipReader::CloseEntry(reader), ZipOk);
    }
  }
  EXPECT_EQ(ReadEntryNamed(reader, "small.txt"), small);
  EXPECT_EQ(ReadEntryNamed(reader, "empty.txt"), "");
  // ReadEntryNamed has already closed its entry, so this second close has nothing to act on and
  // must report that.
  EXPECT_EQ(ZipReader::CloseEntry(reader), ZipBadArgument);  // nothing open
  EXPECT_EQ(ZipReader::Close(reader), ZipOk);
  EXPECT_EQ(ZipReader::Close(nullptr), ZipBadArgument);
}

// The data follows the local header's own name and extra field, whatever lengths the central
// directory records: the common zip tools write a 28-byte local extra field and a 24-byte central one.
TEST(ZipReader, DataStartsAfterTheLocalHeadersOwnExtraField) {
  std::string text = Pattern(20000, 6);
  // The two lengths differ in every row, so a reader that used the central one to find the data
  // would miss it. In the first row it would start 28 - 24 = 4 bytes early, inside the 'L' filler;
  // in the second, 40 - 3 = 37 bytes late.
  struct Case {
    const char* what;
    std::string local, central;
  } cases[] = {
      {"local extra longer", std::string(28, 'L'), std::string(24, 'C')},
      {"local extra shorter", std::string(3, 'L'), std::string(40, 'C')},
      {"only a local extra", std::string(9, 'L'), ""},
      {"only a central extra", "", std::string(12, 'C')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipWriter w;
    w.SetExtraFields(c.local, c.central);
    w.AddStored("stored.bin", text);
    w.AddDeflated("gfx/deflated.bin", text);
    w.AddStored("b.txt", "bee");
    w.AddDeflated("empty.txt", "");
    std::vector<uint8_t> zip = w.Finish();
    ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(ZipReader::Locate(reader, "b.txt"), ZipOk);
    EXPECT_EQ(reader->CurrentInfo().extraLength, c.central.size());  // the fixture differs as meant
    EXPECT_TRUE(ReadEntryNamed(reader, "stored.bin") == text);
    EXPECT_TRUE(ReadEntryNamed(reader, "gfx/deflated.bin") == text);
    EXPECT_EQ(ReadEntryNamed(reader, "b.txt"), "bee");
    EXPECT_EQ(ReadEntryNamed(reader, "empty.txt"), "");
    ZipReader::Close(reader);
  }
}

TEST(ZipReader, LookupIgnoresCaseAndSlashKindAndTheFirstMatchWins) {
  ZipWriter w;
  w.AddStored("data/menu/bg.bmp", "first");
  // Once case and slash kind are ignored this is the same name as the entry before it. It can't be
  // reached by name, and any lookup that returns "second" breaks the rule that the earlier entry
  // wins.
  w.AddStored("DATA\\MENU\\BG.BMP", "second");
  w.AddStored("Sounds.ini", "sounds");
  w.AddStored("gfx\\bullet.spr", "bullet");
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  // The rows that expect "<missing>" show that a match covers the whole path: a name one character
  // short, a file name without its directory and an empty name all find nothing.
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Data\\Menu\\BG.BMP", "first"}, {"data/menu/bg.bmp", "first"}, {"DATA/menu\\Bg.Bmp", "first"},
      {"sounds.INI", "sounds"},        {"gfx/bullet.spr", "bullet"},   {"GFX\\BULLET.SPR", "bullet"},
      {"gfx/bullet.sp", "<missing>"},  {"bullet.spr", "<missing>"},    {"", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadEntryNamed(reader, c.name), c.expected) << c.name;
  // A valid name that isn't there and an unusable argument give different codes, so callers can
  // tell absence from misuse.
  EXPECT_EQ(ZipReader::Locate(reader, "nothing"), ZipEndOfList);
  EXPECT_EQ(ZipReader::Locate(nullptr, "x"), ZipBadArgument);
  EXPECT_EQ(ZipReader::Locate(reader, nullptr), ZipBadArgument);
  ZipReader::Close(reader);
}

TEST(ZipReader, NamesOf255CharactersAreFoundAndLongerOnesRefused) {
  // 251 letters plus the four characters of ".txt" make 255; the "b" put in front below makes 256,
  // one over the limit.
  std::string name255(251, 'a');
  name255 += ".txt";
  std::string name256 = "b" + name255;
  ZipWriter w;
  w.AddStored(name255, "long");
  // The longer name really is in the archive. Its lookup must fail with ZipBadArgument because of
  // its length, not with ZipEndOfList as an absent name would.
  w.AddStored(name256, "longer");
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadEntryNamed(reader, name255.c_str()), "long");
  EXPECT_EQ(ZipReader::Locate(reader, name256.c_str()), ZipBadArgument);
  std::string huge(100000, 'c');
  EXPECT_EQ(ZipReader::Locate(reader, huge.c_str()), ZipBadArgument);
  ZipReader::Close(reader);
}

TEST(ZipReader, EndRecordMustStartWithinTheLast65535Bytes) {
  // The end record takes 22 bytes plus the comment. A comment of 65513 puts its start exactly
  // 65535 bytes before the end, which is still found; 65514 makes that 65536, one too far. 65535
  // is the longest comment the 16-bit length field can express.
  for (size_t commentLength : {0u, 100u, 65513u, 65514u, 65535u}) {
    ZipWriter w;
    w.AddDeflated("a.txt", "hello hello hello");
    w.SetComment(std::string(commentLength, 'z'));
    std::vector<uint8_t> zip = w.Finish();
    ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
    bool within = 22 + commentLength <= 65535;
    EXPECT_EQ(reader != nullptr, within) << "comment " << commentLength;
    if (reader != nullptr) {
      EXPECT_EQ(ReadEntryNamed(reader, "a.txt"), "hello hello hello");
    }
    // This also runs when the open was refused; Close then gets a null pointer and just returns an
    // error code, which is ignored here.
    ZipReader::Close(reader);
  }
}

TEST(ZipReader, SignatureTooCloseToTheEndIsNotTakenForTheEndRecord) {
  ZipWriter w;
  w.AddStored("a.txt", "abc");
  // The comment is 11 bytes and its signature starts at the sixth, so only 6 bytes remain from
  // there to the end of the file, too few for a 22-byte record. The search has to go on back to
  // the real record, 33 bytes before the end. The explicit length sets the size of the string.
  w.SetComment(std::string("note PK\x05\x06xy", 11));  // a signature with only 6 bytes after it
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadEntryNamed(reader, "a.txt"), "abc");
  ZipReader::Close(reader);
  // A file that is nothing but a signature is no archive.
  const uint8_t bare[] = {'P', 'K', 5, 6, 0, 0, 0, 0};
  // These 8 bytes start with the right signature but are shorter than the 22 bytes of the smallest
  // end record.
  EXPECT_EQ(ZipReader::OpenMemory(bare, sizeof bare), nullptr);
}

// The end record is the last signature with a whole record after it: an entry's data that holds the
// signature and 18 more bytes earlier in the file is not taken for it.
TEST(ZipReader, TheLastEndSignatureIsTheEndRecord) {
  ZipWriter w;
  // The entry is stored, so these bytes appear unchanged in the file: 4 of signature and 18 zeros
  // form a complete 22-byte end record that declares no entries. A search from the front would
  // stop here and count 0 entries instead of 2.
  w.AddStored("fake.bin", std::string("PK\x05\x06", 4) + std::string(18, '\0') + "tail");
  w.AddStored("a.txt", "abc");
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->EntryCount(), 2u);
  EXPECT_EQ(ReadEntryNamed(reader, "a.txt"), "abc");
  ZipReader::Close(reader);
}

// An entry's data begins after its local header, name and extra field, with the extra field's length as
// the central directory gives it.
TEST(ZipReader, EntryDataFollowsTheExtraField) {
  // The length 9 is needed because the literal contains a zero byte; without it the string would
  // end after three characters.
  const std::string name = "x.txt", extra = std::string("\x55\x54\x05\x00\x01zzzz", 9), data = "payload";
  std::vector<uint8_t> zip;
  // Writes the low byte first, as ZIP fields require: 0x04034B50 in 4 bytes becomes 50 4B 03 04,
  // which starts with "PK".
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) zip.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto text = [&](const std::string& t) { zip.insert(zip.end(), t.begin(), t.end()); };
  const uint32_t size = static_cast<uint32_t>(data.size());
  // Local header of a stored entry, with flags, method, time and checksum zero and both sizes 7.
  // With the two length fields it comes to 30 bytes, then 5 of name and 9 of extra field, so the
  // data starts at 44 and the directory at 51.
  put(0x04034B50u, 4), put(10, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4), put(size, 4), put(size, 4);
  put(static_cast<uint32_t>(name.size()), 2), put(static_cast<uint32_t>(extra.size()), 2), text(name), text(extra);
  text(data);
  const uint32_t directory = static_cast<uint32_t>(zip.size());
  // Central header: 46 fixed bytes, then the name and extra field, 60 in all. The last zero of the
  // fixed part is the local header's offset, which is right because that header is at the start of
  // the file.
  put(0x02014B50u, 4), put(20, 2), put(10, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4), put(size, 4), put(size, 4);
  put(static_cast<uint32_t>(name.size()), 2), put(static_cast<uint32_t>(extra.size()), 2), put(0, 2), put(0, 2);
  put(0, 2), put(0, 4), put(0, 4), text(name), text(extra);
  const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directory;
  // End record of 22 bytes: disk numbers 0, one entry in both counts, the size and offset of the
  // directory, and no comment.
  put(0x06054B50u, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2), put(directorySize, 4), put(directory, 4), put(0, 2);
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadEntryNamed(reader, "x.txt"), data);
  ZipReader::Close(reader);
}

TEST(ZipReader, OpeningASecondEntryEndsTheFirst) {
  ZipWriter w;
  w.AddDeflated("a.txt", Pattern(30000, 2));
  w.AddDeflated("b.txt", "bee bee bee");
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  char buffer[64];
  ASSERT_EQ(ZipReader::Locate(reader, "a.txt"), ZipOk);
  ASSERT_EQ(ZipReader::OpenEntry(reader), ZipOk);
  // Only 10 of 30000 bytes are read and the entry is not closed, so the next OpenEntry meets a
  // decompression still in progress.
  EXPECT_EQ(ZipReader::ReadEntry(reader, buffer, 10), 10);
  uint32_t serialA = reader->OpenSerial();
  ASSERT_EQ(ZipReader::Locate(reader, "b.txt"), ZipOk);
  ASSERT_EQ(ZipReader::OpenEntry(reader), ZipOk);
  EXPECT_NE(reader->OpenSerial(), serialA);
  // The 11 bytes arrive as 5, 5 and 1. Anything left over from the first entry would show up in
  // this text.
  EXPECT_EQ(ReadAll(reader, {5}), "bee bee bee");
  ZipReader::Close(reader);  // closes the open entry too
}

TEST(ZipReader, EmptyArchiveOpensAndFindsNothing) {
  ZipWriter w;
  std::vector<uint8_t> zip = w.Finish();
  // With no entries and no comment the archive is the end record alone.
  ASSERT_EQ(zip.size(), 22u);
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->EntryCount(), 0u);
  EXPECT_FALSE(reader->HasCurrentEntry());
  EXPECT_EQ(ZipReader::Locate(reader, "a"), ZipEndOfList);
  // The failed Locate leaves no current entry to open, and the read below fails in turn because
  // nothing is open. Both are errors, unlike a read at the end of an entry, which returns 0.
  EXPECT_EQ(ZipReader::OpenEntry(reader), ZipBadArgument);
  char c;
  EXPECT_EQ(ZipReader::ReadEntry(reader, &c, 1), ZipBadArgument);
  ZipReader::Close(reader);
}

TEST(ZipReader, DataBeforeTheArchiveIsSkipped) {
  ZipWriter w;
  w.SetPrefix(std::string(1000, '#'));
  w.AddDeflated("x.txt", "prefixed entry");
  w.AddStored("y.txt", "second");
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadEntryNamed(reader, "x.txt"), "prefixed entry");
  EXPECT_EQ(ReadEntryNamed(reader, "y.txt"), "second");
  ZipReader::Close(reader);
}

TEST(ZipReader, DosDateIsDecoded) {
  ZipWriter w;
  // 2007-11-13 14:35:42: date ((27 << 9) | (11 << 5) | 13), time ((14 << 11) | (35 << 5) | 21).
  uint32_t date = (27u << 9) | (11u << 5) | 13u;
  // Seconds are kept in units of two, so 21 stands for 42 and an odd second can't be expressed.
  // The year counts from 1980, hence 27 for 2007.
  uint32_t time = (14u << 11) | (35u << 5) | 21u;
  // The date fills the upper 16 bits and the time the lower 16.
  w.SetDosDateTime((date << 16) | time);
  w.AddStored("t", "x");
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(ZipReader::Locate(reader, "t"), ZipOk);
  const ZipEntryInfo& info = reader->CurrentInfo();
  EXPECT_EQ(info.year, 2007);
  // Months count from zero in the reader's result, so the 11 stored for November comes back as 10,
  // while the day stays counted from one.
  EXPECT_EQ(info.month, 10);
  EXPECT_EQ(info.day, 13);
  EXPECT_EQ(info.hours, 14);
  EXPECT_EQ(info.minutes, 35);
  EXPECT_EQ(info.seconds, 42);
  ZipReader::Close(reader);
}

// Damaged archives: each gives a failed open or a negative result, never a read outside a buffer
// (these run under the sanitizers too).
struct Damage {
  const char* what;
  bool opens;          // whether the reader still opens
  // Rows that don't open hold 0 here, a filler the test doesn't look at.
  int32_t openResult;  // of OpenEntry on "b.bin" when it opens
  // Patches the finished bytes in place at offsets taken from the layout. As a plain function
  // pointer it accepts only lambdas without captures.
  void (*apply)(std::vector<uint8_t>& zip, const ZipWriter::Layout& layout);
};

// Index 1 in the layout is "b.bin", the second entry added, and index 0 is "a.txt". Damage to the
// end record or to the structure of the central directory must stop the open. Damage to what a
// central header says about its data, or to a local header, must come out only when that entry is
// opened. The added numbers are field positions: in a central header 10 is the method, 20 and 24
// the compressed and full sizes, 28 and 30 the name and extra lengths, 42 the local header's
// offset.
const Damage kDamages[] = {
    {"directory offset + size wraps 32 bits", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) {
       // 0xFFFFFF00 + 0x200 is 0x100000100, which 32 bits cut down to 0x100. A bounds check on the
       // wrapped sum would take that for a small, valid end.
       ZipPut32(z, l.endRecord + 16, 0xFFFFFF00u);
       ZipPut32(z, l.endRecord + 12, 0x00000200u);
     }},
    {"directory larger than the file", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut32(z, l.endRecord + 12, 0x7FFFFFF0u); }},
    {"more entries than the directory holds", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) {
       // Both counts change together, so the row doesn't fail merely because they disagree. Sixty
       // headers of at least 46 bytes need 2760 bytes, far more than the two present take up.
       ZipPut16(z, l.endRecord + 8, 60);
       ZipPut16(z, l.endRecord + 10, 60);
     }},
    {"entry counts disagree", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut16(z, l.endRecord + 8, 1); }},
    {"second disk", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut16(z, l.endRecord + 4, 1); }},
    {"name runs past the directory", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut16(z, l.centralHeaders[1] + 28, 0xFFFF); }},
    {"extra field runs past the directory", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut16(z, l.centralHeaders[0] + 30, 5000); }},
    {"bad central header signature", false, 0,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { z[l.centralHeaders[1]] = 'X'; }},
    {"local header offset past the file", true, ZipBadArchive,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut32(z, l.centralHeaders[1] + 42, 0xFFFFFFF0u); }},
    {"compressed size past the file", true, ZipBadArchive,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut32(z, l.centralHeaders[1] + 20, 0x10000000u); }},
    {"stored entry whose sizes differ", true, ZipBadArchive,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) {
       // Stored data occupies as many bytes as it yields, so the two sizes must agree. Trusting
       // the 100000 would mean copying far beyond the entry's data.
       ZipPut16(z, l.centralHeaders[1] + 10, 0);
       ZipPut32(z, l.centralHeaders[1] + 24, 100000);
     }},
    {"bad local header signature", true, ZipBadArchive,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { z[l.localHeaders[1] + 2] = 9; }},
    {"local extra field runs past the file", true, ZipBadArchive,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut16(z, l.localHeaders[1] + 28, 0xFFFF); }},
    {"local header cut by the central directory's end", true, ZipBadArchive,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) {
       // With 22 bytes of end record behind it, this offset leaves 32 bytes to the end of the
       // file. A 30-byte local header would fit in the file but not before the end record, where
       // the directory ends.
       ZipPut32(z, l.centralHeaders[1] + 42, l.endRecord - 10);
     }},
    {"deflated entry claiming 0xFFFFFFFE bytes", true, ZipBadArchive,
     [](std::vector<uint8_t>& z, const ZipWriter::Layout& l) { ZipPut32(z, l.centralHeaders[1] + 24, 0xFFFFFFFEu); }},
};

TEST(ZipReader, DamagedArchivesFailCleanly) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    ZipWriter w;
    w.AddStored("a.txt", "alpha");
    w.AddDeflated("b.bin", Pattern(5000, 3));
    ZipWriter::Layout layout;
    std::vector<uint8_t> zip = w.Finish(&layout);
    // Each row patches an archive built afresh, so one row's damage can't affect the next.
    d.apply(zip, layout);
    ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
    EXPECT_EQ(reader != nullptr, d.opens);
    if (reader == nullptr) continue;
    // The name itself is intact in every row that opens, so the lookup must still work and the
    // error has to come from OpenEntry.
    ASSERT_EQ(ZipReader::Locate(reader, "b.bin"), ZipOk);
    EXPECT_EQ(ZipReader::OpenEntry(reader), d.openResult);
    ZipReader::Close(reader);
  }
}

TEST(ZipReader, CorruptDeflateDataGivesAnError) {
  ZipWriter w;
  std::string text = Pattern(50000, 4);
  w.AddDeflated("b.bin", text);
  // The local header takes 30 bytes and the name "b.bin" 5, so the first byte of compressed data
  // is 35 past the header's start. Its low three bits are the block header: 0x07 sets the
  // final-block bit and gives block type 3, which deflate doesn't allow.
  ZipWriter::Layout layout;
  std::vector<uint8_t> zip = w.Finish(&layout);
  // Invalid block type 3 in the first deflate block header.
  zip[layout.localHeaders[0] + 30 + 5] = 0x07;
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(ZipReader::Locate(reader, "b.bin"), ZipOk);
  // Opening still succeeds because the headers are intact; the bad block is reported by the first
  // read.
  ASSERT_EQ(ZipReader::OpenEntry(reader), ZipOk);
  std::vector<char> out(text.size());
  EXPECT_LT(ZipReader::ReadEntry(reader, out.data(), static_cast<uint32_t>(out.size())), 0);
  ZipReader::Close(reader);
}

TEST(ZipReader, DeflatedEntryShorterThanItsSizeStopsAtTheEndOfItsStream) {
  ZipWriter w;
  w.AddDeflated("b.bin", "short stream");
  ZipWriter::Layout layout;
  std::vector<uint8_t> zip = w.Finish(&layout);
  ZipPut32(zip, layout.centralHeaders[0] + 24, 500);  // claims more than the stream holds
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(ZipReader::Locate(reader, "b.bin"), ZipOk);
  ASSERT_EQ(ZipReader::OpenEntry(reader), ZipOk);
  // The stream holds 12 bytes against a claimed 500. ReadAll also fails on a negative result, so
  // the early end has to arrive as a plain 0 and not as an error.
  EXPECT_EQ(ReadAll(reader, {1000}), "short stream");
  ZipReader::Close(reader);
}

TEST(ZipReader, EveryTruncationOfAnArchiveIsHandled) {
  ZipWriter w;
  w.AddStored("a.txt", "alpha beta");
  w.AddDeflated("b.bin", Pattern(3000, 5));
  std::vector<uint8_t> zip = w.Finish();
  // The archive has no comment, so the end record is its last 22 bytes and even the longest cut,
  // one byte short, damages it. The full length is left out because that one would open.
  for (size_t length = 0; length < zip.size(); ++length) {
    // The copy is exactly as long as the cut, so a read past it leaves the vector's storage, where
    // the sanitizers can notice it, instead of landing in the rest of the full archive.
    std::vector<uint8_t> cut(zip.begin(), zip.begin() + static_cast<long>(length));
    ZipReader* reader = ZipReader::OpenMemory(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_EQ(reader, nullptr) << "length " << length;  // the end record is gone or inconsistent
    ZipReader::Close(reader);
  }
}

}  // namespace
