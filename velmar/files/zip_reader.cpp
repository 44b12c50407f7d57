#include "velmar/files/zip_reader.h"

#include <zlib.h>

#include <cstring>

#include "velmar/files/disk_file.h"

namespace {

constexpr uint32_t EndRecordSize = 22;
constexpr uint32_t EndSearchLimit = 65535;
constexpr uint32_t CentralHeaderSize = 46;
constexpr uint32_t LocalHeaderSize = 30;
constexpr uint32_t MaxNameLength = 256;  // names are cut here in the index; lookups must be shorter
constexpr uint32_t InputBufferSize = 8192;
// Deflate cannot expand more than about 1032 to 1; an entry claiming more is lying about its size.
constexpr uint64_t MaxDeflateRatio = 1033;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint8_t FoldByte(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + ('a' - 'A'));
  if (c == '\\') return '/';
  return c;
}

// FNV-1a over the folded name, so names equal under the lookup rules share a hash.
uint32_t NameHash(const char* name) {
  uint32_t h = 2166136261u;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(name); *p != 0; ++p) {
    h = (h ^ FoldByte(*p)) * 16777619u;
  }
  return h;
}

bool NamesEqual(const char* a, const char* b) {
  const uint8_t* x = reinterpret_cast<const uint8_t*>(a);
  const uint8_t* y = reinterpret_cast<const uint8_t*>(b);
  for (;; ++x, ++y) {
    uint8_t cx = FoldByte(*x), cy = FoldByte(*y);
    if (cx != cy) return false;
    if (cx == 0) return true;
  }
}

void DosDateToTm(uint32_t dos, ZipEntryInfo* info) {
  info->seconds = static_cast<int32_t>(2 * (dos & 0x1F));
  info->minutes = static_cast<int32_t>((dos >> 5) & 0x3F);
  info->hours = static_cast<int32_t>((dos >> 11) & 0x1F);
  info->day = static_cast<int32_t>((dos >> 16) & 0x1F);
  info->month = static_cast<int32_t>((dos >> 21) & 0x0F) - 1;
  info->year = static_cast<int32_t>((dos >> 25) & 0x7F) + 1980;
}

voidpf ZipAlloc(voidpf, uInt items, uInt size) {
  uint64_t bytes = static_cast<uint64_t>(items) * size;
  if (bytes > 0x7FFFFFFFu) return Z_NULL;
  return MemAlloc(static_cast<uint32_t>(bytes));
}

void ZipFree(voidpf, voidpf address) { MemFree(address); }

class FileInput : public ZipInput {
 public:
  FileInput(DiskFile* file, uint32_t length) : mFile(file), mLength(length) {}
  ~FileInput() override { DiskFileClose(mFile); }
  uint64_t Length() override { return mLength; }
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count) override {
    if (offset > mLength || !DiskFileSeek(mFile, static_cast<uint32_t>(offset))) return 0;
    return DiskFileRead(mFile, buffer, count);
  }

 private:
  DiskFile* mFile;
  uint32_t mLength;
};

class MemoryInput : public ZipInput {
 public:
  MemoryInput(const void* bytes, uint32_t size) : mBytes(static_cast<const uint8_t*>(bytes)), mSize(size) {}
  uint64_t Length() override { return mSize; }
  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count) override {
    if (offset >= mSize) return 0;
    uint64_t left = mSize - offset;
    uint32_t n = count < left ? count : static_cast<uint32_t>(left);
    std::memcpy(buffer, mBytes + offset, n);
    return n;
  }

 private:
  const uint8_t* mBytes;
  uint32_t mSize;
};

}  // namespace

struct ZipOpenEntry : MemObject {
  uint8_t* input;
  z_stream stream;
  int32_t streamInitialised;
  uint64_t dataPosition;     // of the next compressed byte in the file
  uint32_t compressedLeft;
  uint32_t uncompressedLeft;
  uint32_t crc32;            // kept, not verified
  uint16_t method;
};

// Searches the last 65535 bytes backward for the end record's signature. Only a position with a
// whole 22-byte record after it counts. Returns the position, or UINT64_MAX when absent.
uint64_t ZipReader::FindEndRecord(ZipInput* input) {
  uint64_t length = input->Length();
  if (length < EndRecordSize) return UINT64_MAX;
  uint32_t searched = length < EndSearchLimit ? static_cast<uint32_t>(length) : EndSearchLimit;
  uint64_t start = length - searched;
  uint8_t* tail = static_cast<uint8_t*>(MemAlloc(searched));
  uint64_t found = UINT64_MAX;
  if (input->ReadAt(start, tail, searched) == searched) {
    for (uint32_t i = searched - EndRecordSize + 1; i-- > 0;) {
      if (tail[i] == 'P' && tail[i + 1] == 'K' && tail[i + 2] == 5 && tail[i + 3] == 6) {
        found = start + i;
        break;
      }
    }
  }
  MemFree(tail);
  return found;
}

