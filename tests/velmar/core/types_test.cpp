#include "velmar/core/types.h"

#include <gtest/gtest.h>

// The draw-mode mask keeps the mode bits and drops the cache-only and flip bits.
TEST(CoreTypes, DrawModeMaskDropsFlipBits) {
  EXPECT_EQ(0x30u & DrawModeMask, 0x30u & 0x00FFF0F7u);
  EXPECT_EQ(sizeof(Rect), 16u);
  EXPECT_EQ(GameKeyBackspace, 15);
}
