// The reading interface of description files for screens and game code: an ini document with one
// selected section, read by (row, key, value index) with fixed defaults when something is missing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "velmar/core/types.h"
#include "velmar/ini/ini_document.h"

// Decimal text (leading blanks, sign, digits, point, exponent) converted in the C locale, times 65536,
// truncated toward zero and held to the 32-bit range; NaN gives 0.
Fixed16 DecimalToFixed16(const char* text);

class IniReader : public IniDocument {
 public:
  IniReader();
  ~IniReader() override;

  // Empties the document; nothing is selected afterwards. The reader can load again.
  void Close();
  // 8-bit file name; 1 loaded, 0 not found. A second load adds to what is already there.
  int32_t Load(const char* fileName);
  using IniDocument::Load;
  // Null selects the unnamed section. 1 found; 0 missing, and then nothing is selected.
  int32_t SelectSection(const char* sectionName);

  // The integer value (types 1 and 5); 0 when nothing is selected, the value is missing or is of
  // another type.
  int32_t GetInt(int32_t row, const char* key, int32_t index);
  // Empties out (its first two characters are set to 0 when it has room), then copies a string
  // value into it, cut to outCount - 1 characters and always terminated. 1 copied, 0 otherwise.
  int32_t GetString(int32_t row, const char* key, int32_t index, char* out, uint32_t outCount);
  template <size_t N>
  int32_t GetString(int32_t row, const char* key, int32_t index, char (&out)[N]) {
    return GetString(row, key, index, out, static_cast<uint32_t>(N));
  }
  // As GetString, for the zero-extended wide form of the string.
  int32_t GetWideString(int32_t row, const char* key, int32_t index, char16_t* out, uint32_t outCount);
  template <size_t N>
  int32_t GetWideString(int32_t row, const char* key, int32_t index, char16_t (&out)[N]) {
    return GetWideString(row, key, index, out, static_cast<uint32_t>(N));
  }
  // A non-empty string value read as a decimal number (C locale) times 65536, truncated toward zero
  // and clamped to the 32-bit range (NaN gives 0); 0 for anything else, integers included.
  Fixed16 GetFixed(int32_t row, const char* key, int32_t index);
  // 1 when value index 0 of the key exists in that row of the selected section.
  int32_t HasKey(int32_t row, const char* key);

  IniSection* selectedSection;
  int32_t rowCount;  // rows of the selected section, 0 when none is selected

 private:
  IniValue* Find(int32_t row, const char* key, int32_t index);
};
