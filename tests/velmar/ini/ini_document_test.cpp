#include "velmar/ini/ini_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "tests/support/memory_file_source.h"
#include "tools/format_writers/ini_writer.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/sprite_def.h"

namespace {

int32_t Int(IniDocument& doc, const char* key, int32_t row = 0, int32_t index = 0, const char* section = nullptr) {
  return doc.GetInt(-999, key, section, row, index);
}

}  // namespace

TEST(IniDocument, ValueKindsOfOneLine) {
  IniDocument doc;
  doc.Parse("k = 0x1F, #00FF00, -12, 'A', _1.5, \"a\\nb\", FOO, {x, , 1.5 junk, 7 ;\n");
  EXPECT_EQ(Int(doc, "k", 0, 0), 0x1F);
  EXPECT_EQ(Int(doc, "k", 0, 1), 0xFF00);
  EXPECT_EQ(Int(doc, "k", 0, 2), -12);
  EXPECT_EQ(Int(doc, "k", 0, 3), 'A');
  IniValue* n = doc.FindValue(nullptr, 0, "k", 4);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->type, IniTypeNumber);
  EXPECT_DOUBLE_EQ(n->number, 1.5);
  EXPECT_EQ(Int(doc, "k", 0, 4), -999);  // a number is not an integer
  EXPECT_STREQ(doc.GetString(nullptr, "k", nullptr, 0, 5), "a\nb");
  EXPECT_EQ(Int(doc, "k", 0, 5), -999);  // nor is a string
  EXPECT_EQ(Int(doc, "k", 0, 6), 0);     // unknown constant
  // '{' opens a block over the following lines; the text ends first, so nothing is stored.
  EXPECT_EQ(doc.HasValue("k", nullptr, 0, 7), 0);
}

TEST(IniDocument, ValuesTable) {
  struct Case {
    const char* line;
    int32_t index;
    int32_t expected;
  };
  const Case cases[] = {
      {"k = 1.5, 2", 0, 1},          // the point ends the run, the rest up to the comma is skipped
      {"k = 1.5, 2", 1, 2},
      {"k = 5, ; note", 0, 5},
      {"k =", 0, 0},                 // nothing after '=': the integer 0
      {"k = , 3", 0, 0},
      {"k = , 3", 1, 3},
      {"k = 0x80000000", 0, INT32_MIN},  // hex keeps all 32 bits
      {"k = 0xFFFFFFFF", 0, -1},
      {"k = #ff", 0, 255},
      {"k = 99999999999", 0, INT32_MAX},  // decimals beyond 32 bits are clamped
      {"k = -99999999999", 0, INT32_MIN},
      {"k = 1-2", 0, 1},
      {"k = --1", 0, 0},
      {"k = '\xE9'", 0, -23},        // the character as a signed byte
      {"k = 'a', 4", 1, 4},
      {"k = 'a", 0, 'a'},            // an unclosed character at the line end stops there
      {"k = '", 0, 0},               // a quote at the very end gives 0
      {"k = @, 2", 0, 0},            // anything else: 0
      {"k = \tx y z, 2", 1, 2},
  };
  for (const Case& c : cases) {
    IniDocument doc;
    doc.Parse(c.line);
    EXPECT_EQ(Int(doc, "k", 0, c.index), c.expected) << c.line << " [" << c.index << "]";
  }
}

TEST(IniDocument, QuotedStringsAndEscapes) {
  IniDocument doc;
  doc.Parse(
      "a = \"x\\\\y\\\"z\\tq\"\n"   // \\ and \" are escapes, \t is kept as written
      "b = \"unterminated, 5\n"     // the string and the line end at the line end
      "c = \"\", \"two\"\n"
      "d = \"trailing\\\n");
  EXPECT_STREQ(doc.GetString(nullptr, "a", nullptr, 0, 0), "x\\y\"z\\tq");
  EXPECT_STREQ(doc.GetString(nullptr, "b", nullptr, 0, 0), "unterminated, 5");
  EXPECT_EQ(doc.HasValue("b", nullptr, 0, 1), 0);
  EXPECT_STREQ(doc.GetString(nullptr, "c", nullptr, 0, 0), "");
  EXPECT_STREQ(doc.GetString(nullptr, "c", nullptr, 0, 1), "two");
  EXPECT_STREQ(doc.GetString(nullptr, "d", nullptr, 0, 0), "trailing\\");
}

