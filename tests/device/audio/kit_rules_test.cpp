// Rules every audio kit keeps, checked on both: the recording kit of the headless backend and the mixer kit
// (manual output, no device). Bad channels and null or stale handles fail harmlessly, and so does every call
// after a failed initialise.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "device/headless/audio_recording_kit.h"
#include "device/sdl/audio_mixer_kit.h"
#include "tools/format_writers/module_writer.h"
#include "tools/format_writers/ogg_writer.h"
#include "tools/format_writers/wav_writer.h"

namespace {

struct KitCase {
  const char* name;
  std::function<std::unique_ptr<AudioKit>()> make;
};

class KitRulesTest : public ::testing::TestWithParam<KitCase> {
protected:
  void SetUp() override { kit_ = GetParam().make(); }
  std::unique_ptr<AudioKit> kit_;
  std::vector<uint8_t> wav_ = MakeConstantWav(22050, 500, 1000);
  std::vector<uint8_t> xm_ = MakeXm();
  std::vector<uint8_t> ogg_ = MakeOggTone(22050, 1, 200, 300.0, 0.5);
};

// Every operation of the kit with the given handles and channel; all must report failure.
void ExpectEveryCallFails(AudioKit* kit, AudioSample* sample, AudioModule* module, AudioStream* stream, int channel) {
  EXPECT_EQ(kit->PlaySample(channel, sample, nullptr, false), -1);
  EXPECT_FALSE(kit->SetLoopMode(channel, AudioLoopNormal));
  EXPECT_FALSE(kit->SetChannelVolume(channel, 100));
  EXPECT_FALSE(kit->SetChannelVolumeAbsolute(channel, 100));
  EXPECT_FALSE(kit->SetChannelPaused(channel, false));
  EXPECT_FALSE(kit->StopChannel(channel));
  EXPECT_FALSE(kit->IsChannelPlaying(channel));
  EXPECT_EQ(kit->ModuleFormat(module), AudioFormatNone);
  EXPECT_FALSE(kit->SetModuleMasterVolume(module, 100));
  EXPECT_FALSE(kit->SetModulePanSeparation(module, 0.85f));
  EXPECT_FALSE(kit->StartModule(module));
  EXPECT_FALSE(kit->SetModulePaused(module, true));
  EXPECT_FALSE(kit->SetModuleSpeed(module, 1.5f));
  EXPECT_FALSE(kit->FreeModule(module));
  EXPECT_EQ(kit->PlayStream(channel, stream), -1);
  EXPECT_EQ(kit->GetStreamTime(stream), -1);
  EXPECT_FALSE(kit->SetStreamTime(stream, 10));
  EXPECT_FALSE(kit->StopStream(stream));
  EXPECT_FALSE(kit->CloseStream(stream));
  kit->FreeSample(sample);
}

TEST_P(KitRulesTest, EveryCallFailsHarmlesslyAfterAFailedInit) {
  EXPECT_FALSE(kit_->Init(0, 48, 0));
  int n = static_cast<int>(wav_.size());
  EXPECT_EQ(kit_->LoadSample(AudioSampleUnmanaged, wav_.data(), AudioModeSampleFromMemory, 0, n), nullptr);
  EXPECT_EQ(kit_->LoadModule(xm_.data(), 0, static_cast<int>(xm_.size()), AudioModeMusicFromMemory, nullptr), nullptr);
  EXPECT_EQ(kit_->OpenStream(ogg_.data(), AudioModeMusicFromMemory, 0, static_cast<int>(ogg_.size())), nullptr);
  EXPECT_FALSE(kit_->SetStreamBufferSize(400));
  EXPECT_FALSE(kit_->StopAllModules());
  EXPECT_EQ(kit_->GetEffectsUnit(), nullptr);
  EXPECT_EQ(kit_->GetMusicUnit(), nullptr);
  EXPECT_FALSE(kit_->SetUnitActive(nullptr, true));
  ExpectEveryCallFails(kit_.get(), nullptr, nullptr, nullptr, 0);
  kit_->Close();
}

TEST_P(KitRulesTest, BadChannelsAndNullOrStaleHandlesFail) {
  ASSERT_TRUE(kit_->Init(22050, 48, 0));
  for (int channel : {-1, -2, 48, 1000}) ExpectEveryCallFails(kit_.get(), nullptr, nullptr, nullptr, channel);

  AudioSample* sample = kit_->LoadSample(AudioSampleUnmanaged, wav_.data(), AudioModeSampleFromMemory, 0,
                                         static_cast<int>(wav_.size()));
  AudioModule* module = kit_->LoadModule(xm_.data(), 0, static_cast<int>(xm_.size()), AudioModeMusicFromMemory, nullptr);
  AudioStream* stream = kit_->OpenStream(ogg_.data(), AudioModeMusicFromMemory, 0, static_cast<int>(ogg_.size()));
  ASSERT_NE(sample, nullptr);
  ASSERT_NE(module, nullptr);
  ASSERT_NE(stream, nullptr);
  // A sample on a channel outside the pool, or on -2, plays nothing.
  EXPECT_EQ(kit_->PlaySample(48, sample, nullptr, false), -1);
  EXPECT_EQ(kit_->PlaySample(-2, sample, nullptr, false), -1);
  EXPECT_EQ(kit_->PlaySample(AudioAnyChannel, sample, nullptr, false), 0);

  // Close frees every handle: using them afterwards, even after a new Init, fails.
  kit_->Close();
  ASSERT_TRUE(kit_->Init(22050, 48, 0));
  ExpectEveryCallFails(kit_.get(), sample, module, stream, -1);
  EXPECT_FALSE(kit_->IsChannelPlaying(0));
}

TEST_P(KitRulesTest, PoolFillsUpAndFreesChannels) {
  ASSERT_TRUE(kit_->Init(22050, 4, 0));
  AudioSample* sample = kit_->LoadSample(AudioSampleUnmanaged, wav_.data(), AudioModeSampleFromMemory, 0,
                                         static_cast<int>(wav_.size()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kit_->PlaySample(AudioAnyChannel, sample, nullptr, true), i);
  EXPECT_EQ(kit_->PlaySample(AudioAnyChannel, sample, nullptr, true), -1);
  EXPECT_TRUE(kit_->IsChannelPlaying(2));  // paused channels count as playing
  EXPECT_TRUE(kit_->StopChannel(2));
  EXPECT_FALSE(kit_->IsChannelPlaying(2));
  EXPECT_EQ(kit_->PlaySample(AudioAnyChannel, sample, nullptr, true), 2);
  // A given channel is taken over even when busy.
  EXPECT_EQ(kit_->PlaySample(1, sample, nullptr, true), 1);
  // Freeing the sample stops every channel that plays it.
  kit_->FreeSample(sample);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(kit_->IsChannelPlaying(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Kits, KitRulesTest,
    ::testing::Values(KitCase{"Recording", [] { return std::unique_ptr<AudioKit>(new RecordingAudioKit); }},
                      KitCase{"Mixer",
                              [] { return std::unique_ptr<AudioKit>(new MixerAudioKit(MixerAudioKit::Output::Manual)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Volumes outside 0..256 are taken as the nearest end, so a corrupt value can neither overflow nor invert.
TEST(MixerKitVolume, OutOfRangeVolumesAreHeldToTheEnds) {
  struct {
    int volume;
    int level;
  } cases[] = {{256, 10000}, {1000, 10000}, {INT32_MAX, 10000}, {64, 2500}, {0, 0}, {-5, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    MixerAudioKit kit(MixerAudioKit::Output::Manual);
    kit.SelectMixer(AudioMixerQualityMono);
    ASSERT_TRUE(kit.Init(22050, 8, 0));
    std::vector<uint8_t> wav = MakeConstantWav(22050, 64, 10000);
    AudioSample* sample = kit.LoadSample(AudioSampleUnmanaged, wav.data(), AudioModeSampleFromMemory, 0,
                                         static_cast<int>(wav.size()));
    int channel = kit.PlaySample(AudioAnyChannel, sample, nullptr, false);
    kit.SetChannelVolume(channel, c.volume);
    std::vector<int16_t> out(64);
    kit.RenderManual(out.data(), 64);
    for (int16_t v : out) ASSERT_EQ(v, c.level) << "volume " << c.volume;
  }
}

}  // namespace
