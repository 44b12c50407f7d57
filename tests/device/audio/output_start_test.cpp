// The mixer kit's start on the system's sound output, with the output recorded: a system without any output
// device is asked once per start of the kit, however often the engine tries, and says so on stderr once; a
// device that is there but busy is asked at every attempt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/sdl/audio_mixer_kit.h"
#include "device/sdl/audio_output.h"

namespace {

// The engine's start: so many attempts (with a pause between them that does not matter here).
constexpr int EngineAttempts = 20;

class RecordedOutput : public AudioOutput {
 public:
  bool systemStarts = true;
  uint32_t opens = 0;  // the device handle an open gives; 0: it fails
  int devices = 0;     // output devices the system lists
  std::vector<std::string> calls;

  bool StartSystem() override {
    calls.push_back("StartSystem");
    return systemStarts;
  }
  void StopSystem() override { calls.push_back("StopSystem"); }
  uint32_t OpenDevice(const SDL_AudioSpec& want, SDL_AudioSpec* have) override {
    calls.push_back("OpenDevice");
    *have = want;
    return opens;
  }
  void PauseDevice(uint32_t, bool paused) override { calls.push_back(paused ? "Pause" : "Resume"); }
  void CloseDevice(uint32_t) override { calls.push_back("CloseDevice"); }
  int OutputDeviceCount() override {
    calls.push_back("OutputDeviceCount");
    return devices;
  }
  std::string LastError() override { return "no card"; }
};

// Runs the engine's attempts; returns how many succeeded and what stderr got.
int StartLikeTheEngine(MixerAudioKit& kit, std::string* said) {
  ::testing::internal::CaptureStderr();
  int opened = 0;
  for (int attempt = 0; attempt < EngineAttempts; ++attempt) opened += kit.Init(22050, 48, 0) ? 1 : 0;
  *said = ::testing::internal::GetCapturedStderr();
  return opened;
}

TEST(AudioOutputStart, WithoutADeviceTheSystemIsAskedOncePerStartAndTheLineSaidOnce) {
  struct Case {
    const char* what;
    bool systemStarts;
    std::vector<std::string> oneStart;  // the calls of a start's 20 attempts
  };
  const Case cases[] = {
      {"a sound system without devices", true, {"StartSystem", "OpenDevice", "OutputDeviceCount", "StopSystem"}},
      {"no sound system at all", false, {"StartSystem"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedOutput output;
    output.systemStarts = c.systemStarts;
    MixerAudioKit kit(MixerAudioKit::Output::Device, &output);
    std::string said;
    EXPECT_EQ(StartLikeTheEngine(kit, &said), 0);
    EXPECT_EQ(output.calls, c.oneStart);
    EXPECT_EQ(said, "There is no sound device (no card), so the game plays without sound.\n");
    EXPECT_FALSE(kit.IsOpen());
    EXPECT_EQ(kit.GetEffectsUnit(), nullptr);  // every call refused, as when the output never opened

    // The sound stopped and started again (a new quality): asked once more, and nothing said again.
    kit.Close();
    output.calls.clear();
    EXPECT_EQ(StartLikeTheEngine(kit, &said), 0);
    EXPECT_EQ(output.calls, c.oneStart);
    EXPECT_EQ(said, "");
  }
}

TEST(AudioOutputStart, ABusyDeviceIsAskedAtEveryAttemptAndOpensWhenItIsFree) {
  RecordedOutput output;
  output.devices = 1;
  MixerAudioKit kit(MixerAudioKit::Output::Device, &output);
  std::string said;
  EXPECT_EQ(StartLikeTheEngine(kit, &said), 0);
  std::vector<std::string> want;
  for (int i = 0; i < EngineAttempts; ++i) {
    want.insert(want.end(), {"StartSystem", "OpenDevice", "OutputDeviceCount", "StopSystem"});
  }
  EXPECT_EQ(output.calls, want);
  EXPECT_EQ(said, "The sound device cannot be opened now (no card); the game tries again a few times.\n");

  // Free again: the next attempt opens it, and the output runs.
  output.calls.clear();
  output.opens = 7;
  ASSERT_TRUE(kit.Init(22050, 48, 0));
  EXPECT_EQ(output.calls, (std::vector<std::string>{"StartSystem", "OpenDevice", "Resume"}));
  kit.Close();
  EXPECT_EQ(output.calls, (std::vector<std::string>{"StartSystem", "OpenDevice", "Resume", "CloseDevice",
                                                    "StopSystem"}));
}

}  // namespace
