#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "device/headless/audio_recording_kit.h"
#include "game/nameentry/name_screen.h"
#include "tests/game/menu/game_screen_fixture.h"
#include "tests/support/fatal_text.h"
#include "tests/support/ini_text_edit.h"
#include "tools/format_writers/ui_writer.h"
#include "tools/format_writers/wav_writer.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

constexpr int32_t BalloonW = 10, BalloonH = 12;
constexpr int32_t TableX = 20, TableY = 20, InRow = 9, DiffX = 30, DiffY = 30;
constexpr int32_t CharDiffX = 1, CharDiffY = -1;
constexpr int32_t NameX = 160, NameY = 200;

class NameScreenTest : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    AddSprite("nameenter/balloon.spr", "balloon.bmp", BalloonW, BalloonH, 6, true);
    for (int k = 1; k <= 6; ++k) {
      AddSprite("balloon/balloon" + std::to_string(k) + "_piece.spr", "piece" + std::to_string(k) + ".bmp", 3, 3, 1);
    }
    UiWriter ui;
    ui.Section("PAGE_MAIN");
    ui.Picture("BUTTON", "BACK", "ui/button.spr", 290, 220, 1);
    files->Put("nameenter/ui.ini", ui.Text());
  }

  void PutLayout(int32_t itemsInRow = InRow) {
    IniWriter layout;
    layout.Section("LAYOUT");
    layout.Line("tablex", {std::to_string(TableX)});
    layout.Line("tabley", {std::to_string(TableY)});
    layout.Line("iteminrow", {std::to_string(itemsInRow)});
    layout.Line("diffx", {std::to_string(DiffX)});
    layout.Line("diffy", {std::to_string(DiffY)});
    layout.Line("chardiffx", {std::to_string(CharDiffX)});
    layout.Line("chardiffy", {std::to_string(CharDiffY)});
    layout.Line("name", {std::to_string(NameX), std::to_string(NameY), IniQuoted("namefont")});
    layout.Line("charfont", {IniQuoted("uifont")});
    layout.Line("balloonfile", {IniQuoted("nameenter/balloon.spr")});
    layout.Line("music", {IniQuoted("name.xm")});
    files->Put("nameenter/layout.ini", layout.Text());
  }

  void Start() {
    StartGame([](DisplaySurface* d) -> Screen* { return new NameScreen(d, "NAMESCREEN"); }, "NAMESCREEN");
    names = static_cast<NameScreen*>(tested);
    gGame->profile.freshProfile = 1;
    ASSERT_EQ(gGame->ChangeScreen("NAMESCREEN", 0), 1);
  }
  // Updates until the last balloon is in place (input is taken from then on).
  void UntilArrived() {
    for (int i = 0; i < 1000 && !names->balloons[names->balloons.count - 1]->arrived; ++i) names->Update();
    ASSERT_TRUE(names->balloons[names->balloons.count - 1]->arrived);
    TakePlayedEffects();
  }
  void TapBalloon(int32_t index) {
    const Sprite* b = names->balloons[index]->balloon;
    Tap(names, b->x + b->w / 2, b->y + b->h / 2);
  }
  std::string Name() const { return std::string(gGame->profile.name); }
  std::string ShownName() const { return ReadText(names->nameSprite); }

  NameScreen* names = nullptr;
};

