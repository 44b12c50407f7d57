// The sound controller against the headless recording kit: effect names through "sounds.ini" and their
// numbered variants, the saved volumes, module and streamed music, pause and resume, and the tempo ramp.
#include "game/sound_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/saved_data.h"
#include "tests/game/core/game_fixture.h"
#include "tests/support/case_names.h"
#include "tools/format_writers/ini_writer.h"
#include "velmar/sound/sound_manager.h"

namespace {

// Runs a real SoundController and SoundManager over files held in memory and judges them by the
// calls, channel volumes and live object counts that the recording kit keeps. SetUp lays out the
// files and default settings, but builds neither object; each test calls Make itself, after
// changing any files and before using the controller. Make also empties the kit's log, so a test
// sees just the calls it causes. Several tests empty the log again midway, to separate the step
// under test from its preparation.
class SoundControllerTest : public GameCoreTest {
 protected:
  void SetUp() override {
    GameCoreTest::SetUp();
    // The file names differ from the keys, so a sound can be found only through the ini. The file
    // named for "steam" is not put among the assets, which gives a key that resolves to nothing
    // loadable.
    IniWriter ini;
    ini.Section("SFX")
        .Line("correct1", {IniQuoted("right_a.wav")})
        .Line("correct2", {IniQuoted("right_b.wav")})
        .Line("correct3", {IniQuoted("right_c.wav")})
        .Line("correct4", {IniQuoted("right_d.wav")})
        .Line("popballoon", {IniQuoted("pop.wav")})
        .Line("steam", {IniQuoted("steam_missing.wav")});
    assets->Put("sounds.ini", ini.Text());
    // Distinct sizes tell the files apart in the kit's log.
    assets->Put("sfx/right_a.wav", std::vector<uint8_t>(101, 1));
    assets->Put("sfx/right_b.wav", std::vector<uint8_t>(102, 1));
    assets->Put("sfx/right_c.wav", std::vector<uint8_t>(103, 1));
    assets->Put("sfx/right_d.wav", std::vector<uint8_t>(104, 1));
    assets->Put("sfx/pop.wav", std::vector<uint8_t>(120, 1));
    assets->Put("music/title.xm", std::vector<uint8_t>(300, 3));
    assets->Put("music/other.xm", std::vector<uint8_t>(200, 3));
    assets->Put("music/song.ogg", std::vector<uint8_t>(777, 9));
    settings.SetDefaults();
  }
  // The controller goes first because it was bound to the manager's address. This also runs after
  // a failed ASSERT has left a test early, so tests need no clean-up of their own.
  void TearDown() override {
    delete controller;
    controller = nullptr;
    delete manager;
    manager = nullptr;
    GameCoreTest::TearDown();
  }

  // Manager and controller bound as the game binds them, with the saved volumes given.
  void Make(int32_t musicVolume = 192, int32_t soundVolume = 192) {
    // The same volumes go to the settings and to the manager, so a sound played at the saved
    // volume is scaled by both: the default 192 gives 192 x 192 / 256 = 144. Call this once per
    // test, since a second call would overwrite the two pointers without deleting their objects.
    settings.musicVolume = musicVolume;
    settings.soundVolume = soundVolume;
    manager = new SoundManager();
    manager->Configure(2, musicVolume, soundVolume);
    controller = new SoundController();
    controller->Bind(manager, u"music", u"sfx");
    controller->UseSettings(&settings);
    kit->calls.clear();
  }

  // The controller receives this object's address, so it must outlive the controller; as a fixture
  // member it does.
  GameSettings settings{};
  SoundManager* manager = nullptr;
  SoundController* controller = nullptr;
};

struct EffectCase {
  const char* key;
  // Zero looks up the key as it stands, so "popballoon" with 0 finds its line, while "correct"
  // with 3 looks up "correct3".
  int32_t number;
  int length;  // of the file that must be loaded; 0: nothing plays
};

class EffectNameTest : public SoundControllerTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectNameTest, KeyAndNumberChooseTheFileOfSoundsIni) {
  const EffectCase& c = GetParam();
  // Unequal volumes make the result tell which one was used: with the music volume of 192 in place
  // of one factor, the channel would not come out at 64.
  Make(192, 128);
  int32_t channel = controller->PlayEffect(c.key, c.number, -1, -1, 0);
  std::vector<std::string> loads = kit->CallsStartingWith("LoadSample");
  if (c.length == 0) {
    EXPECT_EQ(channel, -1);
    EXPECT_TRUE(loads.empty());
    return;
  }
  ASSERT_EQ(loads.size(), 1u);
  // The file length is the last field of the logged call, so the text after the last space is
  // compared, such as "103" for right_c.wav.
  EXPECT_EQ(loads[0].substr(loads[0].rfind(' ') + 1), std::to_string(c.length));
  ASSERT_GE(channel, 0);
  // The saved sound volume, scaled once more by the manager's: 128 x 128 / 256.
  EXPECT_EQ(kit->ChannelVolume(channel), 64);
  EXPECT_TRUE(controller->IsEffectPlaying(channel));
}

