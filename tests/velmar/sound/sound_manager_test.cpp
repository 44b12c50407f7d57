// SoundManager against the headless backend's recording kit: the calls it makes, their order and values, the
// sample cache and the starting and stopping of the kit as the volumes change.
#include "velmar/sound/sound_manager.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "velmar/files/file_system.h"

namespace {

// A memory source that counts every whole-file read by name, found or not.
class CountingSource : public MemoryFileSource {
 public:
  // The count goes up before the lookup, and the key keeps the spelling that was asked for, so a
  // test can tell which form of a name reached the source. Narrowing each character keeps its low
  // byte, which is enough for the ASCII names used here.
  int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) override {
    std::string narrow;
    for (const char16_t* c = name; *c; ++c) narrow.push_back(static_cast<char>(*c));
    ++reads[narrow];
    return MemoryFileSource::ReadWholeFile(name, data, size);
  }
  std::map<std::string, int> reads;
};

// Gives each test a reset recording kit and a file system with four small files. Their sizes all
// differ and show up in the kit's log ("LoadSample ... 100", "LoadModule 0 300 ..."), so a logged
// load identifies its file.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    // Drops a kit that an earlier test may have selected, so the manager's calls land in the
    // recording kit held here.
    SelectAudioKit(nullptr);
    kit = HeadlessAudioKit();
    kit->Reset();
    source = new CountingSource;
    engine.Start(nullptr, source);
    source->Put("sfx/pop.wav", std::vector<uint8_t>(100, 1));
    source->Put("sfx/ding.wav", std::vector<uint8_t>(60, 2));
    source->Put("music/title.xm", std::vector<uint8_t>(300, 3));
    source->Put("music/level.xm", std::vector<uint8_t>(200, 4));
  }
  void TearDown() override {
    // The manager goes first because its destructor still closes the kit and frees samples and
    // music. Tests that delete it themselves set the pointer to null, which makes this a no-op.
    delete manager;
    manager = nullptr;
    engine.Stop();
    SelectAudioKit(nullptr);
    kit->Reset();
  }

  // A manager configured as the game does, with the log cleared after the start.
  SoundManager* Started(int32_t musicVolume = 192, int32_t soundVolume = 192, int32_t quality = 2) {
    // Overwrites the pointer without deleting, so a test that calls this twice has to delete the
    // first manager in between. Only the call log is cleared afterwards; the kit itself stays
    // initialised.
    manager = new SoundManager;
    manager->Configure(quality, musicVolume, soundVolume);
    kit->calls.clear();
    return manager;
  }

  RecordingAudioKit* kit = nullptr;
  EngineFilesFixture engine;
  CountingSource* source = nullptr;  // owned by gFileSystem
  SoundManager* manager = nullptr;
};

// ---- volumes ----

struct VolumeCase {
  // One row: soundVolume is the manager's setting, volume the argument of the single play, and
  // kitVolume what the channel must receive.
  const char* name;
  int32_t soundVolume;
  int32_t volume;
  int32_t kitVolume;  // -1: nothing is played
};

class PlayVolumeTest : public SoundManagerTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(PlayVolumeTest, EffectVolumeIsSoundVolumeTimesVolumeOver256) {
  const VolumeCase& c = GetParam();
  // Music at 256 keeps the kit running even in the row whose sound volume ends at 0, so the -1
  // there comes from the volume and not from a closed kit.
  Started(256, c.soundVolume);
  int32_t channel = manager->PlaySound(u"sfx/pop.wav", c.volume, -1, 0);
  if (c.kitVolume < 0) {
    EXPECT_EQ(channel, -1);
    EXPECT_EQ(kit->CountCalls("PlaySample"), 0);
    // A silent effect is turned away before its sample is loaded, not just before it is played.
    EXPECT_EQ(kit->CountCalls("LoadSample"), 0);
  } else {
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(kit->CallsStartingWith("SetChannelVolume"),
              std::vector<std::string>{"SetChannelVolume 0 " + std::to_string(c.kitVolume)});
  }
}

