// Read-only reader of one ZIP archive, built for fast repeated lookups: opening reads the whole
// central directory into memory once and indexes every entry name; a lookup then touches no file.
// Names compare without regard to ASCII case, with '\' and '/' the same; of two names that differ only
// that way, the earlier entry in the directory wins. Entries are stored or raw deflate (through zlib).
// One entry is open for reading at a time: opening another ends the first.
//
// The archive is outside input: every length, count and offset read from it is checked, and a
// malformed archive gives a failed open or a negative result, never a read outside a buffer.
#pragma once

#include <cstdint>

#include "velmar/core/mem_alloc.h"

// Result codes.
enum ZipResult : int32_t {
  ZipOk = 0,
  ZipEndOfList = -100,     // no such entry
  ZipBadArgument = -102,   // no reader, no current entry, no open entry, name too long
  ZipBadArchive = -103,
  ZipInternalError = -104, // could not set up the open entry
  ZipReadError = -1,       // the file could not be read
};

// Where the archive's bytes come from: a file through the device layer, or memory (tests, fuzzing).
class ZipInput : public MemObject {
 public:
  virtual ~ZipInput() {}
  virtual uint64_t Length() = 0;
  // Reads count bytes at offset; returns the bytes actually read.
  virtual uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count) = 0;
};

// The fields of a central directory header the reader uses.
struct ZipEntryInfo {
  uint16_t versionMadeBy;
  uint16_t versionNeeded;
  uint16_t flags;
  uint16_t method;          // 0 stored, anything else deflate
  uint32_t dosDateTime;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint16_t nameLength;
  uint16_t extraLength;
  uint16_t commentLength;
  uint16_t diskNumberStart;
  uint16_t internalAttributes;
  uint32_t externalAttributes;
  uint32_t localHeaderOffset;
  // Decoded DOS date and time.
  int32_t seconds, minutes, hours, day, month, year;  // month counted from 0
};

struct ZipIndexEntry {
  const char* name;        // into the in-memory directory, zero-terminated, '\' turned into '/'
  uint32_t entryNumber;
  uint32_t headerOffset;   // of its header in the central directory
  uint32_t hash;           // of the name folded to lower case with '/' for '\'
};

struct ZipOpenEntry;

class ZipReader : public MemObject {
 public:
  // Null when the file is missing or is not a supported archive.
  static ZipReader* Open(const char16_t* path);
  // Takes ownership of the input (deleted on failure too).
  static ZipReader* Open(ZipInput* input);
  // Over a caller's memory, which must outlive the reader.
  static ZipReader* OpenMemory(const void* bytes, uint32_t size);
  // Closes an open entry, frees everything. 0, or ZipBadArgument for null.
  static int32_t Close(ZipReader* reader);

  // 0 when found (the entry becomes the current entry), ZipEndOfList when not; ZipBadArgument for a
  // null reader or name, or a name of 256 characters or more.
  static int32_t Locate(ZipReader* reader, const char* name);
  // Opens the current entry for reading (closing one that is still open).
  static int32_t OpenEntry(ZipReader* reader);
  // Bytes delivered (0 at the end), or a negative code.
  static int32_t ReadEntry(ZipReader* reader, void* buffer, uint32_t count);
  // 0, or ZipBadArgument when nothing is open.
  static int32_t CloseEntry(ZipReader* reader);

  const ZipEntryInfo& CurrentInfo() const { return mInfo; }
  bool HasCurrentEntry() const { return mCurrentValid != 0; }
  uint32_t EntryCount() const { return mEntryCount; }
  // The indexed name of entry n (as stored, '\\' turned into '/', cut at 256 bytes), or null.
  const char* EntryName(uint32_t n) const { return n < mIndexCount ? mIndex[n].name : nullptr; }
  // Counts entry openings, so a handle can tell whether the open entry is still the one it opened.
  uint32_t OpenSerial() const { return mOpenSerial; }
  bool IsEntryOpen() const { return mOpen != nullptr; }

  ~ZipReader();

 private:
  ZipReader() = default;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  static uint64_t FindEndRecord(ZipInput* input);
  bool BuildIndex();
  int32_t GoToEntry(uint32_t entryNumber, uint32_t headerOffset);
  int32_t ReadEntryInfo();
  bool EntryDataOffset(uint64_t* offset);
  uint32_t FindSlot(uint32_t hash, const char* name) const;

  ZipInput* mInput = nullptr;
  uint32_t mEntryCount = 0;
  uint32_t mCommentLength = 0;
  uint32_t mBytesBefore = 0;
  uint32_t mCurrentEntry = 0;
  uint32_t mCurrentOffset = 0;
  int32_t mCurrentValid = 0;
  uint64_t mEndRecordPosition = 0;
  uint32_t mDirectorySize = 0;
  uint32_t mDirectoryOffset = 0;
  ZipEntryInfo mInfo = {};
  ZipOpenEntry* mOpen = nullptr;
  uint32_t mOpenSerial = 0;
  ZipIndexEntry* mIndex = nullptr;
  uint32_t mIndexCount = 0;
  // Hash table over the index: slot -> index + 1 (0 empty); capacity a power of two.
  uint32_t* mSlots = nullptr;
  uint32_t mSlotMask = 0;
  uint8_t* mDirectory = nullptr;
};
