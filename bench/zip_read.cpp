// Reading a multi-megabyte deflated archive entry through ZipReader, beside zlib's own one-call
// uncompress of the same data (the physical limit for this inflate).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "tools/format_writers/zip_writer.h"
#include "velmar/files/zip_reader.h"

namespace {

// Measures how fast 8 MiB of generated text comes back out of its deflated form, through ZipReader
// in slices of a chosen size and through zlib in one call. Both sides take the same Payload and
// pack it before their timed loops. Throughput counts the unpacked bytes, so the two figures
// compare directly.
constexpr size_t EntrySize = 8u << 20;

// Text-like data that deflates about 3:1, like the game's description files and pictures.
const std::string& Payload() {
  // Built once on first use and then shared; the fixed seed makes the text the same on every run.
  static const std::string payload = [] {
    std::mt19937 random(42);
    static const char* words[] = {"sprite", "layer", "scene", "balloon", "crane", "belt", "x=", "[MAIN]"};
    std::string s;
    s.reserve(EntrySize);
    while (s.size() < EntrySize) {
      // The modulus must match the number of words in the array.
      s += words[random() % 8];
      s += static_cast<char>('0' + random() % 10);
      s += (random() % 8 == 0) ? '\n' : ' ';
    }
    // A pass appends 4 to 9 bytes, so the loop can overshoot by up to 8; this cuts the text to the
    // exact size.
    s.resize(EntrySize);
    return s;
  }();
  return payload;
}

void BM_ZipReaderDeflatedEntry(benchmark::State& state) {
  ZipWriter w;
  w.AddDeflated("big.bin", Payload());
  std::vector<uint8_t> zip = w.Finish();
  ZipReader* reader = ZipReader::OpenMemory(zip.data(), static_cast<uint32_t>(zip.size()));
  std::vector<uint8_t> out(EntrySize);
  uint32_t slice = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    // Locating and opening again on each pass starts the inflate from the first byte.
    ZipReader::Locate(reader, "big.bin");
    ZipReader::OpenEntry(reader);
    size_t total = 0;
    while (total < EntrySize) {
      int32_t n = ZipReader::ReadEntry(reader, out.data() + total, slice);
      // Stops on an error or an early end, which would otherwise loop forever; the total check
      // below then reports it. With 8192-byte slices, full reads take 1024 calls.
      if (n <= 0) break;
      total += static_cast<size_t>(n);
    }
    ZipReader::CloseEntry(reader);
    if (total != EntrySize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(EntrySize));
  ZipReader::Close(reader);
}
// One read of the whole entry, and the 8192-byte reads of a buffered picture reader.
BENCHMARK(BM_ZipReaderDeflatedEntry)->Arg(EntrySize)->Arg(8192)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& state) {
  const std::string& payload = Payload();
  // Starts as the worst-case size; compress2 replaces it with the real packed length, which
  // uncompress needs.
  uLongf packedSize = compressBound(static_cast<uLong>(payload.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(payload.data()),
            static_cast<uLong>(payload.size()), 6);
  std::vector<uint8_t> out(EntrySize);
  for (auto _ : state) {
    // uncompress reads this as the capacity and overwrites it with the bytes produced, so it is
    // set anew each pass.
    uLongf outSize = EntrySize;
    if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK || outSize != EntrySize) {
      state.SkipWithError("uncompress failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(EntrySize));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