ZipReader* ZipReader::Open(const char16_t* path) {
  if (path == nullptr) return nullptr;
  DiskFile* file = DiskFileOpenRead(path);
  if (file == nullptr) return nullptr;
  uint32_t length = 0;
  if (!DiskFileSize(file, &length)) {
    DiskFileClose(file);
    return nullptr;
  }
  return Open(new FileInput(file, length));
}

ZipReader* ZipReader::OpenMemory(const void* bytes, uint32_t size) {
  if (bytes == nullptr && size != 0) return nullptr;
  return Open(new MemoryInput(bytes, size));
}

ZipReader* ZipReader::Open(ZipInput* input) {
  if (input == nullptr) return nullptr;
  uint64_t endPosition = FindEndRecord(input);
  uint8_t end[EndRecordSize];
  if (endPosition == UINT64_MAX || input->ReadAt(endPosition, end, EndRecordSize) != EndRecordSize) {
    delete input;
    return nullptr;
  }
  uint16_t thisDisk = U16(end + 4);
  uint16_t directoryDisk = U16(end + 6);
  uint16_t entriesOnDisk = U16(end + 8);
  uint16_t totalEntries = U16(end + 10);
  uint32_t directorySize = U32(end + 12);
  uint32_t directoryOffset = U32(end + 16);
  uint16_t commentLength = U16(end + 20);
  // Sums in 64 bits: offset + size must not wrap past the end record.
  uint64_t directoryEnd = static_cast<uint64_t>(directoryOffset) + directorySize;
  if (totalEntries != entriesOnDisk || directoryDisk != 0 || thisDisk != 0 || endPosition < directoryEnd ||
      static_cast<uint64_t>(totalEntries) * CentralHeaderSize > directorySize) {
    delete input;
    return nullptr;
  }
  ZipReader* reader = new ZipReader();
  reader->mInput = input;
  reader->mEntryCount = totalEntries;
  reader->mCommentLength = commentLength;
  reader->mBytesBefore = static_cast<uint32_t>(endPosition - directoryEnd);
  reader->mEndRecordPosition = endPosition;
  reader->mDirectorySize = directorySize;
  reader->mDirectoryOffset = directoryOffset;
  // The spare byte after the directory terminates the last name.
  reader->mDirectory = static_cast<uint8_t*>(MemAlloc(directorySize + 1));
  reader->mDirectory[directorySize] = 0;
  uint64_t directoryPosition = static_cast<uint64_t>(reader->mBytesBefore) + directoryOffset;
  if (input->ReadAt(directoryPosition, reader->mDirectory, directorySize) != directorySize || !reader->BuildIndex()) {
    Close(reader);
    return nullptr;
  }
  reader->GoToEntry(0, 0);
  return reader;
}

// Walks the central headers, checking each one's signature and that it lies inside the directory,
// and indexes the names. A header that breaks either rule makes the archive bad.
bool ZipReader::BuildIndex() {
  mIndex = static_cast<ZipIndexEntry*>(MemAlloc(sizeof(ZipIndexEntry) * (mEntryCount == 0 ? 1 : mEntryCount)));
  uint32_t slots = 16;
  while (slots < mEntryCount * 2) slots *= 2;
  mSlots = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * slots));
  std::memset(mSlots, 0, sizeof(uint32_t) * slots);
  mSlotMask = slots - 1;
  // First every header is checked, while the directory is still as read: terminating a name in
  // place overwrites the byte after it, which may be the next header's signature.
  uint64_t offset = 0;
  for (uint32_t n = 0; n < mEntryCount; ++n) {
    if (offset + CentralHeaderSize > mDirectorySize) return false;
    const uint8_t* header = mDirectory + offset;
    if (U32(header) != 0x02014B50u) return false;
    uint64_t next = offset + CentralHeaderSize + U16(header + 28) + U16(header + 30) + U16(header + 32);
    if (next > mDirectorySize) return false;
    mIndex[n].headerOffset = static_cast<uint32_t>(offset);
    offset = next;
  }
  for (uint32_t n = 0; n < mEntryCount; ++n) {
    ZipIndexEntry& entry = mIndex[n];
    uint8_t* header = mDirectory + entry.headerOffset;
    uint32_t nameLength = U16(header + 28);
    char* name = reinterpret_cast<char*>(header + CentralHeaderSize);
    uint32_t kept = nameLength < MaxNameLength ? nameLength : MaxNameLength;
    name[kept] = 0;  // the spare byte after the directory serves the last name
    for (uint32_t i = 0; i < kept; ++i) {
      if (name[i] == '\\') name[i] = '/';
    }
    entry.name = name;
    entry.entryNumber = n;
    entry.hash = NameHash(name);
    // Only the first of several equal names goes into the table: the earlier entry wins.
    uint32_t slot = entry.hash & mSlotMask;
    bool duplicate = false;
    while (mSlots[slot] != 0) {
      const ZipIndexEntry& other = mIndex[mSlots[slot] - 1];
      if (other.hash == entry.hash && NamesEqual(other.name, name)) {
        duplicate = true;
        break;
      }
      slot = (slot + 1) & mSlotMask;
    }
    if (!duplicate) mSlots[slot] = n + 1;
    ++mIndexCount;
  }
  return true;
}

