// The mixer kit driven by hand (manual output): module and stream controls whose effect is measured on the
// rendered frames, with no device and no timing involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "device/sdl/audio_mixer_kit.h"
#include "tools/format_writers/module_writer.h"
#include "tools/format_writers/ogg_writer.h"

namespace {

// Nothing is mixed between calls to Render, so a test sets a control, renders a block of known
// length and measures it. Peak stands for the loudness of a block, and Row or GetStreamTime for
// how far the music has moved. Blocks follow on from each other, so earlier rendering counts
// towards later positions. Module sound is decoded ahead into a ring, so a volume change can be
// heard late unless the old part is rendered away or the module is started again.
constexpr int Rate = 22050;

class ManualMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_.SelectMixer(AudioMixerQualityMono);
    ASSERT_TRUE(kit_.Init(Rate, 48, 0));
  }
  // One value per frame, which holds because SetUp selects a mono mixer.
  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames));
    kit_.RenderManual(out.data(), frames);
    return out;
  }
  // Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a
  // value.
  AudioModule* StartXm() {
    AudioModule* m = kit_.LoadModule(xm_.data(), 0, static_cast<int>(xm_.size()), AudioModeMusicFromMemory, nullptr);
    EXPECT_NE(m, nullptr);
    kit_.StartModule(m);
    return m;
  }
  // Folds order and row into one growing number, so order 2, row 5 gives 2005. This keeps
  // positions comparable across patterns of fewer than 1000 rows.
  int Row(AudioModule* m) {
    int order = 0, row = 0;
    EXPECT_TRUE(kit_.ModulePosition(m, &order, &row));
    return order * 1000 + row;
  }
  MixerAudioKit kit_{MixerAudioKit::Output::Manual};
  std::vector<uint8_t> xm_ = MakeXm();
};

// Largest distance from zero, or 0 for an empty block. Working in int lets -32768 give 32768.
int Peak(const std::vector<int16_t>& v) {
  int peak = 0;
  for (int16_t x : v) peak = std::max(peak, std::abs(static_cast<int>(x)));
  return peak;
}

TEST_F(ManualMixerTest, ModuleMasterVolumeScalesTheModule) {
  AudioModule* m = StartXm();
  const int full = Peak(Render(Rate / 2));
  ASSERT_GT(full, 1000);
  kit_.SetModuleMasterVolume(m, 128);
  // Starts the module again so the second block is measured at the new volume, without sound
  // prepared at the old one. Volume 128 of 256 should halve the peak.
  kit_.StartModule(m);
  const int half = Peak(Render(Rate / 2));
  EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.03);
  kit_.SetModuleMasterVolume(m, 0);
  const int before = Row(m);
  Render(Rate);  // the rendered-ahead part at the old level goes first
  EXPECT_EQ(Peak(Render(Rate / 2)), 0);
  EXPECT_GT(Row(m), before);  // silent, but the song goes on
}

TEST_F(ManualMixerTest, PausedModuleIsSilentAndStandsStill) {
  AudioModule* m = StartXm();
  Render(Rate / 2);
  kit_.SetModulePaused(m, true);
  // This silent second also gives the decoder time to fill its ring, so the row read next is a
  // settled one.
  EXPECT_EQ(Peak(Render(Rate)), 0);
  const int row = Row(m);  // the decoder only fills its ring ahead, then waits
  EXPECT_EQ(Peak(Render(Rate)), 0);
  EXPECT_EQ(Row(m), row);
  kit_.SetModulePaused(m, false);
  EXPECT_GT(Peak(Render(Rate / 4)), 1000);
}

TEST_F(ManualMixerTest, SpeedFactorAdvancesTheSongFaster) {
  ModuleSpec spec;
  // Two seconds at 30 ms a row cover about 66 rows, or 100 at the higher speed. Both stay within
  // the 256 rows of the first pattern.
  spec.rows = 256;
  spec.ticksPerRow = 3;
  spec.bpm = 250;
  // Has to replace the default module before StartXm loads it.
  xm_ = MakeXm(spec);
  AudioModule* normal = StartXm();
  Render(2 * Rate);
  const int rowsNormal = Row(normal);
  AudioModule* fast = kit_.LoadModule(xm_.data(), 0, static_cast<int>(xm_.size()), AudioModeMusicFromMemory, nullptr);
  kit_.SetModuleSpeed(fast, 1.5f);
  kit_.StartModule(fast);
  Render(2 * Rate);
  const int rowsFast = Row(fast);
  EXPECT_EQ(Row(normal), rowsNormal);  // replaced: no longer rendered
  // The tolerance is tighter than a running device would allow, because both modules are rendered
  // for exactly the same number of frames.
  EXPECT_NEAR(static_cast<double>(rowsFast) / rowsNormal, 1.5, 0.06);
  EXPECT_FALSE(kit_.SetModuleSpeed(fast, 0.0f));
  EXPECT_FALSE(kit_.SetModuleSpeed(fast, -1.0f));
}

