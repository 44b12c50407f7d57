// The ini parser over arbitrary text, with the sprite keyword table registered, and the reader's
// getters over every section it produced.
#include <cstdint>
#include <cstring>
#include <vector>

#include "velmar/gfx/sprite_def.h"
#include "velmar/ini/ini_reader.h"

// Parses the input once, then asks the reader for what it has just built: the names, row numbers
// and value indexes passed to the getters come from the parsed tables themselves. The keyword
// table and the constant are registered before Parse so that they are in place while the text is
// read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  // Parse gets a pointer and no length, so the text needs its own end; an empty input becomes an
  // empty string.
  text.push_back(0);
  IniReader reader;
  reader.SetKeywordTable(gSpriteFlagTable);
  reader.AddConstant("Dynamic", 7);
  reader.Parse(text.data());
  char narrow[16];
  char16_t wide[16];
  for (int32_t s = 0; s < reader.sections.count; ++s) {
    IniSection* section = reader.sections[s];
    reader.SelectSection(section->name);
    for (int32_t r = 0; r < reader.rowCount; ++r) {
      IniRow* row = section->rows[r];
      for (int32_t k = 0; k < row->keys.count; ++k) {
        IniKey* key = row->keys[k];
        for (int32_t i = 0; i < key->values.count; ++i) {
          int32_t index = key->values[i].index;
          // Every value goes through all four getters whatever its type, so mismatched conversions
          // are exercised too.
          reader.GetInt(row->row, key->name, index);
          reader.GetFixed(row->row, key->name, index);
          reader.GetString(row->row, key->name, index, narrow);
          reader.GetWideString(row->row, key->name, index, wide);
          const char* str = IniValue::AsString(&key->values[i], nullptr);
          if (str != nullptr) ParseFixed16(str);
        }
        reader.HasKey(row->row, key->name);
      }
    }
  }
  return 0;
}
