// The intro and exit sequence screen driven update by update through its manager: pictures with and
// without fades up to the change of screen, the exit's music fade-out and its one quit request, the
// version label, Escape in every state, tasks, scripts in place of pictures, and a next screen that is
// not registered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/velmar/script/script_fixture.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/script/sequence_screen.h"
#include "velmar/sound/sound_manager.h"

namespace {

struct PictureSpec {
  int32_t duration;
  int32_t flags;
};

class SequenceTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    PutFont("gf_version");
    PutSprite("title/pic0", 16, 12);
    PutSprite("title/pic1", 16, 12);
    PutSprite("title/pic2", 16, 12);
    PutSprite("title/exit", 16, 12);
    source->Put("music/title.xm", std::vector<uint8_t>(300, 3));
    manager = new ScreenManager();
    sequence = new SequenceScreen(nullptr, "gameframe");
    menu = new Screen(nullptr, "MENUSCREEN");
    manager->AddScreen(menu);
    manager->AddScreen(sequence);
    sound = new SoundManager();
    SequenceConfig* config = new SequenceConfig();
    config->manager = manager;
    config->soundManager = sound;
    WideCopy(config->labelFont, u"gf_version");
    config->versionLabelUpdate = 0;
    std::strcpy(config->nextScreen, "MENUSCREEN");
    sequence->SetConfig(config);
  }
  void Destroy() override {
    delete manager;  // and with it every screen
    delete sound;
    gCurrentScreen = nullptr;
  }
  static void WideCopy(char16_t* out, const char16_t* text) {
    while ((*out++ = *text++) != 0) {
    }
  }

  void AddPictures(const std::vector<PictureSpec>& pictures, int32_t list) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      std::u16string path = list == SequencePhaseExit ? u"title/exit.spr" : u"title/pic" + std::u16string(1, u'0' + i % 3) + u".spr";
      EXPECT_EQ(sequence->AddSequencePicture(path.c_str(), pictures[i].duration, list, pictures[i].flags),
                static_cast<int32_t>(i));
    }
  }
  // Updates the current screen until it is no longer the sequence screen; the number of the update that
  // changed it, or 0 when none did within `limit`.
  int32_t UpdatesUntilChange(int32_t limit) {
    for (int32_t update = 1; update <= limit; ++update) {
      gCurrentScreen->Update();
      if (gCurrentScreen != sequence) return update;
    }
    return 0;
  }
  // Every intro picture takes one update to appear, 33 to fade in, its duration (at least one update)
  // and 33 to fade out; then one update finds the list done, one runs the tasks and one changes the
  // screen.
  static int32_t IntroLength(const std::vector<PictureSpec>& pictures) {
    int32_t total = 3;
    for (const PictureSpec& p : pictures) {
      total += 1 + (p.duration > 0 ? p.duration : 1) + ((p.flags & SequenceFadeIn) ? 33 : 0) + ((p.flags & SequenceFadeOut) ? 33 : 0);
    }
    return total;
  }

  ScreenManager* manager = nullptr;
  SequenceScreen* sequence = nullptr;  // owned by the manager
  Screen* menu = nullptr;              // owned by the manager
  SoundManager* sound = nullptr;
};

struct IntroCase {
  const char* name;
  std::vector<PictureSpec> pictures;
};