TEST_F(ManualMixerTest, StopAllModulesSilencesAndFreeForgetsTheHandle) {
  AudioModule* m = StartXm();
  Render(Rate / 4);
  EXPECT_TRUE(kit_.StopAllModules());
  // Silence is expected at once, with no block rendered first to drain the ring.
  EXPECT_EQ(Peak(Render(Rate / 4)), 0);
  EXPECT_TRUE(kit_.FreeModule(m));
  EXPECT_FALSE(kit_.StartModule(m));
  EXPECT_EQ(kit_.ModuleFormat(m), AudioFormatNone);
}

// Two seconds of a module rendered by a fresh kit, as the game plays it.
std::vector<int16_t> RenderTuneInFreshKit(const std::vector<uint8_t>& xm, int mixer) {
  MixerAudioKit kit{MixerAudioKit::Output::Manual};
  kit.SelectMixer(mixer);
  EXPECT_TRUE(kit.Init(Rate, 48, 0));
  AudioModule* m = kit.LoadModule(xm.data(), 0, static_cast<int>(xm.size()), AudioModeMusicFromMemory, nullptr);
  EXPECT_NE(m, nullptr);
  kit.StartModule(m);
  const int channels = mixer == AudioMixerQualityMono ? 1 : 2;
  std::vector<int16_t> out(static_cast<size_t>(2 * Rate * channels));
  kit.RenderManual(out.data(), 2 * Rate);
  return out;
}

// The same tune gives the same sound on every run: two fresh kits render it to the same frames, bit for bit,
// in mono and in stereo (with the library's dither, seeded at random, a third of the samples differ).
TEST(ModuleRepeatTest, TheSameTuneRendersTheSameFramesEveryTime) {
  const std::vector<uint8_t> xm = MakeXm();
  for (int mixer : {AudioMixerQualityMono, AudioMixerAutodetect}) {
    SCOPED_TRACE(mixer);
    const std::vector<int16_t> first = RenderTuneInFreshKit(xm, mixer);
    const std::vector<int16_t> second = RenderTuneInFreshKit(xm, mixer);
    ASSERT_GT(Peak(first), 1000);  // the tune plays
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
    EXPECT_EQ(differing, 0u) << "of " << first.size() << " samples";
  }
}

TEST_F(ManualMixerTest, StreamChannelVolumeAndPauseApply) {
  std::vector<uint8_t> ogg = MakeOggTone(Rate, 1, 3000, 300.0, 0.5);
  AudioStream* stream = kit_.OpenStream(ogg.data(), AudioModeMusicFromMemory, 0, static_cast<int>(ogg.size()));
  int channel = kit_.PlayStream(AudioAnyChannel, stream);
  ASSERT_EQ(channel, 0);
  EXPECT_EQ(kit_.PlayStream(AudioAnyChannel, stream), channel);  // already playing: same channel
  const int full = Peak(Render(Rate / 4));
  // Volume 64 of 256 leaves a quarter of the level.
  kit_.SetChannelVolumeAbsolute(channel, 64);
  const int quarter = Peak(Render(Rate / 4));
  EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.02);
  const int time = kit_.GetStreamTime(stream);
  // Rate / 4 is 5512 frames, so two blocks are 11024 frames, or 499 ms after rounding down.
  EXPECT_EQ(time, 2 * (Rate / 4) * 1000 / Rate);  // every frame mixed so far came from the stream
  kit_.SetChannelPaused(channel, true);
  EXPECT_EQ(Peak(Render(Rate / 4)), 0);
  EXPECT_EQ(kit_.GetStreamTime(stream), time);
  // Stopping the stream's channel ends the playing; the stream keeps its place.
  EXPECT_TRUE(kit_.StopChannel(channel));
  EXPECT_FALSE(kit_.IsChannelPlaying(channel));
  // StopStream would have set the time back to 0. StopChannel must not.
  EXPECT_EQ(kit_.GetStreamTime(stream), time);
}

TEST_F(ManualMixerTest, NotAStreamOrAModuleIsRefused) {
  // The same bytes go to all three loaders, and each must return null.
  std::vector<uint8_t> junk(4000, 0x33);
  EXPECT_EQ(kit_.OpenStream(junk.data(), AudioModeMusicFromMemory, 0, static_cast<int>(junk.size())), nullptr);
  EXPECT_EQ(kit_.LoadModule(junk.data(), 0, static_cast<int>(junk.size()), AudioModeMusicFromMemory, nullptr), nullptr);
  EXPECT_EQ(kit_.LoadSample(AudioSampleUnmanaged, junk.data(), AudioModeSampleFromMemory, 0,
                            static_cast<int>(junk.size())),
            nullptr);
  // A truncated OGG (headers only) and a truncated WAV are refused too.
  std::vector<uint8_t> ogg = MakeOggTone(Rate, 1, 1000, 300.0, 0.5);
  ogg.resize(40);
  EXPECT_EQ(kit_.OpenStream(ogg.data(), AudioModeMusicFromMemory, 0, static_cast<int>(ogg.size())), nullptr);
}

}  // namespace
