// The recording kit's own promises to the tests that script it: its log lines, the scripted results and stream
// times on a clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/headless/audio_recording_kit.h"

namespace {

// These 16 bytes pass for a sample, a module and a stream alike, since the recording kit does not
// need real audio data. Tests set its public fields first, make the calls, and then check the
// results, the log and the counts of live handles.
const uint8_t kData[16] = {1};

TEST(RecordingKit, ScriptedResultsAreConsumedInOrder) {
  RecordingAudioKit kit;
  // Counts failures still to come: two calls to Init fail and the third succeeds.
  kit.initFailures = 2;
  EXPECT_FALSE(kit.Init(22050, 48, 0));
  EXPECT_FALSE(kit.Init(22050, 48, 0));
  EXPECT_TRUE(kit.Init(22050, 48, 0));
  kit.nullSamples = 1;
  EXPECT_EQ(kit.LoadSample(AudioSampleUnmanaged, kData, AudioModeSampleFromMemory, 0, 16), nullptr);
  AudioSample* sample = kit.LoadSample(AudioSampleUnmanaged, kData, AudioModeSampleFromMemory, 0, 16);
  ASSERT_NE(sample, nullptr);
  // Each PlaySample takes one scripted result. When they run out the kit picks a channel itself,
  // and gets 0 because the scripted 7 did not occupy it.
  kit.channelResults = {7, -1};
  EXPECT_EQ(kit.PlaySample(AudioAnyChannel, sample, nullptr, true), 7);
  EXPECT_EQ(kit.PlaySample(AudioAnyChannel, sample, nullptr, true), -1);
  EXPECT_EQ(kit.PlaySample(AudioAnyChannel, sample, nullptr, true), 0);
  // Overrides the kit's own answer for playing channels with false.
  kit.playingOverride = 0;
  EXPECT_FALSE(kit.IsChannelPlaying(7));
  kit.moduleFormat = AudioFormatS3m;
  AudioModule* module = kit.LoadModule(kData, 0, 16, AudioModeMusicFromMemory, nullptr);
  EXPECT_EQ(kit.ModuleFormat(module), AudioFormatS3m);
  // The load scripted to return null leaves no live sample behind.
  EXPECT_EQ(kit.LiveSamples(), 1);
  EXPECT_EQ(kit.LiveModules(), 1);

  // Failed calls are logged like successful ones. Handles are numbered as they are created, and
  // the null sample used no number, so the first real one is s1.
  std::vector<std::string> expected = {
      "Init 22050 48 0", "Init 22050 48 0", "Init 22050 48 0",
      "LoadSample -2 0x8130 0 16", "LoadSample -2 0x8130 0 16",
      "PlaySample -1 s1 paused", "PlaySample -1 s1 paused", "PlaySample -1 s1 paused",
      "IsChannelPlaying 7", "LoadModule 0 16 0x8002", "ModuleFormat m1"};
  EXPECT_EQ(kit.calls, expected);
}

TEST(RecordingKit, StreamTimeFollowsTheClockWhilePlaying) {
  // Starting above zero shows that stream time counts from the start of playing, not from the
  // clock's own zero.
  uint32_t now = 1000;
  RecordingAudioKit kit;
  // Captures now by reference, so adding to it moves the kit's time.
  kit.clock = [&] { return now; };
  ASSERT_TRUE(kit.Init(22050, 48, 0));
  AudioStream* stream = kit.OpenStream(kData, AudioModeMusicFromMemory, 0, 16);
  EXPECT_EQ(kit.GetStreamTime(stream), 0);
  int channel = kit.PlayStream(AudioAnyChannel, stream);
  EXPECT_EQ(channel, 0);
  now += 250;
  EXPECT_EQ(kit.GetStreamTime(stream), 250);
  kit.SetChannelPaused(channel, true);
  EXPECT_EQ(kit.GetStreamTime(stream), 250);
  kit.SetChannelPaused(channel, false);
  // A seek sets a new base, and the clock counts on from it: 5000 plus 40 gives 5040.
  EXPECT_TRUE(kit.SetStreamTime(stream, 5000));
  now += 40;
  EXPECT_EQ(kit.GetStreamTime(stream), 5040);
  // Stop keeps the stream but rewinds it and frees its channel.
  EXPECT_TRUE(kit.StopStream(stream));
  EXPECT_EQ(kit.GetStreamTime(stream), 0);
  EXPECT_FALSE(kit.IsChannelPlaying(channel));
  EXPECT_EQ(kit.LiveStreams(), 1);
  EXPECT_TRUE(kit.CloseStream(stream));
  EXPECT_EQ(kit.LiveStreams(), 0);
}

}  // namespace
