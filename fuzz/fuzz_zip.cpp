// Whole archives as input: open, list, look up and read every entry (in odd slices and whole, through
// the archive source), and look up names taken from the input itself.
#include <cstdint>
#include <cstring>

#include "velmar/core/mem_alloc.h"
#include "velmar/files/zip_source.h"

namespace {
// Caps the bytes read per entry so that a tiny input claiming a huge entry stays quick.
constexpr uint32_t MaxReadPerEntry = 1u << 20;

void ReadEntryInSlices(ZipReader* reader) {
  static uint8_t buffer[4099];
  uint32_t total = 0;
  uint32_t slice = 1;
  for (;;) {
    int32_t n = ZipReader::ReadEntry(reader, buffer, slice);
    if (n <= 0) break;
    if (static_cast<uint32_t>(n) > slice) __builtin_trap();  // more than asked for
    total += static_cast<uint32_t>(n);
    if (total > MaxReadPerEntry) break;
    slice = slice * 3 % 4099 + 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  ZipReader* reader = ZipReader::OpenMemory(data, static_cast<uint32_t>(size));
  if (reader == nullptr) return 0;
  uint32_t count = reader->EntryCount();
  for (uint32_t n = 0; n < count && n < 64; ++n) {
    const char* name = reader->EntryName(n);
    if (name == nullptr) __builtin_trap();
    if (ZipReader::Locate(reader, name) == ZipOk && ZipReader::OpenEntry(reader) == ZipOk) {
      ReadEntryInSlices(reader);
      ZipReader::CloseEntry(reader);
    }
  }
  // A name made of the last bytes of the input.
  char probe[300];
  size_t probeLength = size < sizeof probe - 1 ? size : sizeof probe - 1;
  std::memcpy(probe, data + size - probeLength, probeLength);
  probe[probeLength] = 0;
  ZipReader::Locate(reader, probe);

  // The same archive through the archive source: whole-file reads and streams.
  DataArchive archive;
  archive.Attach(reader);
  for (uint32_t n = 0; n < count && n < 16; ++n) {
    char16_t wide[256];
    const char* name = reader->EntryName(n);
    uint32_t i = 0;
    for (; name[i] != 0 && i < 255; ++i) wide[i] = static_cast<unsigned char>(name[i]);
    wide[i] = 0;
    uint32_t claimed = 0;
    if (ZipReader::Locate(reader, name) == ZipOk) claimed = reader->CurrentInfo().uncompressedSize;
    if (claimed <= MaxReadPerEntry) {
      uint8_t* whole = nullptr;
      uint32_t wholeSize = 0;
      if (archive.ReadWholeFile(wide, &whole, &wholeSize) == FileResultOk) {
        if (whole[wholeSize] != 0 || whole[wholeSize + 1] != 0) __builtin_trap();
        MemFree(whole);
      }
    }
    FileHandle* handle = nullptr;
    if (archive.Open(wide, &handle) == FileResultOk) {
      uint8_t buffer[777];
      uint32_t total = 0;
      for (;;) {
        uint32_t got = archive.Read(handle, buffer, sizeof buffer);
        if (got == 0 || got > sizeof buffer) break;
        total += got;
        if (total > MaxReadPerEntry) break;
      }
      if (handle->position > handle->size) __builtin_trap();
      archive.Close(handle);
    }
  }
  return 0;  // the archive source closes the reader
}