TEST_F(NameScreenTest, EnterStartsTheCareerWithTheLetterGrid) {
  PutLayout();
  Start();
  // The profile was reset and written, then marked as begun in memory.
  ASSERT_GE(files->Writes("profile.dat"), 1);
  EXPECT_EQ(SavedField("profile.dat", 28), 1);
  EXPECT_EQ(gGame->profile.freshProfile, 0);
  EXPECT_EQ(Name(), "PLAYER");
  EXPECT_EQ(names->nameLength, 6);
  EXPECT_EQ(ShownName(), "PLAYER");
  EXPECT_EQ(names->nameSprite->x, NameX - names->nameSprite->w / 2);
  EXPECT_EQ(names->nameSprite->y, NameY - names->nameSprite->h / 2);
  EXPECT_EQ(names->state, NameStateEntering);
  ASSERT_NE(gGame->soundManager->musicFileName, nullptr);
  EXPECT_EQ(std::u16string(gGame->soundManager->musicFileName), u"music\\name.xm");

  ASSERT_EQ(names->balloons.count, NameBalloonCount);
  for (int32_t i = 0; i < NameBalloonCount; ++i) {
    SCOPED_TRACE(i);
    LetterBalloon* b = names->balloons[i];
    const std::string letter(1, static_cast<char>('A' + i));
    EXPECT_EQ(std::string(b->text), letter);
    EXPECT_EQ(ReadText(b->letter), letter);
    EXPECT_EQ(b->homeX, TableX + (i % InRow) * DiffX);
    EXPECT_EQ(b->homeY, TableY + (i / InRow) * DiffY);
    EXPECT_EQ(b->balloon->y, BackBufferHeight);
    EXPECT_EQ(b->colour, b->balloon->frame);
    EXPECT_GE(b->colour, 0);
    EXPECT_LE(b->colour, 5);
    EXPECT_EQ(b->letter->x, b->balloon->x + BalloonW / 2 - b->letter->w / 2 + CharDiffX);
    EXPECT_EQ(b->letter->y, b->balloon->y + BalloonH / 2 - b->letter->h / 2 + CharDiffY);
    EXPECT_LE(b->speed, -12 * 25 * 256);
    EXPECT_GE(b->speed, -18 * 25 * 256);
  }
}

TEST_F(NameScreenTest, BalloonsRiseToTheirPlacesAndCircleThere) {
  PutLayout();
  Start();
  // Taps are ignored until the last balloon has arrived.
  int updates = 0;
  while (!names->balloons[NameBalloonCount - 1]->arrived && updates < 1000) {
    EXPECT_EQ(names->OnPointer(InputPenDown, 0, 0), 0);
    names->Update();
    ++updates;
  }
  ASSERT_LT(updates, 1000);
  // Arrived balloons circle their home, neighbours in opposite senses, one circle in 60 updates (whole
  // pixels truncated toward zero, hence the tolerance).
  // (The other balloons may still be on their way: each arrives in its own time.)
  for (int step = 0; step < 70; ++step) {
    std::vector<int32_t> arrivedBefore;
    for (LetterBalloon* b : names->balloons) arrivedBefore.push_back(b->arrived);
    names->Update();
    for (int32_t i = 0; i < NameBalloonCount; ++i) {
      LetterBalloon* b = names->balloons[i];
      if (!arrivedBefore[i]) {
        // Still rising, or arriving in this update: at or above its place once arrived.
        if (b->arrived) {
          EXPECT_LE(b->balloon->y, b->homeY);
        }
        continue;
      }
      const double phase = b->phase / 65536.0 * M_PI / 180.0;
      const double amplitude = b->amplitude / 65536.0;
      const double sx = i % 2 == 0 ? std::sin(phase) : std::cos(phase);
      const double sy = i % 2 == 0 ? std::cos(phase) : std::sin(phase);
      EXPECT_NEAR(b->balloon->x, b->homeX + amplitude * sx, 1.1) << i;
      EXPECT_NEAR(b->balloon->y, b->homeY + amplitude * sy, 1.1) << i;
      // Earlier balloons are drawn above later ones, each letter on its balloon.
      EXPECT_EQ(b->balloon->z, static_cast<uint32_t>(NameBalloonCount - i));
      EXPECT_EQ(b->letter->z, b->balloon->z);
    }
  }
  EXPECT_EQ(names->balloons[0]->phaseStep * 60, 360 << 16);
}

