/*
 * Checks the string helpers on short literals: converting between 8-bit and 16-bit text, copying
 * into limited buffers, and comparing without regard to case. The bounded calls reuse one buffer,
 * so each result is read before the next call overwrites it. The last test walks the codes 1 to
 * 255 through both the narrow and the wide comparison.
 */
#include "velmar/core/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "velmar/core/mem_alloc.h"

namespace {

TEST(Strings, WideningZeroExtendsAndNarrowingKeepsTheLowByte) {
  // Where char is signed, \xE9 is negative, and plain sign extension would give 0xFFE9 instead of
  // 0x00E9.
  char16_t* wide = NarrowToWideDup("caf\xE9!");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), (std::u16string{u'c', u'a', u'f', 0x00E9, u'!'}));
  MemFree(wide);
  EXPECT_EQ(NarrowToWideDup(nullptr), nullptr);

  const char16_t source[] = {0x0150, u'A', 0x20FF, 0};
  char narrow[8];
  // The nonzero fill means the terminator found below must come from the conversion.
  std::memset(narrow, 0x7F, sizeof narrow);
  WideToNarrow(source, narrow);
  // The literal is split because \x50A would be read as one hex escape.
  EXPECT_EQ(std::string(narrow), "\x50" "A" "\xFF");

  char16_t out[8];
  NarrowToWide(out, "ab");
  EXPECT_EQ(std::u16string(out), u"ab");
}

TEST(Strings, BoundedFormsCutAndTerminate) {
  char16_t wide[4];
  // The capacity counts the terminator, while the result is the full source length: 6 here, though
  // only 3 characters fit. A result at or above the capacity therefore means the text was cut.
  EXPECT_EQ(NarrowToWideBounded(wide, 4, "abcdef"), 6u);
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_EQ(NarrowToWideBounded(wide, 4, "ab"), 2u);
  EXPECT_EQ(std::u16string(wide), u"ab");
  char narrow[3];
  EXPECT_EQ(WideToNarrowBounded(u"xyz", narrow, 3), 3u);
  EXPECT_EQ(std::string(narrow), "xy");
  char16_t copy[3] = {u'q', u'q', u'q'};
  EXPECT_EQ(WideCopyBounded(copy, 0, u"abc"), 3u);  // nothing written
  EXPECT_EQ(copy[0], u'q');
  EXPECT_EQ(WideCopyBounded(copy, 3, u"abc"), 3u);
  EXPECT_EQ(std::u16string(copy), u"ab");
}

TEST(Strings, CompareWithoutCase) {
  EXPECT_EQ(NarrowCompareNoCase("MenuScreen", "MENUSCREEN"), 0);
  EXPECT_LT(NarrowCompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(NarrowCompareNoCase("abcd", "ABC"), 0);
  EXPECT_NE(NarrowCompareNoCase("a\xE9", "A\xC9"), 0);  // only ASCII letters fold
  EXPECT_EQ(WideCompareNoCase(u"Gfx/Bullet.SPR", u"gfx/bullet.spr"), 0);
  EXPECT_LT(WideCompareNoCase(u"a", u"b"), 0);
  EXPECT_EQ(WideLength(u"hello"), 5u);
}

// Every ASCII letter folds, the first and the last too; the characters next to them ('@', '[', '`', '{')
// and every other code compare as they are.
TEST(Strings, CompareWithoutCaseFoldsExactlyTheAsciiLetters) {
  for (int c = 1; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Flipping bit 0x20 switches case: 'A' (0x41) becomes 'a' (0x61).
    const int other = letter ? (c ^ 0x20) : c;
    const char a[2] = {static_cast<char>(c), 0}, b[2] = {static_cast<char>(other), 0};
    const char16_t wa[2] = {static_cast<char16_t>(c), 0}, wb[2] = {static_cast<char16_t>(other), 0};
    EXPECT_EQ(NarrowCompareNoCase(a, b), 0) << c;
    EXPECT_EQ(WideCompareNoCase(wa, wb), 0) << c;
    // A letter sorts by its lower-case form: after '[' to '`' (0x5B..0x60), before '{'.
    const char16_t bracket[2] = {u'[', 0}, brace[2] = {u'{', 0};
    if (letter) {
      EXPECT_GT(WideCompareNoCase(wa, bracket), 0) << c;
      EXPECT_LT(WideCompareNoCase(wa, brace), 0) << c;
    }
  }
  // These pairs also differ only in bit 0x20, so folding without a letter range check would make
  // them equal.
  EXPECT_NE(WideCompareNoCase(u"@", u"`"), 0);
  EXPECT_NE(NarrowCompareNoCase("[", "{"), 0);
}

}  // namespace
