#include "velmar/ini/ini_document.h"

#include <cstring>

#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int32_t HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Hex digits from text up to the first non-hex character; all 32 bits are kept (the low 32 bits of a
// longer run).
int32_t ParseHex(const char* text, const char* end) {
  uint32_t v = 0;
  for (; text < end && IsHexDigit(*text); ++text) v = (v << 4) | static_cast<uint32_t>(HexValue(*text));
  return static_cast<int32_t>(v);
}

// An optional '-' then digits, up to the first other character; "1-2" gives 1, "--1" and "-" give 0.
// Values beyond the 32-bit range are clamped.
int32_t ParseDecimal(const char* text, const char* end) {
  bool negative = false;
  if (text < end && *text == '-') {
    negative = true;
    ++text;
  }
  int64_t v = 0;
  for (; text < end && IsDigit(*text); ++text) {
    v = v * 10 + (*text - '0');
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturate; enough for either sign
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

// Equal without regard to ASCII case.
bool NamesEqual(const char* a, const char* b) { return NarrowCompareNoCase(a, b) == 0; }

// The next line of the text, cut to IniMaxLine characters, into line (capacity IniMaxLine + 1).
// Afterwards the cursor skips every CR and LF that follows. False at the end of the text.
bool ReadTextLine(const char*& cursor, char* line, uint32_t& length) {
  if (*cursor == 0) return false;
  const char* p = cursor;
  length = 0;
  while (*p != 0 && *p != '\r' && *p != '\n') {
    if (length < IniMaxLine) line[length++] = *p;
    ++p;
  }
  line[length] = 0;
  while (*p == '\r' || *p == '\n') ++p;
  cursor = p;
  return true;
}

// Accumulates a string of at most IniMaxString characters.
struct StringBuilder {
  char* text;
  uint32_t length = 0;
  explicit StringBuilder(char* buffer) : text(buffer) { text[0] = 0; }
  void Put(char c) {
    if (length < IniMaxString) text[length++] = c;
    text[length] = 0;
  }
};

}  // namespace

uint32_t IniHashName(const char* name, uint32_t length) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < length && name[i] != 0; ++i) {
    h = h * 13u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(name[i])));
  }
  return h;
}

uint32_t IniHashName(const char* name) { return IniHashName(name, UINT32_MAX); }

namespace {

// floor(v * 65536 / 10^exponent) for v < 2^60, or `huge` when that passes 2^32. The dividend (below 2^76)
// is held in three 32-bit limbs and divided by at most 10^9 at a time: floor(floor(x / a) / b) is
// floor(x / (a * b)), and a remainder below 2^30 beside a 32-bit limb fits in 64 bits.
uint64_t ScaledQuotient(uint64_t v, int32_t exponent, uint64_t huge) {
  uint32_t limbs[3] = {static_cast<uint32_t>(v >> 48), static_cast<uint32_t>(v >> 16),
                       static_cast<uint32_t>(v << 16)};
  while (exponent > 0) {
    int32_t step = exponent < 9 ? exponent : 9;
    exponent -= step;
    uint64_t divisor = 1;
    for (int32_t i = 0; i < step; ++i) divisor *= 10;
    uint64_t remainder = 0;
    for (uint32_t& limb : limbs) {
      uint64_t part = (remainder << 32) | limb;
      limb = static_cast<uint32_t>(part / divisor);
      remainder = part % divisor;
    }
  }
  if (limbs[0] != 0 || limbs[1] != 0) return huge;
  return limbs[2];
}

}  // namespace