int32_t ZipReader::GoToEntry(uint32_t entryNumber, uint32_t headerOffset) {
  mCurrentValid = 0;
  if (entryNumber >= mEntryCount) return ZipEndOfList;
  mCurrentEntry = entryNumber;
  mCurrentOffset = headerOffset;
  int32_t result = ReadEntryInfo();
  if (result == ZipOk) mCurrentValid = 1;
  return result;
}

int32_t ZipReader::ReadEntryInfo() {
  if (static_cast<uint64_t>(mCurrentOffset) + CentralHeaderSize > mDirectorySize) return ZipBadArchive;
  const uint8_t* h = mDirectory + mCurrentOffset;
  mInfo.versionMadeBy = U16(h + 4);
  mInfo.versionNeeded = U16(h + 6);
  mInfo.flags = U16(h + 8);
  mInfo.method = U16(h + 10);
  mInfo.dosDateTime = U32(h + 12);
  mInfo.crc32 = U32(h + 16);
  mInfo.compressedSize = U32(h + 20);
  mInfo.uncompressedSize = U32(h + 24);
  mInfo.nameLength = U16(h + 28);
  mInfo.extraLength = U16(h + 30);
  mInfo.commentLength = U16(h + 32);
  mInfo.diskNumberStart = U16(h + 34);
  mInfo.internalAttributes = U16(h + 36);
  mInfo.externalAttributes = U32(h + 38);
  mInfo.localHeaderOffset = U32(h + 42);
  DosDateToTm(mInfo.dosDateTime, &mInfo);
  return ZipOk;
}

// The data follows the entry's local header, whose name and extra field need not have the lengths the
// central directory gives (the common zip tools write a longer local extra field), so the local header
// itself is read: its signature, and its own two lengths.
bool ZipReader::EntryDataOffset(uint64_t* offset) {
  const uint64_t local = static_cast<uint64_t>(mBytesBefore) + mInfo.localHeaderOffset;
  uint8_t header[LocalHeaderSize];
  if (local + LocalHeaderSize > mEndRecordPosition ||
      mInput->ReadAt(local, header, LocalHeaderSize) != LocalHeaderSize || U32(header) != 0x04034B50u) {
    return false;
  }
  *offset = local + LocalHeaderSize + U16(header + 26) + U16(header + 28);
  // The data must lie inside the file, before the central directory's end record.
  return *offset + mInfo.compressedSize <= mEndRecordPosition;
}

uint32_t ZipReader::FindSlot(uint32_t hash, const char* name) const {
  for (uint32_t slot = hash & mSlotMask; mSlots[slot] != 0; slot = (slot + 1) & mSlotMask) {
    const ZipIndexEntry& entry = mIndex[mSlots[slot] - 1];
    if (entry.hash == hash && NamesEqual(entry.name, name)) return mSlots[slot];
  }
  return 0;
}

int32_t ZipReader::Close(ZipReader* reader) {
  if (reader == nullptr) return ZipBadArgument;
  delete reader;
  return ZipOk;
}

ZipReader::~ZipReader() {
  if (mOpen != nullptr) CloseEntry(this);
  MemFree(mIndex);
  MemFree(mSlots);
  MemFree(mDirectory);
  delete mInput;
}

int32_t ZipReader::Locate(ZipReader* reader, const char* name) {
  if (reader == nullptr || name == nullptr) return ZipBadArgument;
  uint32_t length = 0;
  while (name[length] != 0) {
    if (++length >= MaxNameLength) return ZipBadArgument;
  }
  uint32_t found = reader->FindSlot(NameHash(name), name);
  if (found == 0) return ZipEndOfList;
  const ZipIndexEntry& entry = reader->mIndex[found - 1];
  return reader->GoToEntry(entry.entryNumber, entry.headerOffset);
}