// The four silent cases fail for different reasons: "correct" has no fifth variant, it has no line
// without a number, "nosuchkey" has no line at all, and "steam" has a line whose file does not
// exist.
INSTANTIATE_TEST_SUITE_P(Effects, EffectNameTest,
                         ::testing::Values(EffectCase{"correct", 3, 103}, EffectCase{"correct", 1, 101},
                                           EffectCase{"correct", 4, 104}, EffectCase{"popballoon", 0, 120},
                                           EffectCase{"correct", 5, 0}, EffectCase{"correct", 0, 0},
                                           EffectCase{"nosuchkey", 0, 0}, EffectCase{"steam", 0, 0}),
                         [](const auto& info) {
                           // Test names must be unique within a suite, and "correct" occurs five
                           // times, so the number is part of the name.
                           return case_names::Word(info.param.key) + case_names::Number(info.param.number);
                         });

TEST_F(SoundControllerTest, WithoutSoundsIniEveryEffectIsSilent) {
  assets->Put("sounds.ini", std::string());  // empty: no section
  Make();
  // This key plays with the usual ini, so the silence here comes from the emptied one.
  EXPECT_EQ(controller->PlayEffect("popballoon", 0, -1, -1, 0), -1);
  EXPECT_EQ(kit->CountCalls("PlaySample"), 0);
}

TEST_F(SoundControllerTest, AGivenVolumeAndALoopedEffectAreKept) {
  // A manager volume of 256 scales by one, 100 x 256 / 256 = 100, so the channel shows the given
  // volume unchanged and not the saved one.
  Make(192, 256);
  int32_t channel = controller->PlayEffect("correct", 2, 100, -1, 1);
  ASSERT_GE(channel, 0);
  EXPECT_EQ(kit->ChannelVolume(channel), 100);
  ASSERT_EQ(controller->loopedEffects.count, 1);
  EXPECT_EQ(controller->loopedEffects.data[0]->channel, channel);
  // The list keeps the name with its number joined on, not the bare key that was passed in.
  EXPECT_STREQ(controller->loopedEffects.data[0]->name, "correct2");
}

TEST_F(SoundControllerTest, ModuleMusicPlaysFromTheMusicFolderAtTheSavedVolume) {
  Make(128, 192);
  controller->PlayMusic("title.xm", -1);
  std::vector<std::string> loads = kit->CallsStartingWith("LoadModule");
  ASSERT_EQ(loads.size(), 1u);
  // The spaces on both sides make 300 match a whole field of the log line; it is the size of
  // title.xm, where other.xm has 200.
  EXPECT_NE(loads[0].find(" 300 "), std::string::npos) << loads[0];
  EXPECT_EQ(kit->LiveModules(), 1);
  // Manager volume 128 and song volume 128: 64.
  EXPECT_EQ(kit->CallsStartingWith("SetModuleMasterVolume").back(), "SetModuleMasterVolume m1 64");
}

TEST_F(SoundControllerTest, PlayingTheSameModuleAgainKeepsItButResetsTheTempo) {
  Make();
  controller->PlayMusic("title.xm", -1);
  // Both the tempo and a running ramp are moved away from their starting state, so the second
  // PlayMusic has something to reset.
  controller->SetMusicTempo(90000);
  controller->RampTempoUp(98304, 131);
  kit->calls.clear();
  controller->PlayMusic("title.xm", -1);
  EXPECT_EQ(kit->CountCalls("LoadModule"), 0);
  EXPECT_EQ(kit->CountCalls("StartModule"), 0);
  EXPECT_EQ(controller->tempo, TempoNormal);
  EXPECT_EQ(controller->rampDirection, 0);
  EXPECT_EQ(kit->CallsStartingWith("SetModuleSpeed").back(), "SetModuleSpeed m1 1");
}