Fixed16 ParseFixed16(const char* text, uint32_t length) {
  // v keeps at most 18 significant digits exactly; further digits are counted and stand for powers
  // of ten, so that very long runs neither overflow nor lose their magnitude.
  constexpr int32_t kKeptDigits = 18;
  uint64_t v = 0;
  int32_t significant = 0;
  int32_t dropped = 0;
  bool negative = false;
  int64_t lastDigit = -1;
  int64_t point = -1;
  for (uint32_t i = 0; i < length && text[i] != 0; ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      if (significant < kKeptDigits) {
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v != 0) ++significant;
      } else {
        ++dropped;
      }
      lastDigit = i;
    } else if (c == '-') {
      negative = true;
    } else if (c == '.') {
      point = i;
    }
  }
  int64_t k = 0;
  if (point >= 0 && lastDigit > point) k = lastDigit - point;
  // value = v * 10^dropped * 65536 / 10^k, computed exactly in 64-bit parts. Only whether it passes 2^31
  // matters beyond 32 bits, so every magnitude above 2^32 is held as kHuge.
  constexpr uint64_t kHuge = uint64_t{1} << 40;
  int64_t exponent = k - dropped;
  uint64_t magnitude;
  if (v == 0) {
    magnitude = 0;
  } else if (exponent <= 0) {
    // Every whole number comes here (no digit after the point), as does a run of more than 18 significant
    // digits with no more digits after the point than were dropped: v * 65536 exactly when no digit was
    // dropped and v is at most 2^16, else far out of range.
    magnitude = (exponent == 0 && dropped == 0 && v <= (uint64_t{1} << 16)) ? v * 65536 : kHuge;
  } else if (exponent > 30) {
    magnitude = 0;  // v * 65536 < 10^24
  } else {
    magnitude = ScaledQuotient(v, static_cast<int32_t>(exponent), kHuge);
  }
  if (negative) {
    if (magnitude > 0x80000000ull) return INT32_MIN;
    return static_cast<Fixed16>(-static_cast<int64_t>(magnitude));
  }
  if (magnitude > static_cast<uint64_t>(INT32_MAX)) return INT32_MAX;
  return static_cast<Fixed16>(magnitude);
}

Fixed16 ParseFixed16(const char* text) { return ParseFixed16(text, UINT32_MAX); }

// ---- values, keys, rows, sections

int32_t IniValue::AsInt(const IniValue* value, int32_t def) {
  if (value == nullptr) return def;
  if (value->type == IniTypeInteger || value->type == IniTypeInteger5) return value->integer;
  return def;
}

const char* IniValue::AsString(const IniValue* value, const char* def) {
  if (value == nullptr || value->type != IniTypeString) return def;
  return value->string;
}

const char16_t* IniValue::AsWideString(IniValue* value, const char16_t* def) {
  if (value == nullptr || value->type != IniTypeString) return def;
  MemFree(value->wide);
  value->wide = NarrowToWideDup(value->string);
  return value->wide;
}

IniKey::~IniKey() {
  for (IniValue& v : values) {
    if (v.type == IniTypeString) MemFree(v.string);
    MemFree(v.wide);
  }
}

IniValue* IniKey::FindValue(int32_t index) {
  for (IniValue& v : values) {
    if (v.index == index) return &v;
  }
  return nullptr;
}

int32_t IniKey::GetIntAt(IniKey* key, int32_t def, int32_t position) {
  if (key == nullptr || position < 0 || position >= key->values.count) return def;
  return IniValue::AsInt(&key->values[position], def);
}

const char* IniKey::GetStringAt(IniKey* key, const char* def, int32_t position) {
  if (key == nullptr || position < 0 || position >= key->values.count) return def;
  return IniValue::AsString(&key->values[position], def);
}

const char16_t* IniKey::GetWideStringAt(IniKey* key, const char16_t* def, int32_t position) {
  if (key == nullptr || position < 0 || position >= key->values.count) return def;
  return IniValue::AsWideString(&key->values[position], def);
}

IniKey* IniRow::FindKey(const char* name) {
  for (IniKey* key : keys) {
    if (NamesEqual(key->name, name)) return key;
  }
  return nullptr;
}

IniRow* IniSection::FindRow(int32_t number) {
  // Parsing creates rows 0, 1, 2, ... in order, so row n is usually at position n.
  if (number >= 0 && number < rows.count && rows[number]->row == number) return rows[number];
  for (IniRow* row : rows) {
    if (row->row == number) return row;
  }
  return nullptr;
}

IniValue* IniSection::FindValue(int32_t row, const char* key, int32_t index) {
  IniRow* r = FindRow(row);
  if (r == nullptr) return nullptr;
  IniKey* k = r->FindKey(key);
  if (k == nullptr) return nullptr;
  return k->FindValue(index);
}

// ---- the document

IniDocument::IniDocument() : keywords(nullptr), fileName(nullptr) {}

IniDocument::~IniDocument() {
  MemFree(fileName);
  fileName = nullptr;
  namePool.Clear();
  FreeConstants();
  sections.Clear();
}