TEST_F(NameScreenTest, LetterTapsAppendUpToSevenLettersAndTheLastBalloonDeletes) {
  PutLayout();
  Start();
  UntilArrived();
  // The first letter goes behind "PLAYER".
  TapBalloon(0);
  EXPECT_EQ(Name(), "PLAYERA");
  EXPECT_EQ(ShownName(), "PLAYERA");
  EXPECT_EQ(names->bursts.PieceCount(), 7);
  EXPECT_TRUE(Contains(TakePlayedEffects(), "sfx/popballoon.wav"));
  // The tapped balloon starts again from the bottom edge.
  EXPECT_EQ(names->balloons[0]->arrived, 0);
  EXPECT_EQ(names->balloons[0]->balloon->y, BackBufferHeight);

  // An eighth letter still pops and relaunches, but the name stays.
  TapBalloon(1);
  EXPECT_EQ(Name(), "PLAYERA");
  EXPECT_EQ(names->bursts.PieceCount(), 14);
  EXPECT_EQ(names->balloons[1]->arrived, 0);
  EXPECT_TRUE(Contains(TakePlayedEffects(), "sfx/popballoon.wav"));

  // The delete balloon takes letters back and neither bursts nor moves.
  LetterBalloon* del = names->balloons[NameBalloonCount - 1];
  const int32_t x = del->balloon->x, y = del->balloon->y;
  const char* expected[] = {"PLAYER", "PLAYE", "PLAY", "PLA", "PL", "P", ""};
  for (const char* e : expected) {
    TapBalloon(NameBalloonCount - 1);
    EXPECT_EQ(Name(), e);
    EXPECT_EQ(ShownName(), e);
    const std::vector<std::string> played = TakePlayedEffects();
    EXPECT_TRUE(Contains(played, "sfx/popballoon1.wav") || Contains(played, "sfx/popballoon2.wav"));
  }
  EXPECT_EQ(names->bursts.PieceCount(), 14);
  EXPECT_EQ(del->balloon->x, x);
  EXPECT_EQ(del->balloon->y, y);
  EXPECT_EQ(del->arrived, 1);
  // Deleting on an empty name does nothing at all.
  TapBalloon(NameBalloonCount - 1);
  EXPECT_EQ(Name(), "");
  EXPECT_TRUE(TakePlayedEffects().empty());

  // A name of one's own: Q, U, I.
  for (int32_t letter : {'Q', 'U', 'I'}) TapBalloon(letter - 'A');
  EXPECT_EQ(Name(), "QUI");
  EXPECT_EQ(names->nameLength, 3);
}

TEST_F(NameScreenTest, TapsHitBalloonsByTheirPixels) {
  PutLayout();
  Start();
  UntilArrived();
  // The top-left pixel of the balloon picture is transparent.
  const Sprite* b = names->balloons[4]->balloon;
  Tap(names, b->x, b->y);
  EXPECT_EQ(Name(), "PLAYER");
  EXPECT_EQ(names->bursts.PieceCount(), 0);
  Tap(names, b->x + 1, b->y);
  EXPECT_EQ(Name(), "PLAYERE");
}

TEST_F(NameScreenTest, BackAcceptsTheNameThenEveryBalloonBurstsAndThePuzzleStarts) {
  PutLayout();
  Start();
  UntilArrived();
  for (int i = 0; i < 6; ++i) TapBalloon(NameBalloonCount - 1);
  ASSERT_EQ(Name(), "");
  TakePlayedEffects();
  Click(names, names->pages, "BACK");
  // An empty name becomes "PLAYER" again.
  EXPECT_EQ(Name(), "PLAYER");
  EXPECT_EQ(names->done, 1);
  EXPECT_TRUE(Contains(TakePlayedEffects(), "sfx/popname.wav"));
  // Nothing is taken after "BACK".
  EXPECT_EQ(names->OnPointer(InputPenDown, 0, 0), 0);

  // One balloon bursts per update.
  for (int32_t k = 1; k <= NameBalloonCount; ++k) {
    names->Update();
    EXPECT_EQ(names->balloons.count, NameBalloonCount - k);
  }
  EXPECT_TRUE(Contains(TakePlayedEffects(), "sfx/popballoon.wav"));
  EXPECT_EQ(names->state, NameStateEntering);
  // Then the pieces die away, the picture fades to black and the puzzle starts.
  int updates = 0;
  while (names->state == NameStateEntering && updates < 100) {
    EXPECT_GT(names->bursts.PieceCount(), 0);
    names->Update();
    ++updates;
  }
  EXPECT_EQ(names->state, NameStateFadingOut);
  EXPECT_EQ(names->bursts.PieceCount(), 0);
  files->writes.clear();
  for (int i = 0; i < 33; ++i) names->Update();
  EXPECT_EQ(names->fader->level, FadeLevelMax);
  EXPECT_EQ(names->state, NameStateLeaving);
  EXPECT_EQ(gCurrentScreen, names);
  names->Update();
  EXPECT_EQ(gCurrentScreen, stubs["PUZZLESCREEN"]);
  ASSERT_EQ(files->Writes("profile.dat"), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(files->written["profile.dat"].data())), "PLAYER");
  EXPECT_EQ(SavedField("profile.dat", 28), 0);
}