// In HugeSound the setting is first held to 256, so 256 * 128 / 256 leaves 128.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayVolumeTest,
    ::testing::Values(VolumeCase{"Both192", 192, 192, 144}, VolumeCase{"Both256", 256, 256, 256},
                      VolumeCase{"TruncatedToZero", 1, 200, -1}, VolumeCase{"Truncates", 100, 3, 1},
                      VolumeCase{"CappedAt256", 256, 5000, 256}, VolumeCase{"NegativeVolume", 192, -10, -1},
                      // Corrupt settings: held to 0..256 where they enter, so nothing overflows or goes negative.
                      VolumeCase{"HugeBoth", INT32_MAX, INT32_MAX, 256}, VolumeCase{"HugeSound", INT32_MAX, 128, 128},
                      VolumeCase{"NegativeSound", -192, 192, -1}, VolumeCase{"MinimumVolume", 256, INT32_MIN, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The per-call volume is combined as given (a product over 256 is capped), only negatives end at 0.
TEST_F(SoundManagerTest, ChannelVolumeIsScaledAndCapped) {
  // A sound volume of 128 halves the argument: 256 gives 128, 300 gives 150, and 100000 gives
  // 50000, which is capped at 256. Holding the argument to 256 before multiplying would turn the
  // 150 into 128.
  Started(192, 128);
  manager->SetChannelVolume(5, 256);
  manager->SetChannelVolume(5, 300);
  manager->SetChannelVolume(5, 100000);
  manager->SetChannelVolume(5, -3);
  EXPECT_EQ(kit->CallsStartingWith("SetChannelVolume"),
            (std::vector<std::string>{"SetChannelVolume 5 128", "SetChannelVolume 5 150", "SetChannelVolume 5 256",
                                      "SetChannelVolume 5 0"}));
}

// Covers both ways in, the setters and Configure, reading the value back each time. One of the two
// volumes stays above 0 throughout, so the kit is not closed along the way.
TEST_F(SoundManagerTest, VolumesAreHeldTo0To256WhereTheyEnter) {
  Started();
  manager->SetSoundVolume(1000);
  EXPECT_EQ(manager->GetSoundVolume(), 256);
  manager->SetMusicVolume(-64);
  EXPECT_EQ(manager->GetMusicVolume(), 0);
  manager->Configure(2, 999, -5);
  EXPECT_EQ(manager->GetMusicVolume(), 256);
  EXPECT_EQ(manager->GetSoundVolume(), 0);
}

// ---- playing effects ----

TEST_F(SoundManagerTest, PlaySetsUpThePausedChannelThenUnpauses) {
  for (int loop : {0, 1}) {
    // At sound volume 256 the effect's own volume passes through unchanged: 192 * 256 / 256 = 192.
    Started(192, 256);
    EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 192, -1, loop), 0);
    std::vector<std::string> expected = {"LoadSample -2 0x8130 0 100", "PlaySample -1 s1 paused"};
    if (loop) expected.push_back("SetLoopMode 0 2");
    expected.push_back("SetChannelVolume 0 192");
    expected.push_back("SetChannelPaused 0 0");
    EXPECT_EQ(kit->calls, expected) << "loop " << loop;
    delete manager;
    manager = nullptr;
    // The reset also restarts the kit's numbering, which is why the second pass can expect s1 and
    // channel 0 again.
    kit->Reset();
  }
}

// A given channel is handed to the kit as it is, while -1 leaves the choice to the kit.
// PlayOneShot is the short form: channel -1 and no loop.
TEST_F(SoundManagerTest, RequestedChannelIsPassedOn) {
  Started();
  EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 256, 7, 0), 7);
  EXPECT_EQ(kit->CountCalls("PlaySample 7 s1 paused"), 1);
  EXPECT_EQ(manager->PlayOneShot(u"sfx/ding.wav", 256), 0);
  EXPECT_EQ(kit->CountCalls("PlaySample -1 s2 paused"), 1);
  EXPECT_EQ(kit->CountCalls("SetLoopMode"), 0);
}

// Looping is requested on purpose: with loop 0 the missing SetLoopMode call would prove nothing
// about the early return.
TEST_F(SoundManagerTest, FailedPlayReturnsAtOnce) {
  Started();
  kit->channelResults = {-1};
  EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 256, -1, 1), -1);
  EXPECT_EQ(kit->CountCalls("SetLoopMode"), 0);
  EXPECT_EQ(kit->CountCalls("SetChannelVolume"), 0);
  EXPECT_EQ(kit->CountCalls("SetChannelPaused"), 0);
}

