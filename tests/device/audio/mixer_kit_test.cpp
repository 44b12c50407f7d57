// The SDL mixer kit on SDL's disk audio driver: what reaches the output file is checked against levels and
// lengths computed from the generated fixtures. Frame counts of the mixer (LastCallFrame, FramesMixed) tell the
// test exactly when a call took effect, so the checks do not depend on how fast the output runs.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "device/sdl/audio_mixer_kit.h"
#include "device/sdl/audio_mixer_records.h"
#include "device/structured_exceptions.h"
#include "tools/format_writers/module_writer.h"
#include "tools/format_writers/ogg_writer.h"
#include "tools/format_writers/wav_writer.h"

namespace {

// Output rate for Init and the base of the frame arithmetic. A file at this rate needs no
// conversion, so its frames reach the output one to one, and RunFor(Rate) waits for one second of
// sound.
constexpr int Rate = 22050;

// A test calls Open, starts sounds, waits with RunFor and reads the output through Finish. The
// tests rely on LastCallFrame being read right after the call whose effect they want to date,
// because a later call may move it.
class DiskOutputTest : public ::testing::Test {
protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised suites and tests carry a slash in their names, as in Formats/WavLevelTest.
    // Left in, it would make the path point into a directory that does not exist.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id and the test name keep test processes that run side by side from writing into
    // one another's file.
    path_ = testing::TempDir() + "disk_audio_" + std::to_string(getpid()) + "_" + name + ".raw";
    // SDL looks these variables up when it opens its audio driver, so they have to be set before
    // Open reaches Init.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
  }
  void TearDown() override {
    // Runs a second time after Finish has already closed the kit, and for the first time when a
    // test ended early on a failed assertion, so Close has to accept both.
    kit_.Close();
    std::remove(path_.c_str());
  }

  // The mixer type decides whether the file holds one or two values per frame. It and the buffer
  // length are chosen before Init opens the device.
  void Open(int mixerType) {
    kit_.SelectMixer(mixerType);
    kit_.SetOutputBuffer(75);
    ASSERT_TRUE(kit_.Init(Rate, 48, 0));
  }