TEST_F(NameScreenTest, BackRightAwayKeepsPlayer) {
  PutLayout();
  Start();
  UntilArrived();
  Click(names, names->pages, "BACK");
  EXPECT_EQ(Name(), "PLAYER");
  EXPECT_EQ(names->done, 1);
}

TEST_F(NameScreenTest, LayoutWithoutARowWidthPutsOneBalloonPerRow) {
  PutLayout(0);
  Start();
  ASSERT_EQ(names->balloons.count, NameBalloonCount);
  for (int32_t i = 0; i < NameBalloonCount; ++i) {
    EXPECT_EQ(names->balloons[i]->homeX, TableX);
    EXPECT_EQ(names->balloons[i]->homeY, TableY + i * DiffY);
  }
}

TEST_F(NameScreenTest, WithoutALayoutBackStillStartsTheCareer) {
  Start();
  EXPECT_EQ(names->balloons.count, 0);
  EXPECT_EQ(names->nameSprite, nullptr);
  Click(names, names->pages, "BACK");
  EXPECT_EQ(Name(), "PLAYER");
  for (int i = 0; i < 40 && gCurrentScreen == names; ++i) names->Update();
  EXPECT_EQ(gCurrentScreen, stubs["PUZZLESCREEN"]);
}

// The pieces of a burst are of the balloon's colour: a tapped letter's at the stylus, and each of the
// bursts after "BACK".
TEST_F(NameScreenTest, BurstPiecesTakeTheBalloonsColour) {
  PutLayout();
  Start();
  UntilArrived();
  auto expectKind = [this](int32_t from, int32_t colour) {
    ASSERT_EQ(names->bursts.PieceCount(), from + BurstPiecesPerSpawn);
    for (int32_t p = from; p < from + BurstPiecesPerSpawn; ++p) {
      EXPECT_EQ(names->bursts.pieces[p]->sprite->description,
                names->bursts.templates[colour % BurstKindCount]->description);
    }
  };
  int32_t tapped = -1;
  for (int32_t i = 0; i + 1 < NameBalloonCount && tapped < 0; ++i) {
    if (names->balloons[i]->colour > 0) tapped = i;
  }
  ASSERT_GE(tapped, 0);
  TapBalloon(tapped);
  expectKind(0, names->balloons[tapped]->colour);
  names->bursts.Clear();
  Click(names, names->pages, "BACK");
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t colour = names->balloons[0]->colour;
    const int32_t before = names->bursts.PieceCount();
    names->Update();
    expectKind(before, colour);
  }
}

// After "BACK" a burst plays "popballoon" only when the last pop has stopped playing: with every
// channel reported busy only the first burst is heard, with every channel free each one is.
TEST_F(NameScreenTest, BurstsPopOnlyWhenTheLastPopHasEnded) {
  for (int busy : {1, 0}) {
    SCOPED_TRACE(busy);
    TearDown();
    SetUp();
    files->Put("sfx/popballoon.wav", MakeConstantWav(11025, 100, 1000));
    PutLayout();
    Start();
    UntilArrived();
    Click(names, names->pages, "BACK");
    RecordingAudioKit* kit = HeadlessAudioKit();
    kit->playingOverride = busy;
    const size_t mark = kit->calls.size();
    for (int32_t k = 0; k < NameBalloonCount; ++k) names->Update();
    int plays = 0;
    for (size_t c = mark; c < kit->calls.size(); ++c) plays += kit->calls[c].rfind("PlaySample ", 0) == 0;
    EXPECT_EQ(plays, busy ? 1 : NameBalloonCount);  // busy: only the first, on no channel yet
    kit->playingOverride = -1;
  }
}