TEST(IniDocument, BlockStrings) {
  IniWriter w;
  w.Raw("k = {").Raw("\"ab\"").Raw("junk").Raw("\"cd\" tail").Raw("\"\"").Raw("[section ignored]").Raw("}, 7");
  w.Line("after", {"1"});
  IniDocument doc;
  doc.Parse(w.Text().c_str());
  EXPECT_STREQ(doc.GetString(nullptr, "k", nullptr, 0, 0), "abcd");
  EXPECT_EQ(Int(doc, "k", 0, 1), 7);
  EXPECT_EQ(Int(doc, "after"), 1);  // still the unnamed section

  // Text that ends before the closing brace stores nothing and ends the parse.
  IniDocument open;
  open.Parse("k = {\n\"ab\"\nnext = 1\n");
  EXPECT_EQ(open.FindKey(nullptr, 0, "k"), nullptr);
  EXPECT_EQ(open.FindKey(nullptr, 0, "next"), nullptr);
}

TEST(IniDocument, RepeatedKeysOpenRowsAndSectionsAndKeysIgnoreCase) {
  IniWriter w;
  w.Line("top", {"1"});
  w.Section("Level1").Line("Item", {"10"}).Line("Other", {"5"}).Line("ITEM", {"11"}).Line("item", {"; none"});
  w.Line("item", {"12"});
  w.Section("level1").Line("item", {"13"});
  w.Section("").Line("top", {"2"});
  w.Raw("no equals sign here").Comment(" a comment = 3");
  IniDocument doc;
  doc.Parse(w.Text().c_str());
  ASSERT_EQ(doc.sections.count, 2);
  EXPECT_EQ(doc.sections[0]->name, nullptr);
  EXPECT_STREQ(doc.sections[1]->name, "Level1");  // the first spelling is kept
  EXPECT_EQ(Int(doc, "top", 0), 1);
  EXPECT_EQ(Int(doc, "top", 1), 2);  // "[]" selects the unnamed section again
  EXPECT_EQ(Int(doc, "ITEM", 0, 0, "LEVEL1"), 10);
  EXPECT_EQ(Int(doc, "item", 1, 0, "level1"), 11);
  // A line whose first value is a comment creates the key but claims no row.
  EXPECT_EQ(Int(doc, "item", 2, 0, "level1"), 12);
  EXPECT_EQ(Int(doc, "item", 3, 0, "level1"), 13);
  EXPECT_EQ(Int(doc, "Other", 0, 0, "Level1"), 5);
  IniSection* level = doc.FindSection("LEVEL1");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->rows.count, 4);
  EXPECT_EQ(level->rows[0]->keys.count, 2);
  EXPECT_EQ(level->rows[1]->keys.count, 1);  // only the repeated key
  EXPECT_STREQ(level->rows[0]->keys[0]->name, "Item");
  EXPECT_EQ(doc.FindSection("Level2"), nullptr);
  EXPECT_EQ(doc.FindKey(nullptr, 0, "a comment"), nullptr);
}

TEST(IniDocument, KeyNamesKeepLeadingBlanksAndLoseTrailingOnes) {
  IniDocument doc;
  doc.Parse(" key \t= 1\n= 2\n");
  EXPECT_EQ(Int(doc, " key"), 1);
  EXPECT_EQ(Int(doc, "key"), -999);
  EXPECT_EQ(Int(doc, ""), 2);
}

TEST(IniDocument, NamedConstantsByHash) {
  EXPECT_EQ(IniHashName("abc"), 17766u);
  EXPECT_EQ(IniHashName(""), 0u);
  // Bytes are signed: 0xE9 adds -23.
  EXPECT_EQ(IniHashName("a\xE9"), 97u * 13u - 23u);

  IniDocument doc;
  doc.SetKeywordTable(gSpriteFlagTable);
  doc.AddConstant("Shadow", 0x40);
  doc.AddConstant("TRANS_COLOR", 0x7777);  // the keyword table is asked first
  doc.Parse("a = FOO|ALPHA_PIXEL\nb = ALPHA_PIXEL | TRANS_COLOR|GRAB_CENTER\nc = Shadow | RZ_ZOOMED, 3\n"
            "d = INVISIBLE\ne = Shadow 9, 4\n");
  EXPECT_EQ(Int(doc, "a"), 2);
  EXPECT_EQ(Int(doc, "b"), 0x0C000012);
  EXPECT_EQ(Int(doc, "c"), 0x140);
  EXPECT_EQ(Int(doc, "c", 0, 1), 3);
  EXPECT_EQ(static_cast<uint32_t>(Int(doc, "d")), 0x80000000u);
  EXPECT_EQ(Int(doc, "e"), 0x40);  // a digit after a name ends the list
  EXPECT_EQ(Int(doc, "e", 0, 1), 4);
  EXPECT_EQ(doc.LookupConstant("Shadow"), 0x40);
  EXPECT_EQ(doc.LookupConstant("TRANS_COLOR"), 0x10);
  EXPECT_EQ(doc.LookupConstant("nothing"), 0);

  // Without the table only the dynamic constants are known.
  IniDocument plain;
  plain.Parse("a = ALPHA_PIXEL\n");
  EXPECT_EQ(Int(plain, "a"), 0);
}

