/*
 * Converts strings between UTF-16 and UTF-8 and measures 16-bit strings. Both functions from
 * UTF-16 share Convert, whose flag decides whether an unpaired surrogate fails the call or becomes
 * U+FFFD. The way back has no failure result: it replaces what it cannot decode and carries on.
 */
#include "device/core/utf16.h"

namespace {

bool Convert(const char16_t* text, std::string& out, bool lossy) {
  out.clear();
  // Null counts as an empty text and succeeds.
  if (text == nullptr) return true;
  for (size_t i = 0; text[i] != 0; ++i) {
    uint32_t c = text[i];
    // Reading text[i + 1] stays inside the string, as text[i] is not the terminator; a terminator
    // there fails the range test.
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (!lossy) return false;
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 becomes C3 A9: the upper bits go into the lead byte and the low six into the next.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

}  // namespace

bool Utf16ToUtf8(const char16_t* text, std::string& out) { return Convert(text, out, false); }

std::string Utf16ToUtf8Lossy(const char16_t* text) {
  std::string out;
  Convert(text, out, true);
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c = 0xFFFD;
    size_t extra = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      // A continuation byte without a lead, or a byte from F8 up, becomes one U+FFFD by itself.
      extra = 0;
    }
    ++i;
    bool ok = b < 0x80 || extra > 0;
    for (size_t k = 0; k < extra && ok; ++k) {
      if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        // The offending byte is not consumed, so it is decoded afresh: C3 41 gives U+FFFD and then
        // "A".
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      ++i;
    }
    // Well-formed bytes can still give a value outside Unicode: F4 90 80 80 decodes to 0x110000.
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      // 0x1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

size_t Utf16Length(const char16_t* text) {
  size_t n = 0;
  if (text != nullptr) {
    while (text[n] != 0) ++n;
  }
  return n;
}