TEST_F(SoundControllerTest, RampTo98304By131Takes251StepsAndStopsAtTheTarget) {
  Make();
  controller->PlayMusic("title.xm", -1);
  controller->RampTempoUp(98304, -131);  // the step counts by its size
  kit->calls.clear();
  int steps = 0;
  // The limit of 1000 ends the test with a failure instead of a hang if the ramp does not finish.
  while (controller->rampDirection != 0 && steps < 1000) {
    Fixed16 before = controller->tempo;
    controller->UpdateTempoRamp();
    ++steps;
    // The last step is left out because it is shorter. The way from 65536 to 98304 is 32768; 250
    // steps of 131 cover 32750, and the 251st adds the remaining 18.
    if (controller->rampDirection != 0) {
      EXPECT_EQ(controller->tempo, before + 131);
    }
  }
  EXPECT_EQ(steps, 251);
  EXPECT_EQ(controller->tempo, 98304);
  EXPECT_EQ(kit->CountCalls("SetModuleSpeed"), 251);
  EXPECT_EQ(kit->CallsStartingWith("SetModuleSpeed").back(), "SetModuleSpeed m1 1.5");
  // A finished ramp must neither move the tempo past its target nor send the kit another speed.
  controller->UpdateTempoRamp();
  EXPECT_EQ(controller->tempo, 98304);
  EXPECT_EQ(kit->CountCalls("SetModuleSpeed"), 251);
}

TEST_F(SoundControllerTest, NoRampStartsAtOrAboveTheTargetAndNoneRunsWhilePaused) {
  Make();
  controller->PlayMusic("title.xm", -1);
  // The tempo already equals the target, so there is nothing to climb and the direction stays 0.
  controller->SetMusicTempo(85196);
  controller->RampTempoUp(85196, 65);
  EXPECT_EQ(controller->rampDirection, 0);

  controller->SetMusicTempo(TempoNormal);
  controller->RampTempoUp(85196, 65);
  controller->PauseMusic();
  // Ten running updates would have added 650. After the resume a single update adds just 65, so
  // the ramp outlives the pause without catching up on missed steps.
  for (int i = 0; i < 10; ++i) controller->UpdateTempoRamp();
  EXPECT_EQ(controller->tempo, TempoNormal);
  controller->ResumeMusic();
  controller->UpdateTempoRamp();
  EXPECT_EQ(controller->tempo, TempoNormal + 65);
}

TEST_F(SoundControllerTest, PauseAndResumeOfAModulePauseItInTheKit) {
  Make();
  controller->PlayMusic("title.xm", -1);
  kit->calls.clear();
  controller->PauseMusic();
  EXPECT_EQ(controller->paused, 1);
  controller->ResumeMusic();
  EXPECT_EQ(controller->paused, 0);
  EXPECT_EQ(kit->CallsStartingWith("SetModulePaused"),
            (std::vector<std::string>{"SetModulePaused m1 1", "SetModulePaused m1 0"}));
}

TEST_F(SoundControllerTest, NewMusicClearsAPauseLeftBehindSoLaterRampsRun) {
  Make();
  controller->PlayMusic("title.xm", -1);
  controller->PauseMusic();  // a game left from its pause page: nobody resumes
  controller->StopMusic();
  EXPECT_EQ(controller->paused, 1);  // stopping keeps the mark
  controller->PlayMusic("other.xm", -1);
  EXPECT_EQ(controller->paused, 0);
  // A leftover pause would hold the tempo where it is, so the gain of 131 proves that the mark is
  // cleared in effect and not just in the field.
  controller->RampTempoUp(98304, 131);
  controller->UpdateTempoRamp();
  EXPECT_EQ(controller->tempo, TempoNormal + 131);
}

TEST_F(SoundControllerTest, StreamedMusicIsHeldInMemoryAndContinuesAtTheSavedTime) {
  uint32_t now = 1000;
  // The kit reads the variable by reference, so assigning to it is all that is needed to let time
  // pass.
  kit->clock = [&now] { return now; };
  Make(160, 192);
  controller->PlayMusic("song.ogg", -1);
  ASSERT_EQ(controller->streamPlaying, 1);
  int32_t first = controller->streamChannel;
  ASSERT_GE(first, 0);
  EXPECT_EQ(kit->CallsStartingWith("SetStreamBufferSize"), (std::vector<std::string>{"SetStreamBufferSize 400"}));
  // The 777 is the full length of song.ogg, which shows that the file is handed over whole.
  EXPECT_EQ(kit->CallsStartingWith("OpenStream"), (std::vector<std::string>{"OpenStream 0x8002 0 777"}));
  EXPECT_EQ(kit->CallsStartingWith("PlayStream"), (std::vector<std::string>{"PlayStream -1 t1"}));
  EXPECT_EQ(kit->ChannelVolume(first), 160);  // absolute: the saved volume as it is
  EXPECT_EQ(kit->CountCalls("LoadModule"), 0);

  now = 3500;
  controller->PauseMusic();
  // The position is the time since the start: 3500 - 1000 = 2500.
  EXPECT_EQ(controller->streamTime, 2500);
  EXPECT_EQ(kit->CountCalls("StopStream"), 1);

  now = 9000;
  // Resuming plays the stream again and may get another channel, so a scripted 5 checks that the
  // controller adopts the new one and sets the volume there.
  kit->channelResults.push_back(5);
  controller->ResumeMusic();
  EXPECT_EQ(controller->streamChannel, 5);
  EXPECT_EQ(kit->CallsStartingWith("SetStreamTime").back(), "SetStreamTime t1 2500");
  EXPECT_EQ(kit->ChannelVolume(5), 160);
  now = 9100;
  kit->calls.clear();
  // The 5500 spent paused do not count: the stream restarted from 2500 at 9000, and 100 more have
  // passed since.
  EXPECT_EQ(kit->GetStreamTime(controller->stream), 2600);

  controller->SetMusicVolume(64);
  EXPECT_EQ(kit->ChannelVolume(5), 64);
  EXPECT_EQ(manager->GetMusicVolume(), 160);  // the manager's volume is not the stream's

  controller->StopMusic();
  EXPECT_EQ(controller->streamPlaying, 0);
  EXPECT_EQ(controller->streamChannel, -1);
  EXPECT_EQ(controller->streamData, nullptr);
  EXPECT_EQ(kit->LiveStreams(), 0);
}

