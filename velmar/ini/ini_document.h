// The parsed form of ini text, the format of every description file: sections, rows, keys and typed
// values, looked up by (section, row, key, value index).
//
// Beyond plain ini, one line holds several comma-separated values of different kinds, a key that
// occurs again in a section opens the next row (so a section can hold a table), strings may span lines
// as blocks in braces, and symbolic names joined by '|' are resolved at parse time against registered
// named constants. Section and key names compare without regard to ASCII case; the first spelling met
// is the one kept.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

enum IniValueType : uint8_t {
  IniTypeInteger = 1,  // hexadecimal, '#' colour, decimal, character and named-constant values
  IniTypeString = 3,   // quoted strings and brace blocks
  IniTypeNumber = 4,   // '_' values, a floating-point number
  IniTypeInteger5 = 5, // read as an integer by the getters; the parser never writes it
};

// Working limits of the parser: longer lines, tokens, strings and section names are cut to these.
constexpr uint32_t IniMaxLine = 16383;
constexpr uint32_t IniMaxToken = 8191;
constexpr uint32_t IniMaxString = 8191;
constexpr uint32_t IniMaxSectionName = 127;
// Values past this position on a line are ignored (the index is one byte).
constexpr uint32_t IniMaxValueIndex = 255;

// A named constant. A static keyword table is an array of these ending with an entry whose name is
// null; hashes given as IniHashUnset are computed when the table is registered.
struct IniConstant {
  const char* name;
  int32_t value;
  uint32_t hash;
};
constexpr uint32_t IniHashUnset = 0xFFFFFFFFu;

// h = h * 13 + byte (each byte taken as a signed 8-bit number), modulo 2^32.
uint32_t IniHashName(const char* name);
// Same over the first `length` bytes.
uint32_t IniHashName(const char* name, uint32_t length);

// Decimal text to 16.16: digits anywhere accumulate, any '-' makes the value negative, the last '.'
// sets the point. Results outside the 32-bit range are clamped.
Fixed16 ParseFixed16(const char* text);
Fixed16 ParseFixed16(const char* text, uint32_t length);

// One value of a key line. Plain record: the owning key frees the string and the wide copy.
struct IniValue {
  uint8_t index;  // position on its line, counting commas from 0
  uint8_t type;   // IniValueType
  union {
    int32_t integer;
    char* string;  // owned
    double number;
  };
  char16_t* wide;  // owned wide copy of a string, built on request

  // The integer of types 1 and 5; def for null or another type.
  static int32_t AsInt(const IniValue* value, int32_t def);
  // The string of type 3; def otherwise.
  static const char* AsString(const IniValue* value, const char* def);
  // For type 3, a fresh zero-extended copy kept in the value; a pointer from an earlier call for the
  // same value is invalid afterwards. def otherwise.
  static const char16_t* AsWideString(IniValue* value, const char16_t* def);
};

struct IniKey : MemObject {
  const char* name;  // interned in the document's pool
  GrowArray<IniValue> values;

  explicit IniKey(const char* internedName) : name(internedName) {}
  ~IniKey();  // frees value strings and wide copies
  IniKey(const IniKey&) = delete;
  IniKey& operator=(const IniKey&) = delete;

  // The first value whose index byte equals index, or null.
  IniValue* FindValue(int32_t index);
  // By position in the value array (not by index byte); a position out of range gives def.
  static int32_t GetIntAt(IniKey* key, int32_t def, int32_t position);
  static const char* GetStringAt(IniKey* key, const char* def, int32_t position);
  static const char16_t* GetWideStringAt(IniKey* key, const char16_t* def, int32_t position);
};

struct IniRow : MemObject {
  int32_t row;  // the n-th line that carries a given key in a section goes into row n
  GrowArray<IniKey*, OwnsObjects> keys;

  explicit IniRow(int32_t number) : row(number) {}
  // Without regard to case.
  IniKey* FindKey(const char* name);
};

struct IniSection : MemObject {
  const char* name;  // interned; null for the unnamed section (everything before the first header)
  GrowArray<IniRow*, OwnsObjects> rows;

  explicit IniSection(const char* internedName) : name(internedName) {}
  IniRow* FindRow(int32_t row);
  IniValue* FindValue(int32_t row, const char* key, int32_t index);
};

class IniDocument : public MemObject {
 public:
  IniDocument();
  virtual ~IniDocument();
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;

  // Reads the whole file through gFileSystem and parses it into what the document already holds.
  // 1 loaded, 0 not found (the document is left unchanged).
  int32_t Load(const char16_t* fileName);
  // Zero-terminated 8-bit text; always 1.
  int32_t Parse(const char* text);
  // Frees everything and forgets the keyword table; the document is reusable.
  void Clear();

  // Must be called before the text that uses the names is parsed; the table must outlive that parse.
  void SetKeywordTable(IniConstant* table);
  void AddConstant(const char* name, int32_t value);
  // The keyword table first, then the dynamic constants, compared by hash only; 0 when unknown.
  int32_t LookupConstant(const char* name) const;
  int32_t LookupConstant(const char* name, uint32_t length) const;

  // Null finds the unnamed section.
  IniSection* FindSection(const char* sectionName);
  IniKey* FindKey(const char* sectionName, int32_t row, const char* key);
  IniValue* FindValue(const char* sectionName, int32_t row, const char* key, int32_t index);
  int32_t HasValue(const char* key, const char* sectionName, int32_t row, int32_t index);

  // The default when the value is missing or of another type.
  int32_t GetInt(int32_t def, const char* key, const char* sectionName, int32_t row, int32_t index);
  const char* GetString(const char* def, const char* key, const char* sectionName, int32_t row,
                        int32_t index);
  const char16_t* GetWideString(const char16_t* def, const char* key, const char* sectionName,
                                int32_t row, int32_t index);

  // Stores one parsed value, creating section, row and key as needed. A value whose index the key
  // already holds is dropped (its string freed).
  void SetValue(const char* sectionName, int32_t row, const char* key, const IniValue& value);
  // The key, with its section and row created when missing.
  IniKey* ObtainKey(const char* sectionName, int32_t row, const char* key);

  GrowArray<IniSection*, OwnsObjects> sections;  // in order of first appearance
  GrowArray<IniConstant*> constants;             // dynamic constants; freed by the document
  IniConstant* keywords;                         // not owned
  GrowArray<char*, OwnsBlocks> namePool;         // one copy of each distinct spelling
  char16_t* fileName;                            // the last file loaded, or null

 private:
  const char* Intern(const char* name);
  void FreeConstants();
};