// Names joined by '|' are OR-ed, so a flag named twice or flags that overlap count once.
TEST(IniDocument, NamedConstantListsAreOredNotAdded) {
  IniDocument doc;
  doc.AddConstant("Low", 0x3);
  doc.AddConstant("One", 0x1);
  doc.Parse("a = One|One\nb = Low | One\nc = Low|One|Low\n");
  EXPECT_EQ(Int(doc, "a"), 0x1);
  EXPECT_EQ(Int(doc, "b"), 0x3);
  EXPECT_EQ(Int(doc, "c"), 0x3);
}

// A value stored for an index the key already holds is dropped; the first one stays, and its string is
// the document's own.
TEST(IniDocument, SecondValueForAnIndexIsDropped) {
  IniDocument doc;
  doc.Parse("[S]\nk = 5, \"first\"\n");
  auto intValue = [](uint8_t index, int32_t v) {
    IniValue value{};
    value.index = index;
    value.type = IniTypeInteger;
    value.integer = v;
    return value;
  };
  doc.SetValue("S", 0, "k", intValue(0, 9));
  IniValue text{};
  text.index = 1;
  text.type = IniTypeString;
  text.string = MemStrDup("second");  // freed by the document when dropped
  doc.SetValue("S", 0, "k", text);
  doc.SetValue("S", 0, "k", intValue(2, 7));
  IniKey* key = doc.FindKey("S", 0, "k");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->values.count, 3);
  EXPECT_EQ(IniKey::GetIntAt(key, -1, 0), 5);
  EXPECT_STREQ(doc.GetString("", "k", "S", 0, 1), "first");
  EXPECT_EQ(IniKey::GetIntAt(key, -1, 2), 7);
}

TEST(ParseFixed16, DecimalText) {
  struct Case {
    const char* text;
    Fixed16 expected;
  };
  const Case cases[] = {
      {"1.5", 98304},
      {"-0.25", -16384},
      {"3", 196608},
      {"5.", 5 * 65536},             // a point with no digit after it
      {"", 0},
      {"0.5", 32768},
      {"1.00000", 65536},            // exact even where digits x 65536 pass 32 bits
      {"0.1234567", 8090},           // more than six decimals: 0.1234567 x 65536 = 8090.6
      {"0.000000000000000000000001", 0},
      {"12345.678", static_cast<Fixed16>(12345678LL * 65536 / 1000)},
      {"32767.99999", static_cast<Fixed16>(3276799999LL * 65536 / 100000)},
      {"32768", INT32_MAX},          // out of range: clamped
      {"-32768", INT32_MIN},
      {"-40000.5", INT32_MIN},
      {"99999999999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999999999.5", INT32_MIN},
      {"0.00000000000000000000000000000000000000000000001", 0},
      {"1.-5", -9830},               // the last point, any '-': -0.15 (positions, not digits)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFixed16(c.text), c.expected) << c.text;
  }
  // A long run of digits after the point converges instead of overflowing.
  std::string third = "0." + std::string(5000, '3');
  EXPECT_EQ(ParseFixed16(third.c_str()), 21845);  // 65536 / 3
}

// The edges of the range and of the 64-bit arithmetic: the largest and smallest values, the exact step
// 1/65536, the clamp either side of it, a product that passes 64 bits and a divisor that does.
TEST(ParseFixed16, RangeEdges) {
  struct Case {
    const char* text;
    Fixed16 expected;
  };
  const Case cases[] = {
      {"32767.999984741211", INT32_MAX},       // 2^31 - 1 over 65536, rounded up in the last place
      {"32767.99998474121", INT32_MAX - 1},    // rounded down: the value stays below the largest
      {"32767.9999847412109375", INT32_MAX - 1},  // exact, but only 18 significant digits are kept
      {"-32768.000001", INT32_MIN},            // exactly -2^31 after rounding towards zero
      {"-32768.0000153", INT32_MIN},           // -2^31 - 1 over 65536: clamped
      {"-32767.9999847412109375", -(INT32_MAX - 1)},
      {"0.0000152587890625", 1},               // 1/65536
      {"0.0000152587890624", 0},
      {"-0.0000152587890625", -1},
      {"-0.0000152587890624", 0},
      {"65536", INT32_MAX},                    // 65536 x 65536 = 2^32
      {"65535.99", INT32_MAX},
      {"999999999999999999", INT32_MAX},       // 18 digits: the product passes 64 bits
      {"-999999999999999999", INT32_MIN},
      {"281474976710656", INT32_MAX},          // 2^48: times 65536 is 2^64, nothing in 64 bits
      {"-281474976710657", INT32_MIN},         // 2^64 + 65536 in 64 bits would be 1.0
      {"281474976710656.0", INT32_MAX},        // the same through the division: 2^64 after it
      {"-281474976710657.0", INT32_MIN},
      {"0.99999999999999999999", 65535},       // 20 nines, 18 kept
      {"0.0000999999999999999999", 6},         // divided by 10^22, more than 64 bits hold
      {"0.00000999999999999999999", 0},        // by 10^23
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFixed16(c.text), c.expected) << c.text;
  }
}

