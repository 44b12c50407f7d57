// Conversions between the engine's 16-bit strings and the UTF-8 of the desktop's file names and texts.
#pragma once

#include <string>

#include "device/win_types.h"

// UTF-16 to UTF-8. Returns false on an unpaired surrogate (then `out` is unspecified).
bool Utf16ToUtf8(const char16_t* text, std::string& out);
// The same, with unpaired surrogates written as U+FFFD: for texts shown to the user.
std::string Utf16ToUtf8Lossy(const char16_t* text);
// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// Length of a zero-terminated 16-bit string; 0 for null.
size_t Utf16Length(const char16_t* text);
