// The device's options on the command line: each read with its bounds, a bad value named on stderr's list
// with what the option takes and its default used, the other arguments left in order.
#include "device/core/device_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Hands made-up argument vectors and environment variables to ReadDeviceOptions and checks the
// options, the complaints and the arguments left over. Parse builds the argv, calls the reader and
// packs the three results into one Parsed. The fixture clears the variables around each test, so
// the surrounding environment cannot change a default. One test walks a table of good and bad
// values, one option at a time; the other settles which source wins when several name the same
// option.
struct Parsed {
  DeviceOptions options;
  std::vector<std::string> complaints;
  std::vector<std::string> rest;
};

Parsed Parse(std::vector<std::string> args) {
  // The program name becomes argv[0], which is why it comes first in the rest lists the tests
  // compare.
  args.insert(args.begin(), "quimbel");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or be reassigned after this
  // loop.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  Parsed p;
  p.options = ReadDeviceOptions(&argc, argv.data(), &p.complaints);
  for (int i = 0; i < argc; ++i) p.rest.push_back(argv[i]);
  // Taking an option out has to move the terminator down too: with one of four arguments taken,
  // argc is 3 and argv[3] must be null.
  EXPECT_EQ(argv[argc], nullptr);
  return p;
}

class DeviceOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
  }
  void TearDown() override { SetUp(); }
  static constexpr const char* kVariables[] = {"VELMAR_BACKEND", "VELMAR_GAME_DIR",    "VELMAR_SCREEN",
                                               "VELMAR_ZOOM",    "VELMAR_TURN",        "VELMAR_HEADLESS_MS"};
};

TEST_F(DeviceOptionsTest, EachValueIsTakenWithinItsBoundsOrNamedAndTheDefaultUsed) {
  // A row with complaint set expects the default in each column. The default zoom is 0, yet a
  // typed --zoom=0 is refused.
  struct Case {
    const char* argument;
    // What the options read as: zoom, turns, headless ms, screen width x height, backend.
    int32_t zoom, turns, ms, width, height;
    const char* backend;
    bool complaint;
  };
  // Limits are tried from both sides: zoom 64 passes and 65 fails, turn 3 passes and 4 fails, and
  // headless-ms takes 1073741824 but not one more. The twenty-digit zoom does not fit in 64 bits
  // and must end as a complaint, not as a wrapped number.
  const Case cases[] = {
      {"--zoom=3", 3, 0, 60000, 240, 320, "", false},
      {"--zoom=1", 1, 0, 60000, 240, 320, "", false},
      {"--zoom=64", 64, 0, 60000, 240, 320, "", false},
      {"--zoom=65", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=0", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=-2", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=2147483647", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=99999999999999999999", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=abc", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=2x", 0, 0, 60000, 240, 320, "", true},
      {"--zoom= 2", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=", 0, 0, 60000, 240, 320, "", true},
      {"--zoom=-", 0, 0, 60000, 240, 320, "", true},
      {"--turn=0", 0, 0, 60000, 240, 320, "", false},
      {"--turn=3", 0, 3, 60000, 240, 320, "", false},
      {"--turn=4", 0, 0, 60000, 240, 320, "", true},
      {"--turn=-1", 0, 0, 60000, 240, 320, "", true},
      {"--turn=one", 0, 0, 60000, 240, 320, "", true},
      {"--headless-ms=1", 0, 0, 1, 240, 320, "", false},
      {"--headless-ms=1073741824", 0, 0, 1073741824, 240, 320, "", false},
      {"--headless-ms=1073741825", 0, 0, 60000, 240, 320, "", true},
      {"--headless-ms=2147483647", 0, 0, 60000, 240, 320, "", true},
      {"--headless-ms=0", 0, 0, 60000, 240, 320, "", true},
      {"--headless-ms=-500", 0, 0, 60000, 240, 320, "", true},
      {"--headless-ms=soon", 0, 0, 60000, 240, 320, "", true},
      {"--headless-ms=1.5", 0, 0, 60000, 240, 320, "", true},
      {"--screen=480x640", 0, 0, 60000, 480, 640, "", false},
      {"--screen=240x240", 0, 0, 60000, 240, 240, "", false},
      {"--screen=240x320", 0, 0, 60000, 240, 320, "", false},
      {"--screen=320x240", 0, 0, 60000, 240, 320, "", true},
      {"--screen=big", 0, 0, 60000, 240, 320, "", true},
      {"--backend=sdl", 0, 0, 60000, 240, 320, "sdl", false},
      {"--backend=headless", 0, 0, 60000, 240, 320, "headless", false},
      {"--backend=x11", 0, 0, 60000, 240, 320, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // The neighbours show that an option is taken out of the middle without disturbing the order,
    // even when its value is bad.
    Parsed p = Parse({"before", c.argument, "after"});
    EXPECT_EQ(p.options.zoom, c.zoom);
    EXPECT_EQ(p.options.turns, c.turns);
    EXPECT_EQ(p.options.headlessMs, c.ms);
    EXPECT_EQ(p.options.screenWidth, c.width);
    EXPECT_EQ(p.options.screenHeight, c.height);
    EXPECT_EQ(p.options.backend, c.backend);
    EXPECT_EQ(p.rest, (std::vector<std::string>{"quimbel", "before", "after"}));
    if (c.complaint) {
      ASSERT_EQ(p.complaints.size(), 1u);
      // The line names the option as given and says what it takes.
      EXPECT_EQ(p.complaints[0].rfind(std::string(c.argument) + ": takes ", 0), 0u) << p.complaints[0];
    } else {
      // The streamed complaints[0] is evaluated only when the expectation fails, and then the list
      // has an entry.
      EXPECT_TRUE(p.complaints.empty()) << p.complaints[0];
    }
  }
}

TEST_F(DeviceOptionsTest, TheEnvironmentStandsInForAnAbsentOptionAndIsNamedWhenBad) {
  setenv("VELMAR_ZOOM", "4", 1);
  setenv("VELMAR_HEADLESS_MS", "never", 1);
  setenv("VELMAR_GAME_DIR", "/somewhere", 1);
  Parsed p = Parse({"--game-dir=/here"});
  EXPECT_EQ(p.options.zoom, 4);
  EXPECT_EQ(p.options.headlessMs, 60000);
  EXPECT_EQ(p.options.gameDir, "/here");  // the option before the variable
  ASSERT_EQ(p.complaints.size(), 1u);
  EXPECT_EQ(p.complaints[0].rfind("VELMAR_HEADLESS_MS=never: takes ", 0), 0u) << p.complaints[0];

  // Drops the variables set above; VELMAR_HEADLESS_MS would otherwise add a complaint to the
  // second parse.
  SetUp();
  // The last of repeated options counts; an option without "=" is not one of ours and stays.
  Parsed q = Parse({"--zoom=2", "--zoom", "--zoom=5"});
  EXPECT_EQ(q.options.zoom, 5);
  EXPECT_EQ(q.rest, (std::vector<std::string>{"quimbel", "--zoom"}));
  EXPECT_TRUE(q.complaints.empty());
}

}  // namespace