namespace {

// floor(digits x 65536 / 10^decimals) by schoolbook arithmetic on the decimal digits, clamped to the
// Fixed16 range: a reference that shares nothing with the parser's binary arithmetic.
Fixed16 DecimalReference(const std::string& digits, size_t decimals, bool negative) {
  std::string product(digits.size() + 5, '0');
  uint32_t carry = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    uint32_t d = static_cast<uint32_t>(digits[i] - '0') * 65536 + carry;
    product[i + 5] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  for (size_t i = 5; i-- > 0;) {
    product[i] = static_cast<char>('0' + carry % 10);
    carry /= 10;
  }
  std::string whole = product.substr(0, product.size() - decimals);
  size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  uint64_t magnitude = whole.size() > 12 ? UINT64_MAX : std::stoull(whole);
  if (negative) return magnitude > 0x80000000ull ? INT32_MIN : static_cast<Fixed16>(-static_cast<int64_t>(magnitude));
  return magnitude > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<Fixed16>(magnitude);
}

}  // namespace

TEST(ParseFixed16, AgreesWithDecimalArithmetic) {
  // Up to 18 significant digits (all kept), the point anywhere, either sign.
  std::mt19937 random(24);
  for (int n = 0; n < 200000; ++n) {
    size_t count = 1 + random() % 18;
    size_t zeros = random() % 8;  // leading zeros, after the point where it falls there
    std::string digits(zeros, '0');
    for (size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
    size_t decimals = random() % (digits.size() + 1);
    bool negative = random() % 2 == 1;
    std::string text = negative ? "-" : "";
    text += digits.substr(0, digits.size() - decimals) + "." + digits.substr(digits.size() - decimals);
    ASSERT_EQ(ParseFixed16(text.c_str()), DecimalReference(digits, decimals, negative)) << text;
  }
}

TEST(IniDocument, UnderscoreNumbers) {
  IniDocument doc;
  doc.Parse("n = _-2.75, _12, _, _1.5.5\n");
  auto number = [&](int index) { return doc.FindValue(nullptr, 0, "n", index)->number; };
  EXPECT_DOUBLE_EQ(number(0), -2.75);
  EXPECT_DOUBLE_EQ(number(1), 12.0);
  EXPECT_DOUBLE_EQ(number(2), 0.0);
  EXPECT_DOUBLE_EQ(number(3), 15.5);  // digits 155, the last point before the 5
}

TEST(IniDocument, WideStringsAndPositionalGetters) {
  IniDocument doc;
  doc.Parse("k = \"caf\xE9\", 5, \"x\"\n");
  IniKey* key = doc.FindKey(nullptr, 0, "k");
  ASSERT_NE(key, nullptr);
  const char16_t* wide = doc.GetWideString(nullptr, "k", nullptr, 0, 0);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), std::u16string(u"caf\u00E9"));
  // A second call builds a fresh copy and keeps it in the value.
  const char16_t* again = IniKey::GetWideStringAt(key, nullptr, 0);
  EXPECT_EQ(std::u16string(again), std::u16string(u"caf\u00E9"));
  EXPECT_EQ(key->values[0].wide, again);
  EXPECT_EQ(IniKey::GetIntAt(key, -1, 1), 5);
  EXPECT_EQ(IniKey::GetIntAt(key, -1, 3), -1);
  EXPECT_EQ(IniKey::GetIntAt(nullptr, -1, 0), -1);
  EXPECT_STREQ(IniKey::GetStringAt(key, "d", 2), "x");
  EXPECT_STREQ(IniKey::GetStringAt(key, "d", 1), "d");
  EXPECT_EQ(IniKey::GetWideStringAt(key, u"d", 1), std::u16string(u"d"));
}