// The cache compares names without regard to case, so the second spelling finds the first entry
// and gets the next channel, 1.
TEST_F(SoundManagerTest, SameEffectTwiceReadsItsFileOnce) {
  Started();
  EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 256, -1, 0), 0);
  EXPECT_EQ(manager->PlaySound(u"SFX/POP.WAV", 256, -1, 0), 1);
  EXPECT_EQ(source->reads["sfx/pop.wav"], 1);
  // Uses count because operator[] would insert the key it asks about.
  EXPECT_EQ(source->reads.count("SFX/POP.WAV"), 0u);
  EXPECT_EQ(kit->CountCalls("LoadSample"), 1);
  EXPECT_EQ(manager->samples.count, 1);
}

// A failed lookup is remembered as an entry with a null sample. Later plays find that entry and
// answer -1 without asking the file source again.
TEST_F(SoundManagerTest, MissingFileIsLookedForOnce) {
  Started();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->PlaySound(u"sfx/none.wav", 256, -1, 0), -1);
  EXPECT_EQ(source->reads["sfx/none.wav"], 1);
  EXPECT_EQ(kit->CountCalls("LoadSample"), 0);
  ASSERT_EQ(manager->samples.count, 1);
  EXPECT_EQ(manager->samples[0]->sample, nullptr);
}

// The file exists but the kit gives no sample for it. The null result is cached, so the file is
// read once, yet both plays still reach the kit with a null sample and come back as -1.
TEST_F(SoundManagerTest, SampleTheKitRefusesIsCachedAsMissing) {
  Started();
  kit->nullSamples = 1;
  EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 256, -1, 0), -1);
  EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 256, -1, 0), -1);
  EXPECT_EQ(source->reads["sfx/pop.wav"], 1);
  EXPECT_EQ(kit->CallsStartingWith("PlaySample"),
            (std::vector<std::string>{"PlaySample -1 null paused", "PlaySample -1 null paused"}));
}

// Before Configure, requests are dropped without a trace: no kit call, no file read and no stored
// music name. This differs from a started manager, which keeps the name even if the music file is
// missing.
TEST_F(SoundManagerTest, NothingPlaysBeforeTheKitStarts) {
  manager = new SoundManager;  // not configured: not started
  EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 256, -1, 0), -1);
  manager->PreloadSample(u"sfx/pop.wav");
  manager->PlayMusic(u"music/title.xm", 256);
  EXPECT_EQ(manager->musicFileName, nullptr);
  EXPECT_TRUE(kit->calls.empty());
  EXPECT_TRUE(source->reads.empty());
}

TEST_F(SoundManagerTest, UnloadFreesTheSampleAndTheNextPlayReadsAgain) {
  Started();
  manager->PreloadSample(u"sfx/pop.wav");
  manager->PreloadSample(u"sfx/ding.wav");
  EXPECT_EQ(kit->LiveSamples(), 2);
  // Unloading also ignores case, and s1 is the sample that was loaded first.
  manager->UnloadSample(u"Sfx/Pop.wav");
  EXPECT_EQ(kit->CallsStartingWith("FreeSample"), std::vector<std::string>{"FreeSample s1"});
  EXPECT_EQ(manager->samples.count, 1);
  manager->PlayOneShot(u"sfx/pop.wav", 256);
  // The entry was removed and not merely emptied, so playing the effect again costs a second read.
  EXPECT_EQ(source->reads["sfx/pop.wav"], 2);
  // A name not in the cache is loaded first, then unloaded.
  manager->UnloadSample(u"sfx/new.wav");
  EXPECT_EQ(source->reads["sfx/new.wav"], 1);
  manager->UnloadAllSamples();
  EXPECT_EQ(manager->samples.count, 0);
  EXPECT_EQ(kit->LiveSamples(), 0);
}

