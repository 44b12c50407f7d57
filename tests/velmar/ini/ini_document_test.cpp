#include "velmar/ini/ini_document.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(IniDocument, ValueKindsOfOneLine) {
  IniDocument doc;
  doc.Parse("k = 0x1F, #00FF00, -12, 'A', _1.5, \"a\\nb\", FOO, ;\n");
  EXPECT_EQ(doc.GetInt(-1, "k", nullptr, 0, 0), 0x1F);
  EXPECT_EQ(doc.GetInt(-1, "k", nullptr, 0, 1), 0xFF00);
  EXPECT_EQ(doc.GetInt(-1, "k", nullptr, 0, 2), -12);
  EXPECT_EQ(doc.GetInt(-1, "k", nullptr, 0, 3), 'A');
  IniValue* n = doc.FindValue(nullptr, 0, "k", 4);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->type, IniTypeNumber);
  EXPECT_DOUBLE_EQ(n->number, 1.5);
  EXPECT_STREQ(doc.GetString(nullptr, "k", nullptr, 0, 5), "a\nb");
  EXPECT_EQ(doc.GetInt(-1, "k", nullptr, 0, 6), 0);
  EXPECT_EQ(doc.HasValue("k", nullptr, 0, 7), 0);
}
