// Forcing the default orientation for a run and restoring the user's one afterwards.
#include "velmar/platform/win32/ce/display_rotation.h"

#include <gtest/gtest.h>

#include "device/device_facts.h"
#include "device/headless/headless.h"

namespace {

HeadlessProfile Rotated(DWORD rotation, bool withFunction = true) {
  HeadlessProfile profile;
  profile.rotation = rotation;
  profile.rotationFunction = withFunction;
  return profile;
}

TEST(DisplayRotation, ForcedToDefaultAndRestoredToTheSavedOrientation) {
  for (DWORD start : {DMDO_90, DMDO_180, DMDO_270, DMDO_0}) {
    HeadlessReset(Rotated(start));
    ForcePortraitRotation(1);
    EXPECT_EQ(HeadlessDisplayRotation(), DMDO_0);
    // A restart forces again without saving: the user's orientation stays the one to go back to.
    ForcePortraitRotation(0);
    EXPECT_EQ(HeadlessDisplayRotation(), DMDO_0);
    RestoreSystemRotation();
    EXPECT_EQ(HeadlessDisplayRotation(), start);
    // The test read and the two applications.
    int applied = 0;
    for (const HeadlessCall& call : HeadlessCalls()) {
      if (call.name == "ChangeDisplaySettingsEx" && call.a == 0) ++applied;
    }
    EXPECT_EQ(applied, 3);
  }
}

TEST(DisplayRotation, MissingFunctionLeavesTheRotationAlone) {
  HeadlessReset(Rotated(DMDO_90, false));
  ForcePortraitRotation(1);
  EXPECT_EQ(HeadlessDisplayRotation(), DMDO_90);
  RestoreSystemRotation();
  EXPECT_EQ(HeadlessDisplayRotation(), DMDO_90);
  EXPECT_EQ(HeadlessCountCalls("ChangeDisplaySettingsEx"), 0);
}

}  // namespace