// A kit whose sample release faults after freeing: a real processor fault (a write to a page that allows no
// access) or an exception. The manager swallows either and the cache stays consistent.
class FaultingFreeKit : public RecordingAudioKit {
 public:
  explicit FaultingFreeKit(bool processorFault) : processorFault_(processorFault) {
    page_ = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  ~FaultingFreeKit() override { munmap(page_, 4096); }
  void FreeSample(AudioSample* sample) override {
    // The sample is really released before the fault, so LiveSamples still tells whether each one
    // was handed back.
    RecordingAudioKit::FreeSample(sample);
    // Counted before faulting, because control does not return normally from here.
    ++faults;
    // The volatile access keeps the compiler from removing a write whose result is never used.
    if (processorFault_) *static_cast<volatile int*>(page_) = 1;
    else throw std::runtime_error("fault inside the kit");
  }
  int faults = 0;

 private:
  bool processorFault_;
  void* page_;
};

// Three names are cached: two with samples and one missing file. Unloading the first leaves 2
// entries even though the release faulted, and UnloadAllSamples must carry on past the next fault
// to reach 0.
TEST_F(SoundManagerTest, FaultWhileFreeingASampleIsSwallowed) {
  for (bool processorFault : {true, false}) {
    SCOPED_TRACE(processorFault ? "processor fault" : "exception");
    FaultingFreeKit faulty(processorFault);
    SelectAudioKit(&faulty);
    manager = new SoundManager;
    manager->Configure(2, 192, 192);
    manager->PreloadSample(u"sfx/pop.wav");
    manager->PreloadSample(u"sfx/ding.wav");
    manager->PreloadSample(u"sfx/none.wav");
    EXPECT_NO_THROW(manager->UnloadSample(u"sfx/pop.wav"));
    EXPECT_EQ(manager->samples.count, 2);
    EXPECT_NO_THROW(manager->UnloadAllSamples());
    EXPECT_EQ(manager->samples.count, 0);
    EXPECT_EQ(faulty.LiveSamples(), 0);
    EXPECT_EQ(faulty.faults, 2);  // the missing file has no sample to free
    // The manager goes while its kit still exists, since its destructor closes the kit. The
    // selection is then reset before the local kit leaves scope, so no pointer to it remains.
    delete manager;
    manager = nullptr;
    SelectAudioKit(nullptr);
  }
}

// ---- starting and stopping ----

struct QualityCase {
  // The two strings are complete log lines, compared as they stand.
  int32_t quality;
  const char* mixer;
  const char* init;
};

class QualityTest : public SoundManagerTest, public ::testing::WithParamInterface<QualityCase> {};

// The whole log is compared, so the order is fixed as well: mixer, output buffer, then Init.
// Qualities 1, 2 and 3 share the rate 22050 and differ only in the mixer.
TEST_P(QualityTest, StartSelectsTheMixerAndRateOfTheQuality) {
  manager = new SoundManager;
  manager->Configure(GetParam().quality, 192, 192);
  EXPECT_EQ(kit->calls, (std::vector<std::string>{GetParam().mixer, "SetOutputBuffer 75", GetParam().init}));
  EXPECT_EQ(manager->started, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, QualityTest,
                         ::testing::Values(QualityCase{0, "SelectMixer 8", "Init 11025 48 0"},
                                           QualityCase{1, "SelectMixer 8", "Init 22050 48 0"},
                                           QualityCase{2, "SelectMixer 9", "Init 22050 48 0"},
                                           QualityCase{3, "SelectMixer 0", "Init 22050 48 0"},
                                           QualityCase{4, "SelectMixer 4", "Init 44100 48 0"}),
                         [](const auto& info) { return "Quality" + std::to_string(info.param.quality); });

// Configuring the same quality again leaves the running kit alone. A different one closes it first
// and then goes through the complete start sequence.
TEST_F(SoundManagerTest, QualityChangeClosesAndInitialisesAgain) {
  Started();
  manager->Configure(2, 192, 192);
  EXPECT_EQ(kit->CountCalls("Close"), 0);
  EXPECT_EQ(kit->CountCalls("Init"), 0);
  manager->Configure(4, 192, 192);
  // Guards the iterator range below; only the first four calls are compared.
  ASSERT_GE(kit->calls.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(kit->calls.begin(), kit->calls.begin() + 4),
            (std::vector<std::string>{"Close", "SelectMixer 4", "SetOutputBuffer 75", "Init 44100 48 0"}));
  EXPECT_EQ(manager->quality, 4);
}

// failures is how many Init calls the kit turns down; the other fields are what must follow from
// it.
struct InitCase {
  int failures;
  int attempts;
  uint32_t waitedMs;
  bool kitOpen;
};

class InitRetryTest : public SoundManagerTest, public ::testing::WithParamInterface<InitCase> {};

// Each failed attempt is followed by a 100 ms wait, and attempts end at 20. Three failures give 4
// attempts and 300 ms; with 20 failures the last one is waited for too, making 2000 ms, and no
// attempt follows.
TEST_P(InitRetryTest, FailedInitialisationsAreRetried100MsApart) {
  kit->initFailures = GetParam().failures;
  // The headless clock is read, so the waits show up as clock differences.
  const uint32_t before = HeadlessTime();
  manager = new SoundManager;
  manager->Configure(2, 192, 192);
  EXPECT_EQ(kit->CountCalls("Init"), GetParam().attempts);
  EXPECT_EQ(HeadlessTime() - before, GetParam().waitedMs);
  // This is 1 even when every attempt failed, so started alone does not say that the kit is open.
  EXPECT_EQ(manager->started, 1);
  EXPECT_EQ(kit->initialised, GetParam().kitOpen);
  // Whatever happened, playing answers -1 or a channel and never reaches a closed kit's channels.
  EXPECT_EQ(manager->PlaySound(u"sfx/pop.wav", 256, -1, 0), GetParam().kitOpen ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(Table, InitRetryTest,
                         ::testing::Values(InitCase{0, 1, 0, true}, InitCase{3, 4, 300, true},
                                           InitCase{19, 20, 1900, true}, InitCase{20, 20, 2000, false},
                                           InitCase{30, 20, 2000, false}),
                         [](const auto& info) { return "Failures" + std::to_string(info.param.failures); });

// Walks through a full stop and a return in two steps. The kit stays open while either volume is
// above 0; when the second reaches 0, samples and module are freed and the kit is closed.
TEST_F(SoundManagerTest, BothVolumesZeroCloseTheKitAndEmptyTheCache) {
  Started();
  manager->PlayMusic(u"music/title.xm", 256);
  manager->PreloadSample(u"sfx/pop.wav");
  manager->SetSoundVolume(0);
  EXPECT_EQ(kit->CountCalls("Close"), 0);
  manager->SetMusicVolume(0);
  EXPECT_EQ(kit->CountCalls("Close"), 1);
  EXPECT_EQ(manager->started, 0);
  EXPECT_EQ(manager->samples.count, 0);
  EXPECT_EQ(manager->musicModule, nullptr);
  EXPECT_EQ(kit->LiveSamples(), 0);
  EXPECT_EQ(kit->LiveModules(), 0);
  EXPECT_EQ(kit->CountCalls("FreeSample s1"), 1);

  // Sound back above 0: the kit starts again; the music volume is 0, so no music.
  kit->calls.clear();
  manager->SetSoundVolume(128);
  // The restart uses the quality from the earlier Configure, here 2, without being given it again.
  EXPECT_EQ(kit->CountCalls("Init 22050 48 0"), 1);
  EXPECT_EQ(kit->CountCalls("LoadModule"), 0);
  manager->PlayOneShot(u"sfx/pop.wav", 256);
  // The cache was emptied on closing, so the effect is read from its file a second time.
  EXPECT_EQ(source->reads["sfx/pop.wav"], 2);
  // Music back above 0: the stored music starts again from its beginning.
  manager->SetMusicVolume(192);
  EXPECT_EQ(kit->CountCalls("LoadModule"), 1);
  EXPECT_EQ(kit->CountCalls("StartModule m"), 1);
  EXPECT_EQ(source->reads["music/title.xm"], 2);
}

// Here the music volume itself restarts the kit, so kit start and music start follow within one
// call. The master volume is 200 * 192 / 256 = 150 and is set twice: once while the music starts,
// and once more by SetMusicVolume for the module that is now playing. The module is m2 because
// only the log was cleared, not the kit's numbering.
TEST_F(SoundManagerTest, KitRestartedByTheMusicVolumeReplaysTheStoredMusic) {
  Started();
  manager->PlayMusic(u"music/title.xm", 200);
  manager->SetSoundVolume(0);
  manager->SetMusicVolume(0);
  kit->calls.clear();
  manager->SetMusicVolume(192);
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"SelectMixer 9", "SetOutputBuffer 75", "Init 22050 48 0",
                                                  "LoadModule 0 300 0x8002", "ModuleFormat m2",
                                                  "SetModuleMasterVolume m2 150", "StartModule m2",
                                                  "SetModuleMasterVolume m2 150"}));
}

// The pointer is set to null so that TearDown does not delete the manager a second time.
TEST_F(SoundManagerTest, DestructionClosesTheKit) {
  Started();
  manager->PlayMusic(u"music/title.xm", 256);
  manager->PreloadSample(u"sfx/pop.wav");
  delete manager;
  manager = nullptr;
  EXPECT_EQ(kit->CountCalls("Close"), 1);
  EXPECT_EQ(kit->LiveSamples(), 0);
  EXPECT_EQ(kit->LiveModules(), 0);
}

// ---- music ----

struct FormatCase {
  // The two flags say which of the optional calls must appear between ModuleFormat and
  // StartModule.
  int format;
  bool masterVolume;
  bool panSeparation;
};

class MusicFormatTest : public SoundManagerTest, public ::testing::WithParamInterface<FormatCase> {};

// The format is asked after loading and before starting, so the settings apply from the first
// note. The volume is 200 * 192 / 256 = 150.
TEST_P(MusicFormatTest, FormatCodeDecidesVolumeAndPanSeparation) {
  Started(192, 192);
  kit->moduleFormat = GetParam().format;
  manager->PlayMusic(u"music/title.xm", 200);
  std::vector<std::string> expected = {"LoadModule 0 300 0x8002", "ModuleFormat m1"};
  if (GetParam().masterVolume) expected.push_back("SetModuleMasterVolume m1 150");
  if (GetParam().panSeparation) expected.push_back("SetModulePanSeparation m1 0.85");
  expected.push_back("StartModule m1");
  EXPECT_EQ(kit->calls, expected);
  EXPECT_NE(manager->GetMusicModule(), nullptr);
  // The requested volume is kept unscaled, so a later change of the music volume can be combined
  // with the original 200.
  EXPECT_EQ(manager->songVolume, 200);
}

// Mod and S3m get both settings, Xm and the other formats only the volume, and It neither.
INSTANTIATE_TEST_SUITE_P(Table, MusicFormatTest,
                         ::testing::Values(FormatCase{AudioFormatMod, true, true}, FormatCase{AudioFormatS3m, true, true},
                                           FormatCase{AudioFormatXm, true, false}, FormatCase{AudioFormatIt, false, false},
                                           FormatCase{AudioFormatOther, true, false}),
                         [](const auto& info) { return "Format" + std::to_string(info.param.format); });

// Asking for the music that is already playing returns early, before the volume is looked at: the
// new 50 is ignored and the song keeps its 200.
TEST_F(SoundManagerTest, SameMusicInAnotherCaseChangesNothing) {
  Started();
  manager->PlayMusic(u"music/title.xm", 200);
  AudioModule* module = manager->GetMusicModule();
  kit->calls.clear();
  manager->PlayMusic(u"MUSIC/Title.XM", 50);
  EXPECT_TRUE(kit->calls.empty());
  EXPECT_EQ(manager->GetMusicModule(), module);
  EXPECT_EQ(manager->songVolume, 200);
  EXPECT_EQ(source->reads["music/title.xm"], 1);
}

// The old module is stopped and freed before the new one is loaded, so the two are never held
// together.
TEST_F(SoundManagerTest, OtherMusicReplacesTheModule) {
  Started();
  manager->PlayMusic(u"music/title.xm", 256);
  kit->calls.clear();
  manager->PlayMusic(u"music/level.xm", 256);
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"StopAllModules", "FreeModule m1", "LoadModule 0 200 0x8002",
                                                  "ModuleFormat m2", "SetModuleMasterVolume m2 192",
                                                  "StartModule m2"}));
  EXPECT_EQ(kit->LiveModules(), 1);
}