// Each case breaks a different step of starting a stream: reading the file, setting the buffer,
// opening the stream, or getting a channel to play on. All must end in the same stopped state.
struct StreamFailureCase {
  const char* name;
  bool bufferFails;
  int nullStreams;
  int channel;  // scripted result of PlayStream; 0: not scripted
};

class StreamFailureTest : public SoundControllerTest, public ::testing::WithParamInterface<StreamFailureCase> {};

TEST_P(StreamFailureTest, AFailedStreamEndsInSilenceAndLeavesNothingOpen) {
  const StreamFailureCase& c = GetParam();
  Make();
  kit->streamBufferFails = c.bufferFails;
  kit->nullStreams = c.nullStreams;
  if (c.channel != 0) kit->channelResults.push_back(c.channel);
  controller->PlayMusic(c.name, -1);
  EXPECT_EQ(controller->streamPlaying, 0);
  EXPECT_EQ(controller->streamData, nullptr);
  EXPECT_EQ(controller->streamChannel, -1);
  EXPECT_EQ(kit->LiveStreams(), 0);
  // With no channel obtained, there must be no attempt to set a volume on one.
  EXPECT_EQ(kit->CountCalls("SetChannelVolumeAbsolute"), 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, StreamFailureTest,
                         ::testing::Values(StreamFailureCase{"missing.ogg", false, 0, 0},
                                           StreamFailureCase{"song.ogg", true, 0, 0},
                                           StreamFailureCase{"song.ogg", false, 1, 0},
                                           StreamFailureCase{"song.ogg", false, 0, -1}),
                         [](const auto& info) {
                           const StreamFailureCase& c = info.param;
                           // Three cases share song.ogg, so the failing step is added to keep
                           // their names apart.
                           return case_names::Word(c.name) + (c.bufferFails ? "BufferFails" : "") +
                                  (c.nullStreams != 0 ? "NullStreams" + case_names::Number(c.nullStreams) : "") +
                                  (c.channel != 0 ? "Channel" + case_names::Number(c.channel) : "");
                         });

TEST_F(SoundControllerTest, AStreamStopsTheModuleFirstAndAModuleLeavesTheStreamPlaying) {
  Make();
  controller->PlayMusic("title.xm", -1);
  ASSERT_EQ(kit->LiveModules(), 1);
  controller->PlayMusic("song.ogg", -1);
  EXPECT_EQ(kit->LiveModules(), 0);
  EXPECT_EQ(controller->streamPlaying, 1);
  // The order matters: a stream replaces a running module, but starting a module does not end a
  // running stream.
  controller->PlayMusic("other.xm", -1);
  EXPECT_EQ(controller->streamPlaying, 1);
  EXPECT_EQ(kit->LiveStreams(), 1);
}

TEST_F(SoundControllerTest, VolumesGoToTheManager) {
  Make();
  controller->SetEffectsVolume(64);
  // With no stream playing the music volume reaches the manager, unlike during streamed music,
  // where it goes to the stream's channel.
  controller->SetMusicVolume(128);
  EXPECT_EQ(manager->GetSoundVolume(), 64);
  EXPECT_EQ(manager->GetMusicVolume(), 128);
  // An effect is played first so that a sample can be loaded; otherwise a live count of zero would
  // prove nothing about unloading.
  controller->PlayEffect("popballoon", 0, -1, -1, 0);
  controller->UnloadAllEffects();
  EXPECT_EQ(kit->LiveSamples(), 0);
}

}  // namespace