void IniDocument::FreeConstants() {
  for (IniConstant* c : constants) {
    MemFree(const_cast<char*>(c->name));
    MemFree(c);
  }
  constants.Clear();
}

void IniDocument::Clear() {
  MemFree(fileName);
  fileName = nullptr;
  sections.Clear();
  FreeConstants();
  namePool.Clear();
  keywords = nullptr;
}

int32_t IniDocument::Load(const char16_t* name) {
  if (gFileSystem == nullptr || name == nullptr) return 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (gFileSystem->ReadWholeFile(name, &data, &size) != FileResultOk) return 0;
  MemFree(fileName);
  fileName = MemWStrDup(name);
  // Whole-file buffers end with two zero bytes, so the text is terminated.
  Parse(reinterpret_cast<const char*>(data));
  MemFree(data);
  return 1;
}

void IniDocument::SetKeywordTable(IniConstant* table) {
  if (table != nullptr) {
    for (IniConstant* c = table; c->name != nullptr; ++c) {
      if (c->hash == IniHashUnset) c->hash = IniHashName(c->name);
    }
  }
  keywords = table;
}

void IniDocument::AddConstant(const char* name, int32_t value) {
  if (name == nullptr) return;
  IniConstant* c = static_cast<IniConstant*>(MemAlloc(sizeof(IniConstant)));
  c->name = MemStrDup(name);
  c->value = value;
  c->hash = IniHashName(name);
  constants.Add(c);
}

int32_t IniDocument::LookupConstant(const char* name, uint32_t length) const {
  uint32_t h = IniHashName(name, length);
  if (keywords != nullptr) {
    for (const IniConstant* c = keywords; c->name != nullptr; ++c) {
      if (c->hash == h) return c->value;
    }
  }
  for (const IniConstant* c : constants) {
    if (c->hash == h) return c->value;
  }
  return 0;
}

int32_t IniDocument::LookupConstant(const char* name) const {
  if (name == nullptr) return 0;
  return LookupConstant(name, UINT32_MAX);
}

IniSection* IniDocument::FindSection(const char* sectionName) {
  for (IniSection* s : sections) {
    if (s->name == sectionName) return s;
    if (s->name != nullptr && sectionName != nullptr && NamesEqual(s->name, sectionName)) return s;
  }
  return nullptr;
}

IniKey* IniDocument::FindKey(const char* sectionName, int32_t row, const char* key) {
  IniSection* s = FindSection(sectionName);
  if (s == nullptr || key == nullptr) return nullptr;
  IniRow* r = s->FindRow(row);
  return r ? r->FindKey(key) : nullptr;
}

IniValue* IniDocument::FindValue(const char* sectionName, int32_t row, const char* key, int32_t index) {
  IniKey* k = FindKey(sectionName, row, key);
  return k ? k->FindValue(index) : nullptr;
}

int32_t IniDocument::HasValue(const char* key, const char* sectionName, int32_t row, int32_t index) {
  return FindValue(sectionName, row, key, index) != nullptr ? 1 : 0;
}

int32_t IniDocument::GetInt(int32_t def, const char* key, const char* sectionName, int32_t row,
                            int32_t index) {
  return IniValue::AsInt(FindValue(sectionName, row, key, index), def);
}

const char* IniDocument::GetString(const char* def, const char* key, const char* sectionName, int32_t row,
                                   int32_t index) {
  return IniValue::AsString(FindValue(sectionName, row, key, index), def);
}

const char16_t* IniDocument::GetWideString(const char16_t* def, const char* key, const char* sectionName,
                                           int32_t row, int32_t index) {
  return IniValue::AsWideString(FindValue(sectionName, row, key, index), def);
}

const char* IniDocument::Intern(const char* name) {
  if (name == nullptr) return nullptr;
  for (char* s : namePool) {
    if (std::strcmp(s, name) == 0) return s;
  }
  char* copy = MemStrDup(name);
  namePool.Add(copy);
  return copy;
}

IniKey* IniDocument::ObtainKey(const char* sectionName, int32_t row, const char* key) {
  IniSection* s = FindSection(sectionName);
  if (s == nullptr) {
    s = new IniSection(Intern(sectionName));
    sections.Add(s);
  }
  IniRow* r = s->FindRow(row);
  if (r == nullptr) {
    r = new IniRow(row);
    s->rows.Add(r);
  }
  IniKey* k = r->FindKey(key);
  if (k == nullptr) {
    k = new IniKey(Intern(key));
    r->keys.Add(k);
  }
  return k;
}

