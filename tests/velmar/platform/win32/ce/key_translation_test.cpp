// Device identification, the built-in key tables per quirk code, the final filter, the auto-repeat drop,
// arrow-key rotation and game keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/headless/headless.h"
#include "velmar/core/types.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/input_translation.h"
#include "velmar/platform/win32/ce/key_map.h"

namespace {

constexpr uint32_t kKeyDown = 0x0100, kKeyUp = 0x0101, kSysKeyDown = 0x0104;
constexpr uint32_t kRepeatBit = 1u << 30;

class KeyTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    gKeyMap.Clear();
    ResetKeyTranslationState();
    IdentifyDevice("");
    gDisplayOrientation = OrientationCounterClockwise;
  }
  void TearDown() override {
    gKeyMap.Clear();
    ResetKeyTranslationState();
  }
};

}  // namespace

TEST_F(KeyTranslation, IdentifyDeviceByOemName) {
  struct Case {
    const char* oem;
    int32_t code;
  };
  const Case cases[] = {
      {"", 0},
      {"Generic Pocket PC", 0},
      {"ASUS MyPal A730", 1},
      {"Dell Axim X5", 2},
      {"Dell Axim X50v", 2},
      {"Dell Axim X30", 3},
      {"Pocket LOOX 600", 4},
      {"HP iPAQ rz1710", 5},
      {"HP iPAQ hx2190", 6},
      {"HP iPAQ hx2410", 6},
      {"HP iPAQ hx2790", 6},
      {"HP iPAQ rx3715", 7},
      {"hp iPAQ hx4700", 8},
      {"HP iPAQ hw6515", 9},
      {"PH20B1", 10},
      {"PH10B", 11},
      {"Quanta X", 12},
      {"Acer_d100", 19},
      {"ACER_D100_SERIES", 19},
      {"SAMSUNG S3C2410", 20},
      {"MDPNA350", 21},
      {"GPS550", 21},
      {"FUJITSU SIEMENS COMPUTERS Pocket LOOX 720", 13},  // cancels the earlier "POCKET LOOX" match
      {"MiTAC, Mio DigiWalker", 14},
      {"PM10A", 15},
      {"HOLUX GPSmile 60", 16},
      {"Acer n35 Handheld", 17},
      {"HTC Wizard", 18},
      {"HTC ASUS", 18},  // last match wins
  };
  for (const Case& c : cases) {
    IdentifyDevice(c.oem);
    EXPECT_EQ(gDeviceQuirk, c.code) << c.oem;
  }
  IdentifyDevice("hp iPAQ hx4700");
  EXPECT_STREQ(gUpperOemName, "HP IPAQ HX4700");
  IdentifyDevice(nullptr);
  EXPECT_EQ(gDeviceQuirk, 0);
  EXPECT_STREQ(gUpperOemName, "");
}