TEST(IniDocument, SetValueKeepsTheFirstValueOfAnIndex) {
  IniDocument doc;
  IniValue v{};
  v.index = 2;
  v.type = IniTypeString;
  v.string = MemStrDup("first");
  doc.SetValue("S", 4, "k", v);
  v.string = MemStrDup("second");  // dropped and freed
  doc.SetValue("s", 4, "K", v);
  EXPECT_STREQ(doc.GetString(nullptr, "k", "S", 4, 2), "first");
  EXPECT_EQ(doc.FindSection("S")->rows[0]->row, 4);
}

TEST(IniDocument, WorkingLimitsCutLongInput) {
  std::string longName(300, 'n');
  std::string longString(20000, 's');
  std::string longLine = "l = 1" + std::string(20000, ' ') + ", 2";
  std::string text = "[" + longName + "]\nk = \"" + longString + "\"\n" + longLine + "\nb = {\n\"" + longString +
                     "\"\n\"" + longString + "\"\n}\n";
  IniDocument doc;
  doc.Parse(text.c_str());
  ASSERT_EQ(doc.sections.count, 1);
  EXPECT_EQ(std::strlen(doc.sections[0]->name), IniMaxSectionName);
  const char* section = doc.sections[0]->name;
  EXPECT_EQ(std::strlen(doc.GetString("", "k", section, 0, 0)), IniMaxString);
  EXPECT_EQ(std::strlen(doc.GetString("", "b", section, 0, 0)), IniMaxString);
  EXPECT_EQ(doc.GetInt(-1, "l", section, 0, 0), 1);
  EXPECT_EQ(doc.HasValue("l", section, 0, 1), 0);  // the line was cut before the comma

  // Values past index 255 are dropped rather than wrapped onto index 0.
  std::string many = "m = 1";
  for (int i = 1; i < 300; ++i) many += ", " + std::to_string(i + 1);
  IniDocument wide;
  wide.Parse(many.c_str());
  EXPECT_EQ(wide.GetInt(-1, "m", nullptr, 0, 0), 1);
  EXPECT_EQ(wide.GetInt(-1, "m", nullptr, 0, 255), 256);
  EXPECT_EQ(wide.FindKey(nullptr, 0, "m")->values.count, 256);
}

TEST(IniDocument, LineEndsAndBlankLines) {
  IniDocument doc;
  doc.Parse("\r\n\r\na = 1\r\r\n\nb = 2\rc = 3");
  EXPECT_EQ(Int(doc, "a"), 1);
  EXPECT_EQ(Int(doc, "b"), 2);
  EXPECT_EQ(Int(doc, "c"), 3);
}

class IniDocumentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gFileSystem;
    fs_ = new FileSystem(FileSystem::NoSources{});
    source_ = new MemoryFileSource();
    fs_->AddSource(source_);
    gFileSystem = fs_;
  }
  void TearDown() override {
    gFileSystem = saved_;
    delete fs_;
  }
  FileSystem* saved_ = nullptr;
  FileSystem* fs_ = nullptr;
  MemoryFileSource* source_ = nullptr;
};

TEST_F(IniDocumentFiles, LoadAddsToWhatIsThereAndClearEmpties) {
  source_->Put("levels.ini", IniWriter().Section("L").Line("row", {"1"}).Line("row", {"2"}).Text());
  IniDocument doc;
  EXPECT_EQ(doc.Load(u"missing.ini"), 0);
  EXPECT_EQ(doc.fileName, nullptr);
  EXPECT_EQ(doc.Load(u"levels.ini"), 1);
  EXPECT_EQ(doc.Load(u"levels.ini"), 1);
  EXPECT_EQ(std::u16string(doc.fileName), u"levels.ini");
  EXPECT_EQ(doc.FindSection("l")->rows.count, 4);
  EXPECT_EQ(doc.GetInt(0, "row", "L", 2, 0), 1);
  EXPECT_EQ(doc.GetInt(0, "row", "L", 3, 0), 2);
  doc.SetKeywordTable(gSpriteFlagTable);
  doc.AddConstant("X", 1);
  doc.Clear();
  EXPECT_EQ(doc.sections.count, 0);
  EXPECT_EQ(doc.namePool.count, 0);
  EXPECT_EQ(doc.keywords, nullptr);
  EXPECT_EQ(doc.LookupConstant("X"), 0);
  EXPECT_EQ(doc.fileName, nullptr);
  doc.Parse("a = 1");
  EXPECT_EQ(doc.GetInt(0, "a", nullptr, 0, 0), 1);
}
