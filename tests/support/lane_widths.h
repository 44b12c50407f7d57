// Runs a check once for each width of the pixel loops this processor has: the wide kernels where it has
// them, then the portable vector code, which every processor runs. The choice made at start is restored.
#pragma once

#include <gtest/gtest.h>

#include "velmar/core/wide_lanes.h"

template <class F>
void ForEachLaneWidth(F&& check) {
  const bool atStart = gWideLanes;
  for (bool wide : {true, false}) {
    if (wide && !WideLanesSupported()) continue;
    ASSERT_EQ(UseWideLanes(wide), wide);
    SCOPED_TRACE(wide ? "wide kernels" : "portable kernels");
    check();
    if (::testing::Test::HasFatalFailure()) break;
  }
  UseWideLanes(atStart);
}
