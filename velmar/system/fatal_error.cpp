#include "velmar/system/fatal_error.h"

#include "device/debug_output.h"
#include "device/files.h"
#include "device/message_box.h"
#include "device/process.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/strings.h"

HWND gMainWindow = nullptr;
int32_t gWindowInactive = 0;

namespace {

constexpr uint32_t FileErrorCapacity = 512;
constexpr uint32_t AssertCapacity = 1024;

// Builds a text piece by piece into a fixed buffer; whatever does not fit is cut off.
struct TextBuilder {
  char16_t* text;
  uint32_t capacity;
  uint32_t length;

  void Append(const char16_t* piece) {
    if (piece == nullptr) return;
    while (*piece != 0 && length + 1 < capacity) text[length++] = *piece++;
    text[length] = 0;
  }
  void AppendDecimal(int32_t value) {
    char16_t digits[12];
    uint32_t count = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
      digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    char16_t reversed[13];
    uint32_t at = 0;
    if (value < 0) reversed[at++] = u'-';
    while (count > 0) reversed[at++] = digits[--count];
    reversed[at] = 0;
    Append(reversed);
  }
};

// The error file holds the one message of the last fatal report, as 8-bit text.
void WriteErrorFile(const char16_t* text) {
  DeviceFile* file = FileOpenW(u"velmar_error.txt", "wt");
  if (file == nullptr) return;
  char narrow[AssertCapacity];
  WideToNarrowBounded(text, narrow, AssertCapacity);
  uint32_t length = 0;
  while (narrow[length] != 0) ++length;
  FileWrite(file, narrow, length);
  FileClose(file);
}

[[noreturn]] void ShowAndExit(const char16_t* text, UINT exitCode) {
  // The message box runs a nested message loop; timer messages meanwhile must do nothing.
  gWindowInactive = 1;
  MessageBoxW(gMainWindow, text, u"Quimbel", MB_OK | MB_ICONEXCLAMATION);
  DebugBreak();
  ExitProcess(exitCode);
}

}  // namespace

void FatalFileError(const char16_t* fileName) {
  char16_t text[FileErrorCapacity];
  TextBuilder builder{text, FileErrorCapacity, 0};
  builder.Append(u"Failed to open file:\n");
  builder.Append(fileName);
  builder.Append(u"\nexiting application.");
  WriteErrorFile(text);
  ShowAndExit(text, 0);
}

void FatalAssert(const char16_t* sourceFile, int32_t line, const char16_t* text, const char* detailA,
                 const char* detailB) {
  char16_t* wideA = NarrowToWideDup(detailA);
  char16_t* wideB = NarrowToWideDup(detailB);
  char16_t message[AssertCapacity];
  TextBuilder builder{message, AssertCapacity, 0};
  builder.Append(u"In ");
  builder.Append(sourceFile);
  builder.Append(u":");
  builder.AppendDecimal(line);
  builder.Append(u"\n\n");
  builder.Append(text);
  builder.Append(u"\n");
  builder.Append(wideA != nullptr ? wideA : u"<NULL>");
  builder.Append(u"\n");
  builder.Append(wideB != nullptr ? wideB : u"<NULL>");
  builder.Append(u"\n\nexiting application.");
  // The copies are given back before the box: the exit does not return.
  MemFree(wideA);
  MemFree(wideB);
  WriteErrorFile(message);
  ShowAndExit(message, 1);
}