// The name is stored whether or not anything can be played. A missing file never gets as far as
// the kit; a module the kit refuses is loaded but not started.
TEST_F(SoundManagerTest, MissingOrRefusedMusicPlaysNothingButKeepsTheName) {
  Started();
  manager->PlayMusic(u"music/none.xm", 256);
  EXPECT_EQ(manager->GetMusicModule(), nullptr);
  // Stops the test on null, since building a string from a null pointer below would be undefined.
  ASSERT_NE(manager->musicFileName, nullptr);
  EXPECT_EQ(std::u16string(manager->musicFileName), u"music/none.xm");
  EXPECT_EQ(kit->CountCalls("LoadModule"), 0);
  kit->nullModules = 1;
  manager->PlayMusic(u"music/title.xm", 256);
  EXPECT_EQ(manager->GetMusicModule(), nullptr);
  EXPECT_EQ(kit->CountCalls("StartModule"), 0);
}

// Follows three transitions: to 0 frees the module, from 0 upwards loads the stored music anew,
// and between two values above 0 only the master volume changes, without a reload.
TEST_F(SoundManagerTest, MusicVolumeZeroStopsTheModuleAndKeepsTheName) {
  Started(192, 192);
  manager->PlayMusic(u"music/title.xm", 256);
  kit->calls.clear();
  manager->SetMusicVolume(0);
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"StopAllModules", "FreeModule m1"}));
  EXPECT_EQ(manager->GetMusicModule(), nullptr);
  ASSERT_NE(manager->musicFileName, nullptr);
  kit->calls.clear();
  manager->SetMusicVolume(128);
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"LoadModule 0 300 0x8002", "ModuleFormat m2",
                                                  "SetModuleMasterVolume m2 128", "StartModule m2",
                                                  "SetModuleMasterVolume m2 128"}));
  kit->calls.clear();
  manager->SetMusicVolume(64);
  EXPECT_EQ(kit->calls, std::vector<std::string>{"SetModuleMasterVolume m2 64"});
}