int32_t ZipReader::OpenEntry(ZipReader* reader) {
  if (reader == nullptr || !reader->mCurrentValid) return ZipBadArgument;
  if (reader->mOpen != nullptr) CloseEntry(reader);
  const ZipEntryInfo& info = reader->mInfo;
  uint64_t dataOffset = 0;
  if (!reader->EntryDataOffset(&dataOffset)) return ZipBadArchive;
  // A stored entry's two sizes must agree; a deflated one cannot claim more than deflate can give.
  if (info.method == 0 ? info.compressedSize != info.uncompressedSize
                       : info.uncompressedSize > static_cast<uint64_t>(info.compressedSize) * MaxDeflateRatio + 64) {
    return ZipBadArchive;
  }
  ZipOpenEntry* open = new ZipOpenEntry();
  open->input = static_cast<uint8_t*>(MemAlloc(InputBufferSize));
  std::memset(&open->stream, 0, sizeof open->stream);
  open->streamInitialised = 0;
  open->dataPosition = dataOffset;
  open->compressedLeft = info.compressedSize;
  open->uncompressedLeft = info.uncompressedSize;
  open->crc32 = info.crc32;
  open->method = info.method;
  if (info.method != 0) {
    open->stream.zalloc = ZipAlloc;
    open->stream.zfree = ZipFree;
    open->stream.opaque = Z_NULL;
    if (inflateInit2(&open->stream, -MAX_WBITS) != Z_OK) {
      // Never inflate on a stream that did not initialise.
      MemFree(open->input);
      delete open;
      return ZipInternalError;
    }
    open->streamInitialised = 1;
  }
  reader->mOpen = open;
  ++reader->mOpenSerial;
  return ZipOk;
}

int32_t ZipReader::ReadEntry(ZipReader* reader, void* buffer, uint32_t count) {
  if (reader == nullptr || reader->mOpen == nullptr) return ZipBadArgument;
  if (count == 0) return 0;
  if (buffer == nullptr) return ZipBadArgument;
  ZipOpenEntry* open = reader->mOpen;
  uint32_t goal = count < open->uncompressedLeft ? count : open->uncompressedLeft;
  if (goal > 0x7FFFFFFFu) goal = 0x7FFFFFFFu;  // the result is signed
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t delivered = 0;
  z_stream& s = open->stream;
  while (delivered < goal) {
    if (s.avail_in == 0 && open->compressedLeft > 0) {
      uint32_t slice = open->compressedLeft < InputBufferSize ? open->compressedLeft : InputBufferSize;
      if (reader->mInput->ReadAt(open->dataPosition, open->input, slice) != slice) return ZipReadError;
      open->dataPosition += slice;
      open->compressedLeft -= slice;
      s.next_in = open->input;
      s.avail_in = slice;
    }
    if (open->method == 0) {
      if (s.avail_in == 0) break;
      uint32_t n = goal - delivered < s.avail_in ? goal - delivered : s.avail_in;
      std::memcpy(out + delivered, s.next_in, n);
      s.next_in += n;
      s.avail_in -= n;
      delivered += n;
      open->uncompressedLeft -= n;
      continue;
    }
    s.next_out = out + delivered;
    s.avail_out = goal - delivered;
    uLong before = s.total_out;
    uInt inBefore = s.avail_in;
    int err = inflate(&s, Z_SYNC_FLUSH);
    uint32_t produced = static_cast<uint32_t>(s.total_out - before);
    delivered += produced;
    open->uncompressedLeft -= produced;
    if (err == Z_STREAM_END) {
      open->uncompressedLeft = 0;  // nothing follows the end of the stream
      break;
    }
    bool progress = produced != 0 || s.avail_in != inBefore;
    if (err == Z_BUF_ERROR || (err == Z_OK && !progress)) {
      // No progress: out of input for good ends the read with what it has; otherwise the stream
      // is stuck on bad data.
      if (s.avail_in == 0) break;
      return Z_DATA_ERROR;
    }
    if (err != Z_OK) return err < 0 ? err : Z_DATA_ERROR;  // a positive code must not read as a count
  }
  return static_cast<int32_t>(delivered);
}

int32_t ZipReader::CloseEntry(ZipReader* reader) {
  if (reader == nullptr || reader->mOpen == nullptr) return ZipBadArgument;
  ZipOpenEntry* open = reader->mOpen;
  MemFree(open->input);
  if (open->streamInitialised) inflateEnd(&open->stream);
  delete open;
  reader->mOpen = nullptr;
  return ZipOk;
}