class SequenceIntroTest : public SequenceTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(SequenceIntroTest, ScreenChangesAfterEveryPictureHadItsTime) {
  AddPictures(GetParam().pictures, SequencePhaseIntro);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  ASSERT_EQ(gCurrentScreen, sequence);
  EXPECT_EQ(sequence->updatePeriod, 20u);
  const int32_t expected = IntroLength(GetParam().pictures);
  EXPECT_EQ(UpdatesUntilChange(expected + 50), expected);
  EXPECT_EQ(gCurrentScreen, menu);
  // Leaving took the scene, its layers and the pictures; no pointer to them is kept.
  EXPECT_EQ(sequence->scene, nullptr);
  EXPECT_EQ(sequence->scenes.count, 0);
  EXPECT_EQ(sequence->scriptLayer, nullptr);
  EXPECT_EQ(sequence->currentPicture, nullptr);
  EXPECT_EQ(sequence->previousPicture, nullptr);
  EXPECT_EQ(sequence->versionLabel, nullptr);
  EXPECT_EQ(TakeQuitRequests(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SequenceIntroTest,
    ::testing::Values(IntroCase{"TheGamesIntro", {{40, SequenceFadeIn}, {80, SequenceFadeIn}}},
                      IntroCase{"OnePictureWithoutFade", {{25, 0}}},
                      IntroCase{"FadeInAndOut", {{10, SequenceFadeIn | SequenceFadeOut}}},
                      IntroCase{"Mixed", {{5, SequenceFadeOut}, {7, 0}, {3, SequenceFadeIn | SequenceFadeOut}}},
                      IntroCase{"ZeroDurationHoldsOneUpdate", {{0, 0}}}, IntroCase{"NoPictures", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture with fade-in appears at alpha 0, gains 1 per update and, once opaque, deletes the picture
// under it; a picture without fade-in shows at once over the previous one, which stays below.
// Leaving in the middle of a fade takes the scene with its pictures and labels: the screen keeps no
// pointer into it, and a later start runs the whole intro again.
TEST_F(SequenceTest, LeavingMidFadeForgetsThePicturesAndALaterStartRunsAgain) {
  AddPictures({{3, 0}, {2, SequenceFadeIn | SequenceFadeOut}}, SequencePhaseIntro);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  for (int i = 0; i < 10; ++i) sequence->Update();  // the second picture is fading in over the first
  ASSERT_NE(sequence->currentPicture, nullptr);
  ASSERT_NE(sequence->previousPicture, nullptr);
  ASSERT_NE(sequence->versionLabel, nullptr);
  ASSERT_EQ(manager->ChangeScreen("MENUSCREEN", 0), 1);
  EXPECT_EQ(sequence->currentPicture, nullptr);
  EXPECT_EQ(sequence->previousPicture, nullptr);
  EXPECT_EQ(sequence->versionLabel, nullptr);
  EXPECT_EQ(sequence->loadingLabel, nullptr);
  EXPECT_EQ(sequence->scriptLayer, nullptr);

  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  EXPECT_EQ(gCurrentScreen, sequence);
  EXPECT_EQ(UpdatesUntilChange(500), IntroLength({{3, 0}, {2, SequenceFadeIn | SequenceFadeOut}}));
  EXPECT_EQ(gCurrentScreen, menu);
}

TEST_F(SequenceTest, PicturesFadeAndReplaceEachOther) {
  AddPictures({{3, 0}, {2, SequenceFadeIn | SequenceFadeOut}, {4, 0}}, SequencePhaseIntro);
  sequence->config->versionLabelUpdate = 100000;
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  SpriteLayer* layer = sequence->scriptLayer;
  sequence->Update();
  Sprite* first = sequence->currentPicture;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->alpha, AlphaOpaque);
  EXPECT_NE(first->flags & ALPHA_LAYER, 0u);
  EXPECT_EQ(layer->Count(), 1);
  for (int i = 0; i < 3; ++i) sequence->Update();  // held 3
  sequence->Update();                              // the second appears
  Sprite* second = sequence->currentPicture;
  EXPECT_EQ(second->alpha, 0);
  EXPECT_EQ(sequence->previousPicture, first);
  EXPECT_EQ(layer->Count(), 2);
  for (int32_t level = 1; level <= 32; ++level) {
    sequence->Update();
    ASSERT_EQ(second->alpha, level);
    ASSERT_EQ(layer->Count(), 2);
  }
  sequence->Update();  // found opaque: the first goes
  EXPECT_EQ(layer->Count(), 1);
  EXPECT_EQ(sequence->previousPicture, nullptr);
  for (int i = 0; i < 2; ++i) sequence->Update();  // held 2
  for (int32_t level = 31; level >= 0; --level) {
    sequence->Update();
    ASSERT_EQ(second->alpha, level);
  }
  sequence->Update();  // found transparent
  sequence->Update();  // the third shows at once over the faded one
  EXPECT_EQ(sequence->currentPicture->alpha, AlphaOpaque);
  EXPECT_EQ(sequence->previousPicture, second);
  EXPECT_EQ(layer->Count(), 2);
  EXPECT_EQ(layer->At(1), sequence->currentPicture);
}

// After the exit pictures the music fades in 33 steps, one every second update, with the volumes
// (32 - k) x v / 32; then the program is asked to quit exactly once, and the music stays off.
TEST_F(SequenceTest, ExitFadesTheMusicOutThenQuitsOnce) {
  const int32_t v = 200;
  sound->Configure(2, v, 192);
  sound->PlayMusic(u"music/title.xm", 256);
  ASSERT_NE(sound->GetMusicModule(), nullptr);
  std::vector<PictureSpec> exitPictures = {{40, SequenceFadeIn | SequenceFadeOut}};
  AddPictures(exitPictures, SequencePhaseExit);
  ASSERT_EQ(manager->ChangeScreen("MENUSCREEN", 0), 1);
  ASSERT_EQ(sequence->BeginExitSequence(), 1);
  kit->calls.clear();

  const int32_t picturesDone = 1 + 33 + 40 + 33 + 1;  // the update that finds the list done
  std::vector<std::string> expected;
  for (int32_t k = 0; k <= 31; ++k) {
    expected.push_back(std::to_string(picturesDone + 2 * (k + 1)) + ": SetModuleMasterVolume m1 " +
                       std::to_string((32 - k) * v / 32));
  }
  expected.push_back(std::to_string(picturesDone + 2 * 33) + ": StopAllModules");
  std::vector<std::string> seen;
  int32_t quitUpdate = 0;
  for (int32_t update = 1; update <= picturesDone + 2 * 33 + 60; ++update) {
    size_t before = kit->calls.size();
    sequence->Update();
    for (size_t i = before; i < kit->calls.size(); ++i) {
      const std::string& call = kit->calls[i];
      if (call.rfind("SetModuleMasterVolume", 0) == 0 || call.rfind("StopAllModules", 0) == 0 ||
          call.rfind("LoadModule", 0) == 0 || call.rfind("StartModule", 0) == 0) {
        seen.push_back(std::to_string(update) + ": " + call);
      }
    }
    int quits = TakeQuitRequests();
    if (quits > 0) {
      EXPECT_EQ(quitUpdate, 0) << "a second quit at " << update;
      EXPECT_EQ(quits, 1);
      quitUpdate = update;
    }
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(quitUpdate, picturesDone + 2 * 33);
  EXPECT_EQ(sound->GetMusicVolume(), 0);
  EXPECT_EQ(sound->GetMusicModule(), nullptr);
  EXPECT_EQ(sequence->versionLabel, nullptr);  // the exit makes no label
  EXPECT_EQ(gCurrentScreen, sequence);
}

TEST_F(SequenceTest, ExitWithoutMusicQuitsWhenThePicturesAreDone) {
  sound->Configure(2, 0, 192);
  AddPictures({{2, 0}}, SequencePhaseExit);
  ASSERT_EQ(sequence->BeginExitSequence(), 1);
  for (int32_t update = 1; update <= 4; ++update) {
    sequence->Update();
    EXPECT_EQ(TakeQuitRequests(), update == 4 ? 1 : 0) << update;
  }
  for (int32_t update = 0; update < 20; ++update) sequence->Update();
  EXPECT_EQ(TakeQuitRequests(), 0);
}

struct LabelCase {
  const char* name;
  int32_t labelUpdate;
  int32_t phase;
  int32_t madeAt;  // the update that makes the label, 0 for never
};

class SequenceLabelTest : public SequenceTest, public ::testing::WithParamInterface<LabelCase> {};

// The label is made at update labelUpdate + 1 of the intro, at alpha 0, and gains 1 on every update
// whose parity count (0 at the first update) is even, up to opaque.
TEST_P(SequenceLabelTest, VersionLabelTimingAndAlpha) {
  const LabelCase& c = GetParam();
  sequence->config->versionLabelUpdate = c.labelUpdate;
  AddPictures({{100, 0}}, c.phase);
  sound->Configure(2, 0, 0);
  ASSERT_EQ(c.phase == SequencePhaseIntro ? sequence->BeginIntroSequence() : sequence->BeginExitSequence(), 1);
  Font reference;
  ASSERT_EQ(reference.Load(u"gf_version", 0), 1);
  char16_t text[] = u"V1.0.0";
  Sprite* expectedText = reference.RenderText(text, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
  ASSERT_NE(expectedText, nullptr);
  const int32_t width = expectedText->w;
  delete expectedText;

  for (int32_t update = 1; update <= 100; ++update) {
    sequence->Update();
    Sprite* label = sequence->versionLabel;
    if (c.madeAt == 0 || update < c.madeAt) {
      ASSERT_EQ(label, nullptr) << update;
      continue;
    }
    ASSERT_NE(label, nullptr) << update;
    int32_t steps = 0;
    for (int32_t parity = c.madeAt - 1; parity <= update - 1; ++parity) steps += parity % 2 == 0;
    ASSERT_EQ(label->alpha, steps < 32 ? steps : 32) << update;
    if (update == c.madeAt) {
      EXPECT_EQ(label->x, BackBufferWidth - width - 5);
      EXPECT_EQ(label->y, 5);
      EXPECT_EQ(label->z, 1000u);
      EXPECT_NE(label->flags & ALPHA_LAYER, 0u);
      EXPECT_EQ(label->layer, sequence->scriptLayer);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Timings, SequenceLabelTest,
                         ::testing::Values(LabelCase{"AtTheFirstUpdate", 0, SequencePhaseIntro, 1},
                                           LabelCase{"Later", 5, SequencePhaseIntro, 6},
                                           LabelCase{"OddLater", 6, SequencePhaseIntro, 7},
                                           LabelCase{"BeyondTheIntro", 1000, SequencePhaseIntro, 0},
                                           LabelCase{"NeverInTheExit", 0, SequencePhaseExit, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, LabelsArePlacedByTheDisplayWidth) {
  DisplaySurface surface;
  surface.width = 200;
  sequence->config->display = &surface;
  AddPictures({{10, 0}}, SequencePhaseIntro);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  sequence->Update();
  ASSERT_NE(sequence->versionLabel, nullptr);
  EXPECT_EQ(sequence->versionLabel->x, 200 - sequence->versionLabel->w - 5);
  sequence->CreateLoadingLabel(sequence->scriptLayer, u"gf_version");
  ASSERT_NE(sequence->loadingLabel, nullptr);
  EXPECT_EQ(sequence->loadingLabel->x, 200 - sequence->loadingLabel->w - 5);
  EXPECT_EQ(sequence->loadingLabel->z, 100u);
  EXPECT_EQ(sequence->loadingLabel->alpha, AlphaOpaque);
  sequence->config->display = nullptr;
}

class SequenceEscapeTest : public SequenceTest, public ::testing::WithParamInterface<int32_t> {};

// Escape asks to quit in every state, once; the screen then does nothing more (no change of screen, no
// music step) while the close message is on its way.
TEST_P(SequenceEscapeTest, EscapeQuitsOnceInEveryState) {
  sound->Configure(2, 160, 160);
  AddPictures({{3, SequenceFadeIn}}, SequencePhaseIntro);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  sequence->Update();
  sequence->state = GetParam();
  sequence->savedMusicVolume = 160;
  EXPECT_EQ(sequence->OnKey(InputKeyUp, GameKeyEscape, 27), 1);
  EXPECT_EQ(sequence->OnKey(InputKeyDown, GameKeyReturn, 13), 1);
  EXPECT_EQ(sequence->OnPointer(InputPenDown, 10, 10), 1);
  EXPECT_EQ(TakeQuitRequests(), 0);
  EXPECT_EQ(sequence->OnKey(InputKeyDown, GameKeyEscape, 27), 1);
  EXPECT_EQ(TakeQuitRequests(), 1);
  EXPECT_EQ(sequence->OnKey(InputKeyDown, GameKeyEscape, 27), 1);
  kit->calls.clear();
  for (int i = 0; i < 80; ++i) gCurrentScreen->Update();
  EXPECT_EQ(TakeQuitRequests(), 0);
  EXPECT_EQ(gCurrentScreen, sequence);
  EXPECT_EQ(sound->GetMusicVolume(), 160);
  EXPECT_TRUE(kit->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(States, SequenceEscapeTest, ::testing::Range(1, 15),
                         [](const auto& info) { return "State" + std::to_string(info.param); });

TEST_F(SequenceTest, UnregisteredNextScreenIsTriedAgainEveryUpdate) {
  std::strcpy(sequence->config->nextScreen, "NOWHERE");
  sequence->config->nextParameter = 7;
  AddPictures({{2, 0}}, SequencePhaseIntro);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  EXPECT_EQ(UpdatesUntilChange(40), 0);
  EXPECT_EQ(sequence->state, SequenceChangeScreen);
  struct Target : Screen {
    using Screen::Screen;
    void Enter(int32_t param) override { entered = param; }
    int32_t entered = -1;
  };
  Target* target = new Target(nullptr, "NOWHERE");
  manager->AddScreen(target);
  gCurrentScreen->Update();
  EXPECT_EQ(gCurrentScreen, target);
  EXPECT_EQ(target->entered, 7);
}

struct TaskRecord {
  void* first;
  void* second;
  bool labelShown;
  SequenceTask* task;
};
std::vector<TaskRecord> gTaskRecords;
SequenceScreen* gTaskScreen = nullptr;

void RecordTask(void* first, void* second, SequenceTask* task) {
  gTaskRecords.push_back({first, second, gTaskScreen->loadingLabel != nullptr, task});
}

// A task after an intro picture runs on its own update, under the label when it asks for it; the tasks
// left at the end of the list all run in one update before the change of screen. The two stand-in
// arguments become the picture layer and the picture shown.
TEST_F(SequenceTest, TasksRunBetweenPicturesWithTheirLabel) {
  gTaskRecords.clear();
  gTaskScreen = sequence;
  AddPictures({{1, 0}}, SequencePhaseIntro);
  int dummy = 0;
  EXPECT_EQ(sequence->AddSequenceTask(RecordTask, SequenceArgPictureLayer, SequenceArgCurrentPicture, 1), 0);
  EXPECT_EQ(sequence->AddSequenceTask(RecordTask, &dummy, nullptr, 0), 1);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  std::vector<int32_t> states;
  for (int32_t update = 1; update <= 6; ++update) {
    gCurrentScreen->Update();
    states.push_back(sequence->state);
    if (update == 4) {
      ASSERT_EQ(gTaskRecords.size(), 1u);
      EXPECT_EQ(gTaskRecords[0].first, sequence->scriptLayer);
      EXPECT_EQ(gTaskRecords[0].second, sequence->currentPicture);
      EXPECT_TRUE(gTaskRecords[0].labelShown);
      EXPECT_EQ(gTaskRecords[0].task, sequence->tasks.data[0]);
      EXPECT_EQ(sequence->loadingLabel, nullptr);
    }
  }
  EXPECT_EQ(states, (std::vector<int32_t>{5, 6, 8, 1, 4, 11}));
  ASSERT_EQ(gTaskRecords.size(), 2u);
  EXPECT_EQ(gTaskRecords[1].first, &dummy);
  EXPECT_FALSE(gTaskRecords[1].labelShown);
  gCurrentScreen->Update();
  EXPECT_EQ(gCurrentScreen, menu);
  gTaskScreen = nullptr;
}

// A phase may play a script: it runs until it raises CHANGESCREEN; the intro then changes screen, the
// exit asks to quit once.
TEST_F(SequenceTest, ScriptPhaseEndsOnItsEvent) {
  Put("intro.cut", "[MAIN]\n3 = SET, EVENT, \"CHANGESCREEN\"\n");
  sequence->SetSequenceScript(SequencePhaseIntro, u"intro.cut");
  sequence->SetSequenceScript(SequencePhaseExit, u"intro.cut");
  EXPECT_EQ(sequence->GetSequencePicture(0), nullptr);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  EXPECT_EQ(UpdatesUntilChange(20), 7);

  ASSERT_EQ(sequence->BeginExitSequence(), 1);
  for (int32_t update = 1; update <= 20; ++update) {
    sequence->Update();
    EXPECT_EQ(TakeQuitRequests(), update == 6 ? 1 : 0) << update;
  }
}

TEST_F(SequenceTest, ScriptEndFileQuitsOnceAndTheScreenRests) {
  Put("bye.cut", "[MAIN]\n2 = END, FILE\n");
  sequence->SetSequenceScript(SequencePhaseIntro, u"bye.cut");
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  for (int32_t update = 1; update <= 10; ++update) {
    sequence->Update();
    EXPECT_EQ(TakeQuitRequests(), update == 4 ? 1 : 0) << update;
  }
  EXPECT_EQ(sequence->state, SequenceIdle);
  sequence->OnKey(InputKeyDown, GameKeyEscape, 27);
  EXPECT_EQ(TakeQuitRequests(), 0);
}

// A script loaded while pictures and labels are up clears the shared layer: the screen forgets the
// pictures it held and goes on without touching them.
TEST_F(SequenceTest, ScriptLoadedOverPicturesLeavesNoDanglingPicture) {
  PutSprite("ball", 8, 8);
  Put("over.cut", "[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n");
  std::vector<PictureSpec> pictures = {{5, SequenceFadeIn}, {5, SequenceFadeIn | SequenceFadeOut}};
  AddPictures(pictures, SequencePhaseIntro);
  ASSERT_EQ(sequence->BeginIntroSequence(), 1);
  for (int i = 0; i < 45; ++i) sequence->Update();  // the second picture is fading in over the first
  ASSERT_NE(sequence->previousPicture, nullptr);
  ASSERT_EQ(sequence->LoadScript(u"over.cut"), 1);
  EXPECT_EQ(sequence->currentPicture, nullptr);
  EXPECT_EQ(sequence->previousPicture, nullptr);
  EXPECT_EQ(sequence->versionLabel, nullptr);
  // Found opaque at once (1), held (5), found faded out at once (1), then the end of the list (3).
  EXPECT_EQ(UpdatesUntilChange(200), 10);
}

}  // namespace
