/*
 * Writes a RIFF header, a 16-byte PCM format chunk and one data chunk holding the given values in
 * order. The sizes are computed up front from the value count, so nothing is patched afterwards.
 */
#include "tools/format_writers/wav_writer.h"

#include "tools/format_writers/little_endian.h"

namespace {
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> MakeWav(int rate, int channels, int bitsPerSample, const std::vector<int>& values) {
  const uint32_t bytesPerValue = static_cast<uint32_t>(bitsPerSample / 8);
  const uint32_t dataBytes = static_cast<uint32_t>(values.size()) * bytesPerValue;
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8 bytes: 36 is 4 for WAVE, 24 for the format chunk and 8 for
  // the data header.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
  Put32(out, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * bytesPerValue);
  Put16(out, static_cast<uint32_t>(channels) * bytesPerValue);
  Put16(out, static_cast<uint32_t>(bitsPerSample));
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int v : values) {
    if (bitsPerSample == 8) {
      out.push_back(static_cast<uint8_t>(v));
    } else {
      Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
  }
  return out;
}

std::vector<uint8_t> MakeConstantWav(int rate, int frames, int value) {
  return MakeWav(rate, 1, 16, std::vector<int>(static_cast<size_t>(frames), value));
}
