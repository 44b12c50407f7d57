// Writes ZIP archives in memory: stored and raw-deflate entries, an optional archive comment. Used
// by the tests and fuzz seeds to make their fixtures, and by the tool that builds the asset archive.
// Local headers carry the same name as the central directory; the extra fields are empty unless a test
// asks for others (the common zip tools write a longer one in the local header than in the central one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZipWriter {
 public:
  enum Method : uint16_t { Stored = 0, Deflated = 8 };

  // Where the pieces of the last Finish landed, so tests can damage an archive on purpose.
  struct Layout {
    std::vector<uint32_t> localHeaders;    // file offset of each entry's local header
    std::vector<uint32_t> centralHeaders;  // file offset of each entry's central header
    uint32_t directoryOffset = 0;
    uint32_t directorySize = 0;
    uint32_t endRecord = 0;                // file offset of the end record
  };

  void Add(const std::string& name, const void* data, size_t size, Method method, int level = 6);
  void AddStored(const std::string& name, const std::string& data) { Add(name, data.data(), data.size(), Stored); }
  void AddDeflated(const std::string& name, const std::string& data, int level = 6) {
    Add(name, data.data(), data.size(), Deflated, level);
  }
  // Bytes written before the first local header (a stub in front of the archive).
  void SetPrefix(const std::string& prefix) { mPrefix = prefix; }
  void SetComment(const std::string& comment) { mComment = comment; }
  // DOS time and date (time in the low 16 bits) written for the entries added after this call.
  void SetDosDateTime(uint32_t value) { mDosDateTime = value; }
  // Extra fields of the local and of the central header, for the entries added after this call.
  void SetExtraFields(const std::string& local, const std::string& central) {
    mLocalExtra = local;
    mCentralExtra = central;
  }

  std::vector<uint8_t> Finish(Layout* layout = nullptr) const;
  // Writes Finish() to a file; false on any failure.
  bool WriteFile(const std::string& path) const;

  // Raw deflate (no zlib header) of the given bytes.
  static std::vector<uint8_t> DeflateRaw(const void* data, size_t size, int level = 6);

 private:
  struct Entry {
    std::string name;
    Method method;
    uint32_t crc;
    uint32_t uncompressedSize;
    uint32_t dosDateTime;
    std::string localExtra;
    std::string centralExtra;
    std::vector<uint8_t> payload;
  };
  std::vector<Entry> mEntries;
  std::string mPrefix;
  std::string mComment;
  uint32_t mDosDateTime = 0x5A6B3C21;
  std::string mLocalExtra;
  std::string mCentralExtra;
};

// Little-endian patching helpers for damaging archives in tests.
void ZipPut16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void ZipPut32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
