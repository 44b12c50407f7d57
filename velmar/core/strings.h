// 8-bit and 16-bit strings. NarrowString holds ini text and names, one byte per character;
// WideString holds file names and rendered text, one char16_t per character. Both are
// zero-terminated. Converting widens by zero-extending each byte and narrows by keeping the low byte
// of each character (no code pages).
#pragma once

#include <cstdint>

typedef char* NarrowString;
typedef char16_t* WideString;

// Copies src into dst, zero-extending every byte, terminator included. Destination first.
void NarrowToWide(char16_t* dst, const char* src);
// A new MemAlloc string of (length + 1) * 2 bytes; the caller frees it with MemFree. Null gives null.
char16_t* NarrowToWideDup(const char* src);
// Copies the low byte of every character of src into dst, then a terminating zero. Source first.
void WideToNarrow(const char16_t* src, char* dst);

// Bounded forms for fixed buffers: copy at most dstCount - 1 characters and always terminate
// (nothing is written when dstCount is 0). They return the length of src, so a result of dstCount
// or more means the text was cut.
uint32_t NarrowToWideBounded(char16_t* dst, uint32_t dstCount, const char* src);
uint32_t WideToNarrowBounded(const char16_t* src, char* dst, uint32_t dstCount);
uint32_t WideCopyBounded(char16_t* dst, uint32_t dstCount, const char16_t* src);

// Length in characters, without the terminator.
uint32_t WideLength(const char16_t* text);
// Comparison without regard to ASCII case: < 0, 0, > 0 like strcmp.
int32_t NarrowCompareNoCase(const char* a, const char* b);
int32_t WideCompareNoCase(const char16_t* a, const char16_t* b);
