/*
 * Reads values from one selected section of an ini document, with 0 standing for anything missing.
 * SelectSection keeps a pointer into the document's own sections, and the getters reach values
 * through Find, which gives null while nothing is selected. Load first and select afterwards:
 * rowCount is taken at selection time and does not follow rows added by a later load.
 */
#include "velmar/ini/ini_reader.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "velmar/core/mem_alloc.h"
#include "velmar/core/strings.h"

namespace {

// Decimal text always converts in the C locale, whatever locale the user runs.
locale_t CLocale() {
  // Built on the first call and kept for the life of the process, so conversions share one locale
  // object.
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

IniReader::IniReader() : selectedSection(nullptr), rowCount(0) {}

IniReader::~IniReader() { Close(); }

// Clear frees the sections, so the selection is dropped with them; kept, it would point at freed
// memory.
void IniReader::Close() {
  Clear();
  selectedSection = nullptr;
  rowCount = 0;
}

int32_t IniReader::Load(const char* name) {
  if (name == nullptr) return 0;
  char16_t* wide = NarrowToWideDup(name);
  int32_t result = IniDocument::Load(wide);
  MemFree(wide);
  return result;
}

int32_t IniReader::SelectSection(const char* sectionName) {
  selectedSection = FindSection(sectionName);
  rowCount = selectedSection ? selectedSection->rows.count : 0;
  return selectedSection ? 1 : 0;
}

IniValue* IniReader::Find(int32_t row, const char* key, int32_t index) {
  if (selectedSection == nullptr || key == nullptr) return nullptr;
  return selectedSection->FindValue(row, key, index);
}

int32_t IniReader::GetInt(int32_t row, const char* key, int32_t index) {
  return IniValue::AsInt(Find(row, key, index), 0);
}

int32_t IniReader::GetString(int32_t row, const char* key, int32_t index, char* out, uint32_t outCount) {
  if (out == nullptr || outCount == 0) return 0;
  out[0] = 0;
  if (outCount > 1) out[1] = 0;
  const char* s = IniValue::AsString(Find(row, key, index), nullptr);
  if (s == nullptr) return 0;
  uint32_t i = 0;
  // The test on i + 1 keeps room for the terminator: with outCount 4, "abcdef" gives "abc".
  for (; i + 1 < outCount && s[i] != 0; ++i) out[i] = s[i];
  out[i] = 0;
  return 1;
}

int32_t IniReader::GetWideString(int32_t row, const char* key, int32_t index, char16_t* out,
                                 uint32_t outCount) {
  if (out == nullptr || outCount == 0) return 0;
  out[0] = 0;
  if (outCount > 1) out[1] = 0;
  const char16_t* s = IniValue::AsWideString(Find(row, key, index), nullptr);
  if (s == nullptr) return 0;
  WideCopyBounded(out, outCount, s);
  return 1;
}

Fixed16 IniReader::GetFixed(int32_t row, const char* key, int32_t index) {
  const char* s = IniValue::AsString(Find(row, key, index), nullptr);
  if (s == nullptr || s[0] == 0) return 0;
  return DecimalToFixed16(s);
}

int32_t IniReader::HasKey(int32_t row, const char* key) { return Find(row, key, 0) != nullptr ? 1 : 0; }

// strtod in the C locale, times 65536, truncated toward zero and held to the 32-bit range. Only
// decimal text counts: a hexadecimal prefix reads as the 0 before the 'x'.
Fixed16 DecimalToFixed16(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  // The sign is skipped only to spot a hexadecimal prefix behind it, which strtod would accept;
  // the conversion starts again from text.
  if (*p == '+' || *p == '-') ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 0;
  double d = strtod_l(text, nullptr, CLocale()) * 65536.0;
  // NaN fails both range tests below, so it must be caught before the cast. "40000" times 65536 is
  // 2621440000 and is clamped; "-1.5" gives -98304.
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<Fixed16>(d);
}
