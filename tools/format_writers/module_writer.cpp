#include "tools/format_writers/module_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/format_writers/little_endian.h"

namespace {
void Put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void Put16Be(std::vector<uint8_t>& out, uint32_t v) {
  Put8(out, v >> 8);
  Put8(out, v);
}
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
void PutZeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }

std::vector<int8_t> Square(const ModuleSpec& spec) {
  std::vector<int8_t> wave(static_cast<size_t>(spec.squareHalfPeriod) * 2);
  for (size_t i = 0; i < wave.size(); ++i)
    wave[i] = static_cast<int8_t>(i < static_cast<size_t>(spec.squareHalfPeriod) ? spec.squareLevel : -spec.squareLevel);
  return wave;
}
}  // namespace

std::vector<uint8_t> MakeXm(const ModuleSpec& spec) {
  std::vector<uint8_t> out;
  PutText(out, "Extended Module: ", 17);
  PutText(out, "test", 20);
  Put8(out, 0x1A);
  PutText(out, "tests", 20);
  Put16(out, 0x0104);
  Put32(out, 276);        // header size from this field on
  Put16(out, 1);          // song length in orders
  Put16(out, 0);          // restart position
  Put16(out, 2);          // channels
  Put16(out, 1);          // patterns
  Put16(out, 1);          // instruments
  Put16(out, 1);          // linear frequency table
  Put16(out, static_cast<uint32_t>(spec.ticksPerRow));
  Put16(out, static_cast<uint32_t>(spec.bpm));
  PutZeros(out, 256);     // order table: pattern 0

  // The pattern, packed: row 0 holds the note in channel 0; every other cell is empty (one flag byte).
  std::vector<uint8_t> cells;
  for (int row = 0; row < spec.rows; ++row) {
    if (row == 0) {
      Put8(cells, 0x80 | 0x01 | 0x02);
      Put8(cells, static_cast<uint32_t>(spec.note));
      Put8(cells, 1);
    } else {
      Put8(cells, 0x80);
    }
    Put8(cells, 0x80);
  }
  Put32(out, 9);
  Put8(out, 0);
  Put16(out, static_cast<uint32_t>(spec.rows));
  Put16(out, static_cast<uint32_t>(cells.size()));
  out.insert(out.end(), cells.begin(), cells.end());

  // One instrument with one sample.
  std::vector<int8_t> wave = Square(spec);
  Put32(out, 263);
  PutText(out, "square", 22);
  Put8(out, 0);
  Put16(out, 1);
  Put32(out, 40);         // sample header size
  PutZeros(out, 96);      // every note plays sample 0
  PutZeros(out, 48 + 48); // envelopes (off)
  PutZeros(out, 2 + 3 + 3 + 2 + 4);
  Put16(out, 0);          // fade-out
  PutZeros(out, 22);      // reserved
  Put32(out, static_cast<uint32_t>(wave.size()));
  Put32(out, 0);          // loop start
  Put32(out, static_cast<uint32_t>(wave.size()));
  Put8(out, 64);          // volume
  Put8(out, 0);           // finetune
  Put8(out, 1);           // forward loop, 8-bit
  Put8(out, 128);         // panning
  Put8(out, 0);           // relative note
  Put8(out, 0);
  PutText(out, "square", 22);
  int8_t previous = 0;    // sample data is stored as deltas
  for (int8_t v : wave) {
    Put8(out, static_cast<uint8_t>(static_cast<int8_t>(v - previous)));
    previous = v;
  }
  return out;
}

std::vector<uint8_t> MakeMod(const ModuleSpec& spec) {
  std::vector<int8_t> wave = Square(spec);
  std::vector<uint8_t> out;
  PutText(out, "test", 20);
  for (int i = 0; i < 31; ++i) {
    PutText(out, i == 0 ? "square" : "", 22);
    Put16Be(out, i == 0 ? static_cast<uint32_t>(wave.size() / 2) : 0);  // length in words
    Put8(out, 0);                                                           // finetune
    Put8(out, i == 0 ? 64 : 0);                                             // volume
    Put16Be(out, 0);                                                        // loop start (words)
    Put16Be(out, i == 0 ? static_cast<uint32_t>(wave.size() / 2) : 1);      // loop length (words)
  }
  Put8(out, 1);    // song length
  Put8(out, 127);
  PutZeros(out, 128);
  PutText(out, "M.K.", 4);
  // One pattern: 64 rows of 4 channels; row 0 channel 0 plays sample 1 at period 428 (C-2), with a speed command
  // in channel 1.
  for (int row = 0; row < 64; ++row) {
    for (int ch = 0; ch < 4; ++ch) {
      if (row == 0 && ch == 0) {
        Put8(out, 0x00 | (428 >> 8));
        Put8(out, 428 & 0xFF);
        Put8(out, 0x10);
        Put8(out, 0x00);
      } else if (row == 0 && ch == 1) {
        Put8(out, 0);
        Put8(out, 0);
        Put8(out, 0x0F);
        Put8(out, static_cast<uint32_t>(std::clamp(spec.ticksPerRow, 1, 31)));
      } else {
        PutZeros(out, 4);
      }
    }
  }
  for (int8_t v : wave) Put8(out, static_cast<uint8_t>(v));
  return out;
}
