/*
 * Converts, measures and compares zero-terminated strings one element at a time, with no locale
 * involved. Narrow text is read through unsigned pointers, so byte 0xE9 widens to 0x00E9 and not
 * to 0xFFE9. The bounded forms keep scanning after the destination is full, because their result
 * is the whole source length. The unbounded forms check no capacity, so the caller must provide
 * the room.
 */
#include "velmar/core/strings.h"

#include "velmar/core/mem_alloc.h"

namespace {
// 'Q' (81) becomes 'q' (113); values outside A to Z, accented letters included, stay as they are.
template <typename C>
C FoldAscii(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c + ('a' - 'A')) : c;
}
}  // namespace

void NarrowToWide(char16_t* dst, const char* src) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  do {
    *dst++ = static_cast<char16_t>(*s);
  } while (*s++ != 0);
}

char16_t* NarrowToWideDup(const char* src) {
  if (src == nullptr) return nullptr;
  uint32_t length = 0;
  while (src[length] != 0) ++length;
  // The size is in bytes: three characters take (3 + 1) * 2 = 8.
  char16_t* copy = static_cast<char16_t*>(MemAlloc((length + 1) * 2));
  NarrowToWide(copy, src);
  return copy;
}

void WideToNarrow(const char16_t* src, char* dst) {
  while (*src != 0) *dst++ = static_cast<char>(*src++ & 0xFF);
  *dst = 0;
}

uint32_t NarrowToWideBounded(char16_t* dst, uint32_t dstCount, const char* src) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  uint32_t length = 0;
  while (s[length] != 0) {
    // With dstCount 4 and "abcdef", indexes 0 to 2 are stored, the terminator lands at 3 and the
    // result is 6.
    if (length + 1 < dstCount) dst[length] = static_cast<char16_t>(s[length]);
    ++length;
  }
  if (dstCount > 0) dst[length < dstCount ? length : dstCount - 1] = 0;
  return length;
}

uint32_t WideToNarrowBounded(const char16_t* src, char* dst, uint32_t dstCount) {
  uint32_t length = 0;
  while (src[length] != 0) {
    if (length + 1 < dstCount) dst[length] = static_cast<char>(src[length] & 0xFF);
    ++length;
  }
  if (dstCount > 0) dst[length < dstCount ? length : dstCount - 1] = 0;
  return length;
}

uint32_t WideCopyBounded(char16_t* dst, uint32_t dstCount, const char16_t* src) {
  uint32_t length = 0;
  while (src[length] != 0) {
    if (length + 1 < dstCount) dst[length] = src[length];
    ++length;
  }
  if (dstCount > 0) dst[length < dstCount ? length : dstCount - 1] = 0;
  return length;
}

uint32_t WideLength(const char16_t* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

int32_t NarrowCompareNoCase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int32_t cx = FoldAscii(*x), cy = FoldAscii(*y);
    // A string that is a prefix of the other stops here, its zero against a nonzero character, and
    // so sorts first.
    if (cx != cy || cx == 0) return cx - cy;
  }
}

int32_t WideCompareNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    int32_t cx = FoldAscii(*a), cy = FoldAscii(*b);
    if (cx != cy || cx == 0) return cx - cy;
  }
}
