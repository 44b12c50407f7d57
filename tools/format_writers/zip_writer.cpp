/*
 * Collects entries in memory and lays them out as a ZIP archive. Add computes the checksum and the
 * payload at once, so the caller's data need not outlive the call. Finish then writes the prefix,
 * each local header with its payload, the central directory and the end record, noting offsets as
 * it goes. It changes no member, so it can be called again after more entries are added.
 */
#include "tools/format_writers/zip_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "tools/format_writers/little_endian.h"

// Overwrites bytes in place and never grows the vector, so offset + 1 must lie inside it.
void ZipPut16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void ZipPut32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> ZipWriter::DeflateRaw(const void* data, size_t size, int level) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  // Negative window bits give raw deflate without the zlib header and checksum, which is the form
  // ZIP stores.
  deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer covers the worst case, so a single deflate call with Z_FINISH can take all the
  // input.
  std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(size)) + 16);
  s.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  s.avail_in = static_cast<uInt>(size);
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

void ZipWriter::Add(const std::string& name, const void* data, size_t size, Method method, int level) {
  Entry e;
  e.name = name;
  e.method = method;
  // The checksum covers the uncompressed bytes for both methods.
  e.crc = static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
  e.uncompressedSize = static_cast<uint32_t>(size);
  e.dosDateTime = mDosDateTime;
  e.localExtra = mLocalExtra;
  e.centralExtra = mCentralExtra;
  if (method == Stored) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    e.payload.assign(p, p + size);
  } else {
    e.payload = DeflateRaw(data, size, level);
  }
  mEntries.push_back(std::move(e));
}

std::vector<uint8_t> ZipWriter::Finish(Layout* layout) const {
  Layout l;
  std::vector<uint8_t> out(mPrefix.begin(), mPrefix.end());
  for (const Entry& e : mEntries) {
    // The offset is noted before the header is written and includes the prefix; the central
    // directory needs it below.
    l.localHeaders.push_back(static_cast<uint32_t>(out.size()));
    Put32(out, 0x04034B50);
    Put16(out, 20);
    // No flags are set: checksum and sizes are already known, so they stand in the header and no
    // data descriptor follows the payload.
    Put16(out, 0);
    Put16(out, e.method);
    Put32(out, e.dosDateTime);
    Put32(out, e.crc);
    Put32(out, static_cast<uint32_t>(e.payload.size()));
    Put32(out, e.uncompressedSize);
    Put16(out, static_cast<uint16_t>(e.name.size()));
    Put16(out, static_cast<uint16_t>(e.localExtra.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.localExtra.begin(), e.localExtra.end());
    out.insert(out.end(), e.payload.begin(), e.payload.end());
  }
  l.directoryOffset = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < mEntries.size(); ++i) {
    const Entry& e = mEntries[i];
    l.centralHeaders.push_back(static_cast<uint32_t>(out.size()));
    Put32(out, 0x02014B50);
    Put16(out, 20);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, e.method);
    Put32(out, e.dosDateTime);
    Put32(out, e.crc);
    Put32(out, static_cast<uint32_t>(e.payload.size()));
    Put32(out, e.uncompressedSize);
    Put16(out, static_cast<uint16_t>(e.name.size()));
    Put16(out, static_cast<uint16_t>(e.centralExtra.size()));
    // Entry comment length, disk number and file attributes are all zero.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    // Offsets are from the start of the archive proper, after any prefix.
    Put32(out, l.localHeaders[i] - static_cast<uint32_t>(mPrefix.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.centralExtra.begin(), e.centralExtra.end());
  }
  l.directorySize = static_cast<uint32_t>(out.size()) - l.directoryOffset;
  l.endRecord = static_cast<uint32_t>(out.size());
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(mEntries.size()));
  Put16(out, static_cast<uint16_t>(mEntries.size()));
  Put32(out, l.directorySize);
  // Like the entry offsets, this leaves out the prefix: with a 10-byte prefix and the directory at
  // file offset 110, 100 is written, while the Layout keeps 110.
  Put32(out, l.directoryOffset - static_cast<uint32_t>(mPrefix.size()));
  Put16(out, static_cast<uint16_t>(mComment.size()));
  out.insert(out.end(), mComment.begin(), mComment.end());
  if (layout != nullptr) *layout = l;
  return out;
}

bool ZipWriter::WriteFile(const std::string& path) const {
  std::vector<uint8_t> bytes = Finish();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so the file is closed even after a short write, and its own
  // failure to flush counts too.
  return std::fclose(f) == 0 && ok;
}