// Every entry of the built-in tables, and a code each table leaves alone.
TEST_F(KeyTranslation, BuiltInTablesPerQuirkCode) {
  struct Case {
    int32_t quirk, in, out;
  };
  const Case cases[] = {
      {0, 0xC1, 0xC1}, {0, 0x41, 0x41}, {13, 0xCA, 0xCA}, {18, 0xC2, 0xC2}, {20, 0x72, 0x72}, {21, 0xC8, 0xC8},
      {2, 0xCA, 0xC5}, {2, 0xC9, 0xC9},
      {3, 0xC2, 0xC1}, {3, 0xC3, 0xC2}, {3, 0xC4, 0xC3}, {3, 0xC5, 0xC4}, {3, 0xC1, 0xC1}, {3, 0xC6, 0xC6},
      {4, 0xC8, 0xC2}, {4, 0xCA, 0xC4}, {4, 0xCB, 0xC5}, {4, 0xC9, 0xC9},
      {5, 0x0D, 0}, {5, 0x86, 0x0D}, {5, 0xC5, 0}, {5, 0xC6, 0}, {5, 0xC7, 0}, {5, 0xC8, 0xC1}, {5, 0xC9, 0},
      {5, 0xCA, 0}, {5, 0xCB, 0}, {5, 0xCC, 0}, {5, 0xC1, 0xC1},
      {6, 0xC1, 0}, {6, 0xC2, 0}, {6, 0xC3, 0}, {6, 0xC4, 0}, {6, 0xC6, 0}, {6, 0xC7, 0}, {6, 0xC8, 0},
      {6, 0xC9, 0}, {6, 0xCB, 0xC1}, {6, 0xCC, 0xC2}, {6, 0xCD, 0xC3}, {6, 0xCE, 0xC4}, {6, 0xC5, 0xC5},
      {6, 0xCA, 0xCA},
      {7, 0xC6, 0xC1}, {7, 0xC7, 0xC2}, {7, 0xC8, 0xC3}, {7, 0xC9, 0xC4}, {7, 0xCA, 0xC5}, {7, 0xC5, 0xC5},
      {7, 0xCB, 0xCB},
      {8, 0xCA, 0xC4}, {8, 0xCB, 0xC1}, {8, 0xCC, 0xC2}, {8, 0xCD, 0xC3}, {8, 0xC1, 0xC1},
      {9, 0x10, 0}, {9, 0x72, 0xC1}, {9, 0x73, 0xC4}, {9, 0x75, 0x26}, {9, 0x76, 0x28}, {9, 0xC1, 0},
      {9, 0xC5, 0}, {9, 0xC9, 0}, {9, 0xCA, 0xC2}, {9, 0xCB, 0xC3}, {9, 0xF1, 0}, {9, 0xF2, 0}, {9, 0xCC, 0xCC},
      {10, 0x10, 0}, {10, 0x75, 0x26}, {10, 0x76, 0x28}, {10, 0xC3, 0xC1}, {10, 0xC4, 0xC2}, {10, 0xC5, 0xC3},
      {10, 0xC6, 0xC4}, {10, 0xC8, 0xC5}, {10, 0xC7, 0xC7}, {10, 0xC1, 0xC1},
      {11, 0x10, 0}, {11, 0x72, 0xC1}, {11, 0x73, 0xC4}, {11, 0x75, 0x26}, {11, 0x76, 0x28}, {11, 0xC1, 0xC3},
      {11, 0xC2, 0xC2}, {11, 0xC4, 0xC5}, {11, 0xC3, 0xC3},
      {12, 0x70, 0xC1}, {12, 0x71, 0xC4}, {12, 0x72, 0xC2}, {12, 0x73, 0xC3}, {12, 0xC1, 0xC5}, {12, 0xC2, 0xC5},
      {12, 0xC3, 0xC3},
      {19, 0xC1, 0xC2}, {19, 0xC2, 0xC1}, {19, 0xC3, 0x75}, {19, 0xC4, 0x76}, {19, 0xC5, 0xC4},
      {19, 0xC6, 0xC3}, {19, 0xC7, 0xC7},
      {1, 0xC6, 0}, {1, 0xC7, 0}, {1, 0xC8, 0}, {1, 0xD3, 0}, {1, 0xC9, 0xC5}, {1, 0xCB, 0xC5}, {1, 0xCA, 0xCA},
      {1, 0xCC, 0xCC}, {1, 0xD0, 0xD0},
  };
  for (const Case& c : cases) {
    ResetKeyTranslationState();
    gDeviceQuirk = c.quirk;
    EXPECT_EQ(TranslateKey(kKeyDown, c.in, 0), c.out) << "code " << c.quirk << " key 0x" << std::hex << c.in;
  }
}

// Codes that a table leaves unchanged are dropped when they are 0x5B, 0x84, 0x86 or 0x87; 0x87 and
// auto-repeated key-downs are dropped before any table.
TEST_F(KeyTranslation, FinalFilterAndAutoRepeat) {
  for (int32_t quirk : {0, 8, 13}) {
    gDeviceQuirk = quirk;
    for (int32_t vk : {0x5B, 0x84, 0x86, 0x87}) EXPECT_EQ(TranslateKey(kKeyDown, vk, 0), 0) << vk;
    EXPECT_EQ(TranslateKey(kKeyDown, 0x85, 0), 0x85);
  }
  gDeviceQuirk = 5;
  EXPECT_EQ(TranslateKey(kKeyDown, 0x86, 0), 0x0D);  // a table's own result is not filtered
  gDeviceQuirk = 8;
  EXPECT_EQ(TranslateKey(kKeyDown, 0xCB, kRepeatBit), 0);        // held down: no further key-down
  EXPECT_EQ(TranslateKey(kKeyUp, 0xCB, kRepeatBit | 1u << 31), 0xC1);  // its key-up still arrives
  EXPECT_EQ(TranslateKey(kSysKeyDown, 0xCB, kRepeatBit), 0xC1);
  EXPECT_EQ(TranslateKey(kKeyDown, 0xCB, 1), 0xC1);
  EXPECT_EQ(VirtualKeyToGameKey(TranslateKey(kKeyDown, 0xCB, 0)), GameKeyApp1);
}