// Sound starts at 0 so that the music volume alone keeps the kit open. StopMusic leaves a stored
// name without a module, the state in which raising the volume would load the music again.
TEST_F(SoundManagerTest, NegativeMusicVolumeCountsAsZero) {
  Started(192, 0);
  manager->PlayMusic(u"music/title.xm", 256);
  manager->StopMusic();
  kit->calls.clear();
  // Without the clamp this would restart the stored music at a negative volume.
  manager->SetMusicVolume(-64);
  EXPECT_EQ(kit->CountCalls("LoadModule"), 0);
  EXPECT_EQ(kit->CountCalls("SetModuleMasterVolume"), 0);
  EXPECT_EQ(manager->GetMusicVolume(), 0);
  EXPECT_EQ(kit->CountCalls("Close"), 1);  // both volumes are 0 now
}

// The second call finds no module and logs nothing, so stopping twice is harmless.
TEST_F(SoundManagerTest, StopMusicFreesTheModuleAndKeepsTheName) {
  Started();
  manager->PlayMusic(u"music/title.xm", 256);
  kit->calls.clear();
  manager->StopMusic();
  manager->StopMusic();
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"StopAllModules", "FreeModule m1"}));
  EXPECT_NE(manager->musicFileName, nullptr);
}

// ---- output and channels ----

