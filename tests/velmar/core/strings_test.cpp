#include "velmar/core/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "velmar/core/mem_alloc.h"

namespace {

TEST(Strings, WideningZeroExtendsAndNarrowingKeepsTheLowByte) {
  char16_t* wide = NarrowToWideDup("caf\xE9!");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), (std::u16string{u'c', u'a', u'f', 0x00E9, u'!'}));
  MemFree(wide);
  EXPECT_EQ(NarrowToWideDup(nullptr), nullptr);

  const char16_t source[] = {0x0150, u'A', 0x20FF, 0};
  char narrow[8];
  std::memset(narrow, 0x7F, sizeof narrow);
  WideToNarrow(source, narrow);
  EXPECT_EQ(std::string(narrow), "\x50" "A" "\xFF");

  char16_t out[8];
  NarrowToWide(out, "ab");
  EXPECT_EQ(std::u16string(out), u"ab");
}

TEST(Strings, BoundedFormsCutAndTerminate) {
  char16_t wide[4];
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

}  // namespace
