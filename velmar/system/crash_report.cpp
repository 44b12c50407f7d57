/*
 * Formats crash text in a fixed stack buffer and appends it to a file. Both writers build a Line,
 * open their file in append mode so that earlier entries stay, pass the text through Write and
 * close the file before returning. They share no state, and when the file cannot be opened the
 * report is silently dropped.
 */
#include "velmar/system/crash_report.h"

#include "device/files.h"
#include "device/time_services.h"
#include "velmar/system/resolve_path.h"

namespace {

// The build label the report names.
constexpr const char* BuildDate = "Nov 13 2007";

// A line of 8-bit text built into a fixed buffer.
struct Line {
  char text[160];
  uint32_t length = 0;

  // One slot is kept for the terminator, so at most 159 characters are stored and the rest is cut
  // off.
  void Append(const char* piece) {
    while (*piece != 0 && length + 1 < sizeof text) text[length++] = *piece++;
    text[length] = 0;
  }
  // Lowercase hexadecimal, at least minDigits digits.
  void AppendHex(uint64_t value, uint32_t minDigits) {
    // Room for the 16 digits of a 64-bit value plus, in the reversed copy, the terminator;
    // minDigits must therefore not exceed 16.
    char digits[17];
    uint32_t count = 0;
    // Digits come out lowest first: 0x1a with minDigits 8 gives a, 1 and six zeros, reversed to
    // 0000001a.
    do {
      digits[count++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    while (count < minDigits) digits[count++] = '0';
    char reversed[17];
    uint32_t at = 0;
    while (count > 0) reversed[at++] = digits[--count];
    reversed[at] = 0;
    Append(reversed);
  }
  void AppendDecimal(uint32_t value) {
    char digits[11];
    uint32_t count = 0;
    // The test comes last so that 0 still yields one digit.
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    char reversed[11];
    uint32_t at = 0;
    while (count > 0) reversed[at++] = digits[--count];
    reversed[at] = 0;
    Append(reversed);
  }
};

void Write(DeviceFile* file, const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  FileWrite(file, text, length);
}

}  // namespace

int32_t LogException(uint32_t code, uintptr_t address, const void* context) {
  (void)context;
  // At least eight digits, and all of them: a desktop address does not fit in 32 bits.
  Line line;
  line.Append("At 0x");
  line.AppendHex(address, 8);
  line.Append(": Exception 0x");
  line.AppendHex(code, 8);
  line.Append("\n");
  DeviceFile* file = FileOpenW(u"\\crash.txt", "at");
  if (file != nullptr) {
    Write(file, line.text);
    FileClose(file);
  }
  return 1;
}

void WriteCrashReport() {
  char16_t path[ResolvedPathCapacity];
  ResolvePath(u"crash.txt", path);
  DeviceFile* file = FileOpenW(path, "at");
  if (file == nullptr) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  Line head;
  head.Append("\nBuild '");
  head.Append(BuildDate);
  head.Append("' crashed at: ");
  // No part is padded: five past nine reads 9:5:0.
  const uint32_t parts[6] = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  const char* separators[6] = {".", ".", ". ", ":", ":", ""};
  for (int i = 0; i < 6; ++i) {
    head.AppendDecimal(parts[i]);
    head.Append(separators[i]);
  }
  head.Append("\n\nProfile stack:\n");
  Write(file, head.text);
  Write(file, "-- Unavailable --\n");
  Write(file, "\ncall addresses\n");
  Write(file, "-- Unavailable --\n");
  Write(file, "\n------------------------------------------------------\n");
  FileClose(file);
}