// The sway angle is kept within a full turn however long the player takes.
TEST_F(NameScreenTest, SwayAngleStaysWithinAFullTurn) {
  PutLayout();
  Start();
  for (int i = 0; i < 200; ++i) {
    names->Update();
    for (const LetterBalloon* b : names->balloons) {
      ASSERT_GE(b->phase, 0);
      ASSERT_LT(b->phase, 360 * 65536);
    }
  }
}

TEST_F(NameScreenTest, APageFileWithoutItsPageOrMissingIsTheMissingFileReportOfTheFile) {
  // Without "PAGE_MAIN" there is no "BACK": the name could never be accepted.
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "missing" : "without its page");
    RestartExpectingAFatalReport();
    PutLayout();
    const std::string text = files->Text("nameenter/ui.ini");
    if (whole) {
      files->Remove("nameenter/ui.ini");
    } else {
      const std::string edited = IniWithoutSection(text, "PAGE_MAIN");
      ASSERT_NE(edited, text);
      files->Put("nameenter/ui.ini", edited);
    }
    StartGame([](DisplaySurface* d) -> Screen* { return new NameScreen(d, "NAMESCREEN"); }, "NAMESCREEN");
    EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("NAMESCREEN", 0); }),
              whole ? u"Failed to open file:\nnameenter/ui.ini\nexiting application."
                    : u"Failed to open file:\nnameenter/ui.ini: PAGE_MAIN\nexiting application.");
  }
}

TEST_F(NameScreenTest, AnEmptyOrAbsentBalloonFileIsTheMissingFileReportOfTheLayoutFileAndKey) {
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "absent" : "empty");
    RestartExpectingAFatalReport();
    PutLayout();
    const std::string layout = files->Text("nameenter/layout.ini");
    const std::string edited = IniWithKeyBlanked(layout, "balloonfile", remove);
    ASSERT_NE(edited, layout);
    files->Put("nameenter/layout.ini", edited);
    StartGame([](DisplaySurface* d) -> Screen* { return new NameScreen(d, "NAMESCREEN"); }, "NAMESCREEN");
    EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("NAMESCREEN", 0); }),
              u"Failed to open file:\nnameenter/layout.ini: balloonfile\nexiting application.");
  }
}

// A layout without a font's name is the missing-file report of the layout file and the key, as every other key
// of it: the name's font (the third value of "name"), the letters' font, or the whole [LAYOUT] gone.
TEST_F(NameScreenTest, AMissingFontNameIsTheMissingFileReportOfTheLayoutFileAndKey) {
  struct Case {
    const char* what;
    std::string (*edit)(const std::string& layout);
    const char16_t* report;
  };
  const Case cases[] = {
      {"charfont removed", [](const std::string& t) { return IniWithKeyBlanked(t, "charfont", true); },
       u"Failed to open file:\nnameenter/layout.ini: charfont\nexiting application."},
      {"charfont empty", [](const std::string& t) { return IniWithKeyBlanked(t, "charfont", false); },
       u"Failed to open file:\nnameenter/layout.ini: charfont\nexiting application."},
      {"name removed", [](const std::string& t) { return IniWithKeyBlanked(t, "name", true); },
       u"Failed to open file:\nnameenter/layout.ini: name\nexiting application."},
      {"name's font empty",
       [](const std::string& t) {
         std::string edited = t;
         const size_t at = edited.find("\"namefont\"");
         if (at != std::string::npos) edited.replace(at, 10, "\"\"");
         return edited;
       },
       u"Failed to open file:\nnameenter/layout.ini: name\nexiting application."},
      {"no [LAYOUT]", [](const std::string& t) { return IniWithoutSection(t, "LAYOUT"); },
       u"Failed to open file:\nnameenter/layout.ini: name\nexiting application."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartExpectingAFatalReport();
    PutLayout();
    const std::string layout = files->Text("nameenter/layout.ini");
    const std::string edited = c.edit(layout);
    ASSERT_NE(edited, layout);
    files->Put("nameenter/layout.ini", edited);
    StartGame([](DisplaySurface* d) -> Screen* { return new NameScreen(d, "NAMESCREEN"); }, "NAMESCREEN");
    EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("NAMESCREEN", 0); }), c.report);
  }
}

}  // namespace