TEST_F(SoundManagerTest, SuspendAndResumeSwitchBothUnits) {
  Started();
  manager->SuspendOutput();
  EXPECT_FALSE(kit->UnitActive(false));
  EXPECT_FALSE(kit->UnitActive(true));
  manager->ResumeOutput();
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"GetEffectsUnit", "SetUnitActive effects 0", "GetMusicUnit",
                                                  "SetUnitActive music 0", "GetEffectsUnit", "SetUnitActive effects 1",
                                                  "GetMusicUnit", "SetUnitActive music 1"}));
  manager->SetSoundVolume(0);
  manager->SetMusicVolume(0);
  kit->calls.clear();
  manager->SuspendOutput();
  EXPECT_TRUE(kit->calls.empty());
}

// The value -1, which a failed play returns, can be queried directly and counts as not playing, so
// callers need no check of their own.
TEST_F(SoundManagerTest, ChannelQueriesGoToTheKit) {
  Started();
  int32_t channel = manager->PlayOneShot(u"sfx/pop.wav", 256);
  EXPECT_TRUE(manager->IsChannelPlaying(channel));
  manager->StopChannel(channel);
  EXPECT_FALSE(manager->IsChannelPlaying(channel));
  EXPECT_FALSE(manager->IsChannelPlaying(-1));
}

// The largest inputs multiply to far more than 32 bits can hold, so the product must not be formed
// in int32_t. Negative products end at 0 and large ones at 256.
TEST(CombineVolumes, TruncatesAndHoldsTo0To256) {
  EXPECT_EQ(CombineVolumes(192, 192), 144);
  EXPECT_EQ(CombineVolumes(255, 255), 254);  // 65025 / 256 = 254.0039
  EXPECT_EQ(CombineVolumes(-255, 255), 0);
  EXPECT_EQ(CombineVolumes(INT32_MAX, INT32_MAX), 256);
  EXPECT_EQ(CombineVolumes(INT32_MIN, INT32_MAX), 0);
}

}  // namespace