void IniDocument::SetValue(const char* sectionName, int32_t row, const char* key, const IniValue& value) {
  IniKey* k = ObtainKey(sectionName, row, key);
  if (k->FindValue(value.index) != nullptr) {
    if (value.type == IniTypeString) MemFree(value.string);
    MemFree(value.wide);
    return;
  }
  k->values.Add(value);
}

// ---- the parser

namespace {

// Parses the values of one key line. The line buffer is reused for block lines, so the parser works
// on a copy of the key.
struct LineParser {
  IniDocument* doc;
  const char* section;
  const char** cursor;  // the text cursor, for block strings
  char* line;           // IniMaxLine + 1
  char* scratch;        // IniMaxString + 1, for strings and tokens
};

IniValue MakeInt(uint8_t index, int32_t v) {
  IniValue value{};
  value.index = index;
  value.type = IniTypeInteger;
  value.integer = v;
  return value;
}

IniValue MakeString(uint8_t index, const char* text) {
  IniValue value{};
  value.index = index;
  value.type = IniTypeString;
  value.string = MemStrDup(text);
  return value;
}

// Length of the run starting at p (bounded by end) of characters accepted by pred, cut to the token
// limit.
template <typename Pred>
uint32_t RunLength(const char* p, const char* end, Pred pred) {
  uint32_t n = 0;
  while (p + n < end && pred(p[n])) ++n;
  return n;
}

// Handles one key line; returns false when the text ended inside a block (the parse then ends).
bool ParseKeyLine(LineParser& lp, uint32_t lineLength, const char* keyName, int32_t row) {
  char* line = lp.line;
  const char* p = std::strchr(line, '=') + 1;
  const char* end = line + lineLength;
  uint32_t index = 0;
  for (;;) {
    while (p < end && IsBlank(*p)) ++p;
    char c = p < end ? *p : 0;
    bool lineDone = false;
    const uint8_t idx = static_cast<uint8_t>(index);
    if (c == '0' && p + 1 < end && p[1] == 'x') {
      uint32_t n = RunLength(p, end, [](char ch) { return IsHexDigit(ch) || ch == 'x'; });
      const char* tokenEnd = p + (n > IniMaxToken ? IniMaxToken : n);
      lp.doc->SetValue(lp.section, row, keyName, MakeInt(idx, ParseHex(p + 2, tokenEnd)));
      p += n;
    } else if (c == ';') {
      // The rest of the line is a comment; the key exists even without a value here.
      lp.doc->ObtainKey(lp.section, row, keyName);
      return true;
    } else if (c == '#') {
      uint32_t n = RunLength(p, end, [](char ch) { return IsHexDigit(ch) || ch == '#'; });
      const char* tokenEnd = p + (n > IniMaxToken ? IniMaxToken : n);
      lp.doc->SetValue(lp.section, row, keyName, MakeInt(idx, ParseHex(p + 1, tokenEnd)));
      p += n;
    } else if (IsDigit(c) || c == '-') {
      uint32_t n = RunLength(p, end, [](char ch) { return IsDigit(ch) || ch == '-'; });
      const char* tokenEnd = p + (n > IniMaxToken ? IniMaxToken : n);
      lp.doc->SetValue(lp.section, row, keyName, MakeInt(idx, ParseDecimal(p, tokenEnd)));
      p += n;
    } else if (c == '\'') {
      if (p + 1 >= end) {
        lp.doc->SetValue(lp.section, row, keyName, MakeInt(idx, 0));
        lineDone = true;
      } else {
        lp.doc->SetValue(lp.section, row, keyName, MakeInt(idx, static_cast<int8_t>(p[1])));
        // Quote, character and closing quote, never past the end of the line.
        p += (end - p >= 3) ? 3 : (end - p);
      }
    } else if (c == '_') {
      uint32_t n = RunLength(p, end, [](char ch) { return ch == '_' || ch == '-' || ch == '.' || IsDigit(ch); });
      uint32_t cut = n > IniMaxToken ? IniMaxToken : n;
      IniValue value{};
      value.index = idx;
      value.type = IniTypeNumber;
      value.number = static_cast<double>(ParseFixed16(p + 1, cut - 1)) / 65536.0;
      lp.doc->SetValue(lp.section, row, keyName, value);
      p += n;
    } else if (c == '"') {
      StringBuilder s(lp.scratch);
      ++p;
      while (p < end && *p != '"') {
        if (*p == '\\' && p + 1 < end) {
          char e = p[1];
          if (e == 'n') {
            s.Put('\n');
            p += 2;
            continue;
          }
          if (e == '\\' || e == '"') {
            s.Put(e);
            p += 2;
            continue;
          }
        }
        // A backslash before any other character is kept; that character is handled normally.
        s.Put(*p);
        ++p;
      }
      lp.doc->SetValue(lp.section, row, keyName, MakeString(idx, s.text));
      if (p >= end) {
        lineDone = true;  // unterminated: the string and the line end here
      } else {
        ++p;
      }
    } else if (c == '{') {
      // A block string over the following lines; nothing more is read from this one. The key name
      // lives in the caller's copy, so the line buffer may be reused.
      StringBuilder s(lp.scratch);
      uint32_t length = 0;
      bool closed = false;
      while (ReadTextLine(*lp.cursor, line, length)) {
        if (line[0] == '}') {
          closed = true;
          break;
        }
        if (line[0] == '"') {
          for (uint32_t i = 1; i < length && line[i] != '"'; ++i) s.Put(line[i]);
        }
      }
      if (!closed) return false;
      lp.doc->SetValue(lp.section, row, keyName, MakeString(idx, s.text));
      end = line + length;
      p = line + 1;
    } else if (IsLetter(c)) {
      uint32_t result = 0;
      while (p < end && IsLetter(*p)) {
        uint32_t n = RunLength(p, end, [](char ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_'; });
        result |= static_cast<uint32_t>(lp.doc->LookupConstant(p, n > IniMaxToken ? IniMaxToken : n));
        p += n;
        while (p < end && (IsBlank(*p) || *p == '|')) ++p;
      }
      lp.doc->SetValue(lp.section, row, keyName, MakeInt(idx, static_cast<int32_t>(result)));
    } else {
      lp.doc->SetValue(lp.section, row, keyName, MakeInt(idx, 0));
    }
    if (lineDone) return true;
    while (p < end && *p != ',') ++p;
    if (p >= end) return true;
    ++p;
    if (++index > IniMaxValueIndex) return true;
  }
}

}  // namespace

int32_t IniDocument::Parse(const char* text) {
  if (text == nullptr) return 1;
  char* line = static_cast<char*>(MemAlloc(IniMaxLine + 1));
  char* scratch = static_cast<char*>(MemAlloc(IniMaxString + 1));
  char* keyName = static_cast<char*>(MemAlloc(IniMaxLine + 1));
  char sectionBuffer[IniMaxSectionName + 1];
  const char* section = nullptr;
  const char* cursor = text;
  uint32_t length = 0;
  LineParser lp{this, nullptr, &cursor, line, scratch};
  while (ReadTextLine(cursor, line, length)) {
    char first = line[0];
    if (first == ';') continue;
    if (first == '[') {
      uint32_t n = 0;
      for (uint32_t i = 1; i < length && line[i] != ']'; ++i) {
        if (n < IniMaxSectionName) sectionBuffer[n++] = line[i];
      }
      sectionBuffer[n] = 0;
      section = n == 0 ? nullptr : sectionBuffer;
      continue;
    }
    const char* eq = static_cast<const char*>(std::memchr(line, '=', length));
    if (eq == nullptr) continue;
    uint32_t keyLength = static_cast<uint32_t>(eq - line);
    while (keyLength > 0 && IsBlank(line[keyLength - 1])) --keyLength;
    std::memcpy(keyName, line, keyLength);
    keyName[keyLength] = 0;
    // The first row of this section that has no value 0 for the key.
    int32_t row = 0;
    IniSection* s = FindSection(section);
    if (s != nullptr) {
      while (s->FindValue(row, keyName, 0) != nullptr) ++row;
    }
    lp.section = section;
    if (!ParseKeyLine(lp, length, keyName, row)) break;
  }
  MemFree(keyName);
  MemFree(scratch);
  MemFree(line);
  return 1;
}