  // Waits until the mixer has produced frames frames past the last call that changed what plays.
  void RunFor(int frames) {
    // Counting from the last call, not from now, includes what was mixed in the meantime. With the
    // last call at frame 1000 and frames = 500 the wait ends at 1500, or at once if that is past.
    // This is a minimum: more frames may have been mixed on return.
    const int64_t target = kit_.LastCallFrame() + frames;
    // A device that stalls becomes a test failure after 30 seconds instead of an endless wait. The
    // steady clock is not moved by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kit_.FramesMixed() < target) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the audio device stopped producing frames";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Closes the output and returns every value SDL wrote.
  std::vector<int16_t> Finish() {
    // The output has to be closed before the file is read, or the last buffers could be missing
    // from it.
    kit_.Close();
    std::ifstream file(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> values(bytes.size() / 2);
    // Values are stored low byte first. The bytes 80 3E give 0x3E80 = 16000; without the cast to
    // uint8_t a signed char 0x80 would widen to a negative number and its sign bits would
    // overwrite the high byte.
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return values;
  }

  // Callers pass temporary vectors that are gone after the statement, so the kit must not need the
  // wav bytes once LoadSample has returned.
  AudioSample* Load(const std::vector<uint8_t>& wav) {
    return kit_.LoadSample(AudioSampleUnmanaged, wav.data(), AudioModeSampleFromMemory, 0,
                           static_cast<int>(wav.size()));
  }

  MixerAudioKit kit_{MixerAudioKit::Output::Device};
  std::string path_;
};

// Silence is written as 0, so this counts the sounding values. It equals a length in frames only
// for mono output and for fixtures that hold no zero themselves.
int64_t CountNonZero(const std::vector<int16_t>& v) {
  return std::count_if(v.begin(), v.end(), [](int16_t x) { return x != 0; });
}
int64_t CountEqual(const std::vector<int16_t>& v, int value) {
  return std::count(v.begin(), v.end(), static_cast<int16_t>(value));
}
// Zeros inside the sound go as well as the silence around it. A constant level or the ramp keeps
// its full length; a tone loses the samples that happen to be 0.
std::vector<int16_t> NonZero(const std::vector<int16_t>& v) {
  std::vector<int16_t> out;
  std::copy_if(v.begin(), v.end(), std::back_inserter(out), [](int16_t x) { return x != 0; });
  return out;
}

// One fixture and its expected result. Volume 128 is half of the full 256, so a stored 16000 is
// expected as 8000.
struct WavCase {
  const char* name;
  int mixerType;
  int wavRate;
  int wavChannels;
  int bits;
  int value;      // as stored in the file
  int wavFrames;
  int level;      // expected output value at volume 128
  bool exact;     // no rate conversion: every value and the length are exact
};

// DiskOutputTest already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class WavLevelTest : public DiskOutputTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavLevelTest, VolumeHalvesTheLevelAtTheOutputRate) {
  const WavCase& c = GetParam();
  Open(c.mixerType);
  // Values are interleaved, one per channel in each frame: the stereo case with 4410 frames needs
  // 8820 of them.
  std::vector<int> values(static_cast<size_t>(c.wavFrames) * c.wavChannels, c.value);
  std::vector<uint8_t> wav = MakeWav(c.wavRate, c.wavChannels, c.bits, values);
  AudioSample* sample = Load(wav);
  ASSERT_NE(sample, nullptr);
  // The last argument starts the channel paused. The volume is then in place before the first
  // frame is mixed; otherwise some frames could come out at full level and spoil the exact counts.
  int channel = kit_.PlaySample(AudioAnyChannel, sample, nullptr, true);
  ASSERT_EQ(channel, 0);
  kit_.SetChannelVolume(channel, 128);
  kit_.SetChannelPaused(channel, false);
  // The length after rate conversion: 1103 frames at half the rate become 2206, and 4410 at double
  // the rate become 2205.
  const int64_t expectedFrames = static_cast<int64_t>(c.wavFrames) * Rate / c.wavRate;
  // The margin lets the sample run out completely, so that the channel must report itself as
  // ended.
  RunFor(static_cast<int>(expectedFrames) + 4096);
  EXPECT_FALSE(kit_.IsChannelPlaying(channel));
  std::vector<int16_t> out = Finish();

  // The two mono mixer types write one value per frame, the others two, so 2205 frames give 4410
  // values in the stereo case.
  const int outputChannels = c.mixerType == AudioMixerQualityMono || c.mixerType == AudioMixerMono ? 1 : 2;
  std::vector<int16_t> sound = NonZero(out);
  if (c.exact) {
    // Both counts together prove the output: as many sounding values as expected, and just as many
    // at the exact level, so no other level occurs.
    EXPECT_EQ(static_cast<int64_t>(sound.size()), expectedFrames * outputChannels);
    EXPECT_EQ(CountEqual(out, c.level), expectedFrames * outputChannels);
  } else {
    // The converter rings a little at the edges and keeps the level to a fraction of a percent.
    EXPECT_NEAR(static_cast<double>(sound.size()), static_cast<double>(expectedFrames * outputChannels),
                0.02 * expectedFrames * outputChannels);
    // Drops the first and last quarter, where the converter's ringing lies. The rest may differ by
    // one percent, which is 80 for a level of 8000.
    std::vector<int16_t> middle(sound.begin() + sound.size() / 4, sound.end() - sound.size() / 4);
    for (int16_t v : middle) ASSERT_NEAR(v, c.level, std::abs(c.level) / 100.0);
  }
}

// The eight-bit level is worked out from left to right in whole numbers: 72 * 32767 / 128 = 18431,
// and 18431 * 128 / 256 = 9215. Another order of the factors could round differently.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavLevelTest,
    ::testing::Values(WavCase{"Mono16AtOutputRate", AudioMixerQualityMono, Rate, 1, 16, 16000, 2205, 8000, true},
                      WavCase{"Negative", AudioMixerQualityMono, Rate, 1, 16, -16000, 2205, -8000, true},
                      // SDL widens 8-bit samples to (x - 128) / 128 of full scale (32767).
                      WavCase{"EightBit", AudioMixerQualityMono, Rate, 1, 8, 200, 2205, (200 - 128) * 32767 / 128 * 128 / 256, true},
                      WavCase{"StereoOutput", AudioMixerAutodetect, Rate, 1, 16, 16000, 2205, 8000, true},
                      WavCase{"HalfRate", AudioMixerQualityMono, Rate / 2, 1, 16, 16000, 1103, 8000, false},
                      WavCase{"StereoFileDoubleRate", AudioMixerQualityMono, Rate * 2, 2, 16, 16000, 4410, 8000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two constant levels and the value expected while both sound, held to the 16-bit range: 20000 +
// 20000 gives 32767. The sum must be neither 0 nor equal to a or b, or the count of overlapping
// frames would take in others.
struct MixCase {
  const char* name;
  int a, b, sum;
};

class TwoChannelTest : public DiskOutputTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(TwoChannelTest, ChannelsAddAndClip) {
  const MixCase& c = GetParam();
  Open(AudioMixerQualityMono);
  AudioSample* a = Load(MakeConstantWav(Rate, 2205, c.a));
  AudioSample* b = Load(MakeConstantWav(Rate, 4410, c.b));
  int ca = kit_.PlaySample(AudioAnyChannel, a, nullptr, true);
  int cb = kit_.PlaySample(AudioAnyChannel, b, nullptr, true);
  ASSERT_EQ(ca, 0);
  ASSERT_EQ(cb, 1);
  kit_.SetChannelPaused(ca, false);
  // The two channels are released by separate calls, and the mixer may produce frames between
  // them. Both start frames are kept so that the overlap can be calculated instead of assumed.
  const int64_t fa = kit_.LastCallFrame();
  kit_.SetChannelPaused(cb, false);
  const int64_t fb = kit_.LastCallFrame();
  RunFor(4410 + 4096);
  std::vector<int16_t> out = Finish();
  // With fa = 1000 and fb = 1512 the first sample ends at 3205 and the overlap is 1693 frames; the
  // sounding total is then 6615 - 1693 = 4922. If the second starts after the first has ended, the
  // overlap is 0.
  const int64_t overlap = std::max<int64_t>(0, fa + 2205 - fb);
  EXPECT_EQ(CountEqual(out, c.sum), overlap);
  EXPECT_EQ(CountNonZero(out), 2205 + 4410 - overlap);
}

INSTANTIATE_TEST_SUITE_P(Levels, TwoChannelTest,
                         ::testing::Values(MixCase{"Plain", 6000, 10000, 16000}, MixCase{"Opposite", 12000, -5000, 7000},
                                           MixCase{"ClipHigh", 20000, 20000, 32767},
                                           MixCase{"ClipLow", -20000, -20000, -32768}),
                         [](const auto& info) { return std::string(info.param.name); });

class LoopTest : public DiskOutputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LoopTest, LoopModeRepeatsTheSampleUntilStopped) {
  const bool loop = GetParam();
  Open(AudioMixerQualityMono);
  std::vector<int> ramp;
  // The values 100 to 10000 are all different and never 0, so each output value tells its position
  // in the sample and NonZero removes none of them.
  for (int i = 0; i < 100; ++i) ramp.push_back((i + 1) * 100);
  AudioSample* sample = Load(MakeWav(Rate, 1, 16, ramp));
  int channel = kit_.PlaySample(AudioAnyChannel, sample, nullptr, true);
  if (loop) kit_.SetLoopMode(channel, AudioLoopNormal);
  kit_.SetChannelPaused(channel, false);
  const int64_t start = kit_.LastCallFrame();
  // Thirty times the length of the sample: a single pass is long over, while a loop is still
  // running.
  RunFor(3000);
  EXPECT_EQ(kit_.IsChannelPlaying(channel), loop);
  kit_.StopChannel(channel);
  // A loop has no length of its own, so the frame at which the stop took effect gives the expected
  // one.
  const int64_t stop = kit_.LastCallFrame();
  EXPECT_FALSE(kit_.IsChannelPlaying(channel));
  RunFor(2048);
  std::vector<int16_t> sound = NonZero(Finish());
  ASSERT_EQ(static_cast<int64_t>(sound.size()), loop ? stop - start : 100);
  // The index starts again at every hundredth value, so a frame lost or repeated where the loop
  // wraps shows up as a mismatch.
  for (size_t i = 0; i < sound.size(); ++i) ASSERT_EQ(sound[i], ramp[i % 100]) << "at " << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, LoopTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Loop" : "Once"; });

// The channel is silenced in two ways, by its own pause and by switching off the effects unit. The
// frames between the calls give three sounding stretches, and the file must contain exactly their
// sum.
TEST_F(DiskOutputTest, PauseAndInactiveEffectsUnitSilenceAndHoldTheChannel) {
  Open(AudioMixerQualityMono);
  AudioSample* sample = Load(MakeConstantWav(Rate, 100, 5000));
  int channel = kit_.PlaySample(AudioAnyChannel, sample, nullptr, true);
  kit_.SetLoopMode(channel, AudioLoopNormal);
  RunFor(1500);  // paused from the start: nothing
  kit_.SetChannelPaused(channel, false);
  const int64_t f0 = kit_.LastCallFrame();
  RunFor(2000);
  kit_.SetChannelPaused(channel, true);
  const int64_t f1 = kit_.LastCallFrame();
  RunFor(1500);
  kit_.SetChannelPaused(channel, false);
  const int64_t f2 = kit_.LastCallFrame();
  RunFor(2000);
  AudioUnit* effects = kit_.GetEffectsUnit();
  ASSERT_NE(effects, nullptr);
  kit_.SetUnitActive(effects, false);
  const int64_t f3 = kit_.LastCallFrame();
  RunFor(1500);
  // An inactive unit silences the channel without ending it, so it still counts as playing and
  // sounds again without a new PlaySample.
  EXPECT_TRUE(kit_.IsChannelPlaying(channel));
  kit_.SetUnitActive(effects, true);
  const int64_t f4 = kit_.LastCallFrame();
  RunFor(2000);
  kit_.StopChannel(channel);
  const int64_t f5 = kit_.LastCallFrame();
  RunFor(1024);
  std::vector<int16_t> out = Finish();
  EXPECT_EQ(CountNonZero(out), (f1 - f0) + (f3 - f2) + (f5 - f4));
  // Every sounding value has the full level, so pausing and resuming must not fade or leave partly
  // mixed values.
  EXPECT_EQ(CountEqual(out, 5000), CountNonZero(out));
}

TEST(MixerKitModules, FormatCodesOfGeneratedModules) {
  MixerAudioKit kit(MixerAudioKit::Output::Manual);
  ASSERT_TRUE(kit.Init(Rate, 48, 0));
  struct {
    std::vector<uint8_t> data;
    int format;
  } cases[] = {{MakeXm(), AudioFormatXm}, {MakeMod(), AudioFormatMod}};
  for (auto& c : cases) {
    AudioModule* m = kit.LoadModule(c.data.data(), 0, static_cast<int>(c.data.size()), AudioModeMusicFromMemory, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(kit.ModuleFormat(m), c.format);
  }
  // A block of one repeated byte is no module, and loading it must give null, not a handle that
  // fails later.
  std::vector<uint8_t> junk(600, 0x5A);
  EXPECT_EQ(kit.LoadModule(junk.data(), 0, static_cast<int>(junk.size()), AudioModeMusicFromMemory, nullptr), nullptr);
  EXPECT_EQ(kit.ModuleFormat(nullptr), AudioFormatNone);
}

TEST_F(DiskOutputTest, ModulePlaysAndInactiveMusicUnitSilencesIt) {
  Open(AudioMixerQualityMono);
  std::vector<uint8_t> xm = MakeXm();
  AudioModule* module = kit_.LoadModule(xm.data(), 0, static_cast<int>(xm.size()), AudioModeMusicFromMemory, nullptr);
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(kit_.StartModule(module));
  RunFor(Rate / 2);
  kit_.SetUnitActive(kit_.GetMusicUnit(), false);
  const int64_t off = kit_.LastCallFrame();
  RunFor(Rate / 2);
  // Read before Finish, since the kit is closed there. RunFor guarantees that at least 11025
  // frames lie between off and end, so the silent tail is at least 8977 frames long.
  const int64_t end = kit_.FramesMixed();
  std::vector<int16_t> out = Finish();
  // The square wave was heard before the unit went inactive, and not at all after it (allowing a buffer).
  const int64_t silentTail = end - off - 2048;
  // Keeps the iterators below inside the output and leaves at least a quarter of a second in front
  // of the tail.
  ASSERT_GT(static_cast<int64_t>(out.size()), silentTail + Rate / 4);
  // The split is measured from the end of the file, because the silence reaches up to it. Mono
  // output makes frames and values the same count here.
  std::vector<int16_t> before(out.begin(), out.end() - silentTail);
  std::vector<int16_t> after(out.end() - silentTail, out.end());
  EXPECT_GT(CountNonZero(before), Rate / 4);
  EXPECT_EQ(CountNonZero(after), 0);
}

TEST_F(DiskOutputTest, ModuleAtSpeedOneAndAHalfIsAheadAfterTheSameTime) {
  Open(AudioMixerQualityMono);
  ModuleSpec spec;
  spec.rows = 256;
  spec.ticksPerRow = 3;
  // A tick lasts 2500 / bpm = 10 ms, and three make a row. At speed 1.5 a second covers about 50
  // rows, so with 256 rows both modules stay in the first order and their row numbers can be
  // compared.
  spec.bpm = 250;  // 30 ms a row, so one second covers about 33 rows
  std::vector<uint8_t> xm = MakeXm(spec);
  AudioModule* normal = kit_.LoadModule(xm.data(), 0, static_cast<int>(xm.size()), AudioModeMusicFromMemory, nullptr);
  AudioModule* fast = kit_.LoadModule(xm.data(), 0, static_cast<int>(xm.size()), AudioModeMusicFromMemory, nullptr);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(fast, nullptr);
  int order = -1, rowNormal = -1, rowFast = -1;
  kit_.StartModule(normal);
  RunFor(Rate);
  // Taken before the second module is set up, so that each position belongs to the same playing
  // time of one second after its own start.
  ASSERT_TRUE(kit_.ModulePosition(normal, &order, &rowNormal));
  EXPECT_EQ(order, 0);
  ASSERT_TRUE(kit_.SetModuleSpeed(fast, 1.5f));
  kit_.StartModule(fast);
  RunFor(Rate);
  ASSERT_TRUE(kit_.ModulePosition(fast, &order, &rowFast));
  EXPECT_EQ(order, 0);
  // Avoids a division by zero and keeps rounding to whole rows small: at about 33 rows, one row
  // changes the ratio by roughly 0.05, well within the tolerance of 0.2.
  ASSERT_GT(rowNormal, 20);
  EXPECT_NEAR(static_cast<double>(rowFast) / rowNormal, 1.5, 0.2);
}

// Zero counts as not negative, so 5, 0, -3 is one crossing and not two.
int CountZeroCrossings(const std::vector<int16_t>& v) {
  int crossings = 0;
  for (size_t i = 1; i < v.size(); ++i)
    if ((v[i - 1] < 0) != (v[i] < 0)) ++crossings;
  return crossings;
}

struct OggCase {
  const char* name;
  int rate;
  int channels;
};

class OggStreamTest : public DiskOutputTest, public ::testing::WithParamInterface<OggCase> {};

TEST_P(OggStreamTest, StreamPlaysTheToneAtTheOutputRate) {
  Open(AudioMixerQualityMono);
  std::vector<uint8_t> ogg = MakeOggTone(GetParam().rate, GetParam().channels, 2000, 441.0, 0.5);
  AudioStream* stream = kit_.OpenStream(ogg.data(), AudioModeMusicFromMemory, 0, static_cast<int>(ogg.size()));
  ASSERT_NE(stream, nullptr);
  int channel = kit_.PlayStream(AudioAnyChannel, stream);
  ASSERT_GE(channel, 0);
  RunFor(Rate / 2);
  // The tone lasts 2000 ms and is cut off here, so the crossings are divided by the length
  // actually heard.
  kit_.StopStream(stream);
  RunFor(1024);
  std::vector<int16_t> sound = NonZero(Finish());
  // 441 Hz: two zero crossings per period, whatever the file's own rate; peak half of full scale.
  const double seconds = static_cast<double>(sound.size()) / Rate;
  // Also keeps the division below away from zero when nothing was heard.
  ASSERT_GT(seconds, 0.3);
  // If the 44100 Hz file were played without conversion, its tone would drop to half the pitch,
  // about 441 crossings a second, and fail here.
  EXPECT_NEAR(CountZeroCrossings(sound) / seconds, 882.0, 882.0 * 0.03);
  const int peak = *std::max_element(sound.begin(), sound.end());
  EXPECT_NEAR(peak, 16384, 16384 * 0.06);
}

INSTANTIATE_TEST_SUITE_P(Sources, OggStreamTest,
                         ::testing::Values(OggCase{"MonoAtOutputRate", Rate, 1}, OggCase{"Stereo44k", 44100, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskOutputTest, StreamSeeksAndReportsItsTime) {
  Open(AudioMixerQualityMono);
  std::vector<uint8_t> ogg = MakeOggTone(Rate, 1, 3000, 300.0, 0.5);
  AudioStream* stream = kit_.OpenStream(ogg.data(), AudioModeMusicFromMemory, 0, static_cast<int>(ogg.size()));
  ASSERT_NE(stream, nullptr);
  ASSERT_GE(kit_.PlayStream(AudioAnyChannel, stream), 0);
  ASSERT_TRUE(kit_.SetStreamTime(stream, 1500));
  const int atSeek = kit_.GetStreamTime(stream);
  // The stream plays on between the two calls, so the time may have moved past the target but must
  // not lie before it.
  EXPECT_GE(atSeek, 1500);
  EXPECT_LE(atSeek, 1500 + 100);
  RunFor(Rate / 4);
  const int later = kit_.GetStreamTime(stream);
  // A quarter of a second after the seek the time should be near 1750; 100 ms either way allows
  // for buffering.
  EXPECT_GE(later, 1500 + 150);
  EXPECT_LE(later, 1500 + 350);

  // What the game's pause and resume do: remember the time, stop, play again, seek back.
  const int saved = kit_.GetStreamTime(stream);
  ASSERT_TRUE(kit_.StopStream(stream));
  // Stopping puts the time back to 0, which is why it has to be saved first and the seek has to
  // follow the new start.
  EXPECT_EQ(kit_.GetStreamTime(stream), 0);
  ASSERT_GE(kit_.PlayStream(AudioAnyChannel, stream), 0);
  ASSERT_TRUE(kit_.SetStreamTime(stream, saved));
  EXPECT_GE(kit_.GetStreamTime(stream), saved);
  EXPECT_LE(kit_.GetStreamTime(stream), saved + 100);
  EXPECT_TRUE(kit_.CloseStream(stream));
  EXPECT_EQ(kit_.GetStreamTime(stream), -1);
}

class StreamEndTest : public DiskOutputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StreamEndTest, StreamEndsOrLoopsByItsMode) {
  const bool loop = GetParam();
  Open(AudioMixerQualityMono);
  std::vector<uint8_t> ogg = MakeOggTone(Rate, 1, 300, 300.0, 0.5);
  // The open mode alone decides about looping: AudioModeMusicFromMemory repeats the stream,
  // AudioModeFromMemory plays it once.
  AudioStream* stream = kit_.OpenStream(ogg.data(), loop ? AudioModeMusicFromMemory : AudioModeFromMemory, 0,
                                        static_cast<int>(ogg.size()));
  ASSERT_NE(stream, nullptr);
  int channel = kit_.PlayStream(AudioAnyChannel, stream);
  // 700 ms, more than two passes of the 300 ms tone. A looping stream wraps its time back below
  // 300, while one that ended stays at its end.
  RunFor(Rate * 7 / 10);
  EXPECT_EQ(kit_.IsChannelPlaying(channel), loop);
  const int time = kit_.GetStreamTime(stream);
  if (loop) {
    EXPECT_LT(time, 300);
  } else {
    EXPECT_NEAR(time, 300, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, StreamEndTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Loop" : "Once"; });

// The engine frees a sample under a fault guard that leaves a fault by a long jump. A fault inside the kit's
// FreeSample must leave no lock held: the next kit call and the audio callback would wait for good.
struct GuardedFree {
  MixerAudioKit* kit;
  AudioSample* sample;
  // Written by the exception filter. It stays 0 when the free does not fault, and the assertion
  // after the guarded call then fails.
  DWORD code = 0;
};
// The filter captures nothing and receives only the exception record, so it finds the current call
// through this pointer.
[[maybe_unused]] thread_local GuardedFree* tGuardedFree = nullptr;  // unused where the test is skipped

TEST_F(DiskOutputTest, AFaultInsideFreeSampleLeavesTheKitCallableAndMixing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the fault is made inside the allocator's free, which the address sanitizer takes over";
#else
  Open(AudioMixerQualityMono);
  AudioSample* faulty = Load(MakeConstantWav(Rate, 100, 3000));
  AudioSample* other = Load(MakeConstantWav(Rate, 100, 5000));
  ASSERT_NE(faulty, nullptr);
  ASSERT_NE(other, nullptr);
  const int channel = kit_.PlaySample(AudioAnyChannel, faulty, nullptr, false);
  ASSERT_GE(channel, 0);
  kit_.SetLoopMode(channel, AudioLoopNormal);
  // Five times the sample's length, so the sample is looping when it is freed.
  RunFor(500);

  // The record's frames are moved (through libstdc++'s three pointers of a vector) onto a page that no one
  // may touch, so that releasing them faults for real inside the allocator.
  auto* record = static_cast<MixerAudioKit::Sample*>(faulty);
  // The memcpy below replaces the vector's begin, end and end of storage as raw pointers, so it
  // may only be used while the vector is exactly these three.
  static_assert(sizeof(record->frames) == 3 * sizeof(int16_t*));
  const long page = sysconf(_SC_PAGESIZE);
  void* pages = mmap(nullptr, static_cast<size_t>(2 * page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // The pointer is set to the start of the second page, so the bookkeeping an allocator reads just
  // in front of a block is out of reach as well.
  ASSERT_NE(pages, MAP_FAILED);
  int16_t* original[3];
  // The real pointers are kept because the test itself has to release that memory after the fault.
  std::memcpy(original, &record->frames, sizeof original);
  ASSERT_EQ(original[0], record->frames.data());
  int16_t* const bad = reinterpret_cast<int16_t*>(static_cast<char*>(pages) + page);
  // Eight elements of size and capacity: the vector must look filled, or it might release nothing
  // and no fault would occur.
  int16_t* moved[3] = {bad, bad + 8, bad + 8};
  std::memcpy(static_cast<void*>(&record->frames), moved, sizeof moved);
  ASSERT_EQ(record->frames.data(), bad);

  GuardedFree call{&kit_, faulty};
  tGuardedFree = &call;
  RunGuarded(
      [](void* argument) -> intptr_t {
        auto* c = static_cast<GuardedFree*>(argument);
        // With the fault this call does not return; control passes to the filter and then to the
        // last function, so the 0 below is reached only without one.
        c->kit->FreeSample(c->sample);
        return 0;
      },
      &call,
      [](const ExceptionInfo* info) {
        tGuardedFree->code = info->code;
        return EXCEPTION_EXECUTE_HANDLER;
      },
      [](void*) -> intptr_t { return 1; });
  tGuardedFree = nullptr;
  ASSERT_EQ(call.code, EXCEPTION_ACCESS_VIOLATION) << "the free did not fault";
  // The frames the fault kept from being released, and the record around them.
  ::operator delete(original[0]);
  ::operator delete(static_cast<void*>(record));
  // The raw deletes above run no destructor, so the vector's moved pointers are not released
  // again. The pages can go now that nothing uses them.
  munmap(pages, static_cast<size_t>(2 * page));

  // Further kit calls return and the callback goes on mixing; a kit still holding its lock would stop this
  // thread for good, so it runs apart and is given up after a minute.
  int64_t playedFrom = 0, playedTo = 0;
  std::future<void> later = std::async(std::launch::async, [&] {
    EXPECT_FALSE(kit_.IsChannelPlaying(channel));  // the freed sample left its channel
    const int again = kit_.PlaySample(AudioAnyChannel, other, nullptr, false);
    EXPECT_GE(again, 0);
    EXPECT_TRUE(kit_.SetChannelVolume(again, 128));
    playedFrom = kit_.LastCallFrame();
    // RunFor gives up after 30 seconds, inside the 60 allowed below, so a device that merely
    // stalls is reported as a normal failure.
    RunFor(600);  // the 100 frames of the other sample, and quiet after them
    playedTo = kit_.FramesMixed();
    kit_.FreeSample(other);
    EXPECT_NE(Load(MakeConstantWav(Rate, 10, 1000)), nullptr);
  });
  if (later.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "The mixer kit no longer answers after a fault inside FreeSample.\n");
    // The future of std::async waits for its thread when destroyed, so leaving the test normally
    // would hang too. _Exit ends the process without running destructors.
    std::_Exit(1);
  }
  // Joins the work of the other thread, after which playedFrom and playedTo may be read here.
  later.get();
  EXPECT_GT(playedTo, playedFrom);
  std::vector<int16_t> out = Finish();
  EXPECT_GT(CountEqual(out, 3000), 0);   // the looping sample played until it was freed
  EXPECT_EQ(CountEqual(out, 2500), 100);  // the other one whole, at half volume
#endif
}

}  // namespace
