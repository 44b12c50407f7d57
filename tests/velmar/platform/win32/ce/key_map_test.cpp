// The key-map file "VLkeymap.txt": choosing the section by the OEM name, reading at most 64 rows, and
// translating with them (chords within 10 ms) in place of the built-in tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/headless/headless.h"
#include "tests/support/memory_file_source.h"
#include "velmar/files/file_system.h"
#include "velmar/platform/win32/ce/input_translation.h"
#include "velmar/platform/win32/ce/key_map.h"

namespace {

constexpr uint32_t kKeyDown = 0x0100, kKeyUp = 0x0101, kSysKeyDown = 0x0104;

class KeyMap : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    HeadlessSetTime(5000);
    saved_ = gFileSystem;
    gFileSystem = new FileSystem(FileSystem::NoSources{});
    gKeyMap.Clear();
    ResetKeyTranslationState();
  }
  void TearDown() override {
    delete gFileSystem;
    gFileSystem = saved_;
    gKeyMap.Clear();
    ResetKeyTranslationState();
    IdentifyDevice("");
  }
  void File(const std::string& text) {
    MemoryFileSource* source = new MemoryFileSource;
    source->Put("VLkeymap.txt", text);
    gFileSystem->AddSource(source);
  }

  FileSystem* saved_ = nullptr;
};

}  // namespace

// The first section in file order whose name occurs in the upper-cased OEM name applies; its rows replace
// the built-in tables (here those of code 8).
TEST_F(KeyMap, FirstMatchingSectionReplacesTheTables) {
  File("[OTHER]\nkey = 0, 0, 0xCB, 0x41, 0\n"
       "[IPAQ]\nkey = 0, 0, 0xCB, 0xC3, 7\nkey = 0, 0, 0x5B, 0x5B, 0\nkey = 0, 0, 0xCC, 0, 0\n"
       "[HP IPAQ]\nkey = 0, 0, 0xCB, 0xC2, 0\n");
  IdentifyDevice("hp iPAQ hx4700");
  ASSERT_EQ(gDeviceQuirk, 8);
  LoadKeyMap();
  ASSERT_EQ(gKeyMap.count, 3);
  EXPECT_EQ(gKeyMap[0].virtualKey, 0xCB);
  EXPECT_EQ(gKeyMap[0].result, 0xC3);
  EXPECT_EQ(gKeyMap[0].spare, 7);
  EXPECT_EQ(TranslateKey(kKeyDown, 0xCB, 0), 0xC3);
  EXPECT_EQ(TranslateKey(kKeyDown, 0xCC, 0), 0);     // a row with result 0 drops the key
  EXPECT_EQ(TranslateKey(kKeyDown, 0xCA, 0), 0xCA);  // no row: the code itself; the table's 0xC4 is not used
  EXPECT_EQ(TranslateKey(kKeyDown, 0x5B, 0), 0x5B);  // nor the final filter
  EXPECT_EQ(TranslateKey(kKeyDown, 0x87, 0), 0);     // still dropped before the map
  EXPECT_EQ(TranslateKey(kKeyDown, 0xCB, 1u << 30), 0);
}

TEST_F(KeyMap, NoApplicableSectionLeavesTheTables) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"no file", ""},
      {"no match", "[ASUS]\nkey = 0, 0, 0xCB, 0x41, 0\n"},
      {"lower-case section", "[hp ipaq]\nkey = 0, 0, 0xCB, 0x41, 0\n"},
      {"unnamed section only", "key = 0, 0, 0xCB, 0x41, 0\n"},
      {"section without key lines", "[HP IPAQ]\nbutton = 0, 0, 0xCB, 0x41, 0\n"},
  };
  for (const Case& c : cases) {
    gFileSystem->sources.Clear();
    gKeyMap.Clear();
    ResetKeyTranslationState();
    if (c.name != std::string("no file")) File(c.text);
    IdentifyDevice("HP iPAQ hx4700");
    LoadKeyMap();
    EXPECT_EQ(gKeyMap.count, 0) << c.name;
    EXPECT_EQ(TranslateKey(kKeyDown, 0xCB, 0), 0xC1) << c.name;
  }
}

// Of 70 "key" lines only the first 64 are read; missing values read as 0.
TEST_F(KeyMap, AtMostSixtyFourRows) {
  std::string text = "[HTC]\n";
  for (int i = 0; i < 70; ++i) text += "key = 0, 0, " + std::to_string(0x100 + i) + ", " + std::to_string(i + 1) + "\n";
  File(text);
  IdentifyDevice("HTC Universal");
  LoadKeyMap();
  ASSERT_EQ(gKeyMap.count, KeyMapMaxRows);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(gKeyMap[i].virtualKey, 0x100 + i);
    EXPECT_EQ(gKeyMap[i].result, i + 1);
    EXPECT_EQ(gKeyMap[i].spare, 0);
  }
  EXPECT_EQ(TranslateKey(kKeyDown, 0x100 + 63, 0), 64);
  EXPECT_EQ(TranslateKey(kKeyDown, 0x100 + 64, 0), 0x100 + 64);
  // Loading again starts from an empty map.
  LoadKeyMap();
  EXPECT_EQ(gKeyMap.count, KeyMapMaxRows);
}

// The row (1, 193, 194, 0, 0) drops 0xC2 within 10 ms after the key-down of 0xC1, and only then.
TEST_F(KeyMap, ChordWithinTenMilliseconds) {
  File("[ASUS]\nkey = 1, 193, 194, 0, 0\nkey = 0, 0, 0xC3, 0xC1, 0\n");
  IdentifyDevice("ASUS A730");
  LoadKeyMap();
  ASSERT_EQ(gKeyMap.count, 2);
  struct Step {
    uint32_t time, message;
    int32_t vk, want;
  };
  const Step steps[] = {
      {5000, kKeyDown, 0xC1, 0xC1}, {5009, kKeyDown, 0xC2, 0},     // 9 ms: dropped
      {6000, kKeyDown, 0xC1, 0xC1}, {6010, kKeyDown, 0xC2, 0xC2},  // 10 ms: through
      {7000, kKeyUp, 0xC1, 0xC1},   {7001, kKeyDown, 0xC2, 0xC2},  // after a key-up: through
      {8000, kKeyDown, 0xC5, 0xC5}, {8001, kKeyDown, 0xC2, 0xC2},  // another previous key: through
      // The previous key is the raw code, not its result: 0xC3 becomes 0xC1 but does not start the chord.
      {9000, kKeyDown, 0xC3, 0xC1}, {9001, kKeyDown, 0xC2, 0xC2},
      // A dropped key is not remembered as the previous key: the chord still holds for the next message.
      {10000, kKeyDown, 0xC1, 0xC1}, {10005, kKeyDown, 0xC2, 0}, {10008, kKeyDown, 0xC2, 0},
      // A system key-down keeps the kind of the message before it but counts as the previous key and time.
      {11000, kKeyUp, 0xC1, 0xC1}, {11002, kSysKeyDown, 0xC1, 0xC1}, {11004, kKeyDown, 0xC2, 0xC2},
      {12000, kKeyDown, 0xC1, 0xC1}, {12008, kSysKeyDown, 0xC1, 0xC1}, {12017, kKeyDown, 0xC2, 0},
  };
  for (const Step& s : steps) {
    HeadlessSetTime(s.time);
    EXPECT_EQ(TranslateKey(s.message, s.vk, 0), s.want) << "at " << s.time;
  }
}