// Code 1 remembers the codes its device sends after a translated key and drops the next of either once.
TEST_F(KeyTranslation, AsusRemembersFollowingCodes) {
  gDeviceQuirk = 1;
  EXPECT_EQ(TranslateKey(kKeyDown, 0xD5, 0), 0xC1);
  EXPECT_EQ(TranslateKey(kKeyDown, 0xC5, 0), 0);  // remembered second code
  EXPECT_EQ(TranslateKey(kKeyDown, 0xC1, 0), 0xC1);  // both were cleared by the drop
  EXPECT_EQ(TranslateKey(kKeyUp, 0xC5, 0), 0xC5);

  EXPECT_EQ(TranslateKey(kKeyDown, 0xD5, 0), 0xC1);
  EXPECT_EQ(TranslateKey(kKeyUp, 0xC1, 0), 0);
  EXPECT_EQ(TranslateKey(kKeyUp, 0xC5, 0), 0xC5);

  struct Step {
    int32_t in, out, follower;
  };
  for (const Step& s : {Step{0xD1, 0xC3, 0xC3}, Step{0xD2, 0xC4, 0xC4}, Step{0xD4, 0xC2, 0xC2}}) {
    ResetKeyTranslationState();
    EXPECT_EQ(TranslateKey(kKeyDown, s.in, 0), s.out);
    EXPECT_EQ(TranslateKey(kKeyDown, s.follower, 0), 0);
    EXPECT_EQ(TranslateKey(kKeyDown, s.follower, 0), s.follower);
  }
}

// Code 11 drops a second 0x73 that follows a translated 0x73 key-down by less than 10 ms.
TEST_F(KeyTranslation, PhTenDropsQuickSecondF4) {
  gDeviceQuirk = 11;
  HeadlessSetTime(1000);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x73, 0), 0xC4);
  HeadlessSetTime(1009);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x73, 0), 0);
  // The drop did not change the remembered code; the message time moved on.
  HeadlessSetTime(1018);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x73, 0), 0);
  HeadlessSetTime(1028);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x73, 0), 0xC4);
  // After a key-up the next 0x73 passes at once, also when the key-up was the 0x73 that the window dropped.
  HeadlessSetTime(1030);
  EXPECT_EQ(TranslateKey(kKeyUp, 0x73, 0), 0);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x73, 0), 0xC4);
  HeadlessSetTime(1035);
  EXPECT_EQ(TranslateKey(kKeyUp, 0x72, 0), 0xC1);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x73, 0), 0xC4);
  // A different last code lets 0x73 through within the window too.
  HeadlessSetTime(1040);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x72, 0), 0xC1);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x73, 0), 0xC4);
}

TEST_F(KeyTranslation, RotateArrowKeys) {
  struct Case {
    int32_t orientation;
    int32_t left, up, right, down;
  };
  const Case cases[] = {
      {OrientationClockwise, 0x26, 0x27, 0x28, 0x25},
      {OrientationHalfTurn, 0x27, 0x28, 0x25, 0x26},
      {OrientationCounterClockwise, 0x28, 0x25, 0x26, 0x27},
      {OrientationNone, 0x25, 0x26, 0x27, 0x28},
      {0, 0x25, 0x26, 0x27, 0x28},
      {9, 0x25, 0x26, 0x27, 0x28},
  };
  for (const Case& c : cases) {
    gDisplayOrientation = c.orientation;
    EXPECT_EQ(RotateArrowKey(0x25), c.left) << c.orientation;
    EXPECT_EQ(RotateArrowKey(0x26), c.up) << c.orientation;
    EXPECT_EQ(RotateArrowKey(0x27), c.right) << c.orientation;
    EXPECT_EQ(RotateArrowKey(0x28), c.down) << c.orientation;
    EXPECT_EQ(RotateArrowKey(0x24), 0x24);
    EXPECT_EQ(RotateArrowKey(0x29), 0x29);
    EXPECT_EQ(RotateArrowKey(0xC1), 0xC1);
  }
  gDisplayOrientation = OrientationCounterClockwise;
  EXPECT_EQ(VirtualKeyToGameKey(RotateArrowKey(0x25)), GameKeyDown);
}

TEST_F(KeyTranslation, GameKeys) {
  struct Case {
    int32_t vk, key;
  };
  const Case cases[] = {
      {0x25, 0}, {0x27, 1}, {0x26, 2}, {0x28, 3}, {0x20, 4}, {0x08, 15}, {0x1B, 5}, {0x0D, 6},
      {0xC1, 8}, {0xC2, 9}, {0xC3, 10}, {0xC4, 11}, {0xC5, 7},
      // No game key of their own: codes below 16 must not pass for one (Tab is not App2, 0x0B not App4).
      {0x09, GameKeyNone}, {0x0B, GameKeyNone}, {0x00, GameKeyNone}, {0x01, GameKeyNone}, {0x0F, GameKeyNone},
      {0x07, GameKeyNone},
      // Larger codes keep their value, outside every held-keys bit.
      {0x10, 0x10}, {0x41, 0x41}, {0x75, 0x75}, {0xC6, 0xC6}, {-1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyToGameKey(c.vk), c.key) << std::hex << c.vk;
}
