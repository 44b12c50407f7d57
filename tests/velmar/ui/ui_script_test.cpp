// UI scripts: the frame-keyed schedule, the commands, CHANGEPAGE ending a script, focus scripts and the
// input a running script blocks.
#include <string>

#include "ui_fixture.h"

namespace {

// Checks the scripts a UI page can run: their schedule, their commands and the input they hold
// back. Each test writes script sections with a UiWriter, has LoadWithScripts join them to the
// same two pages and show PAGE_S, then starts a script by name or through input and moves time on
// with Update, one frame a call. Frame numbers start at 0, so a line at frame n runs in update n +
// 1. Elements are looked up after loading, since they belong to the loaded pages.
class UiScriptTest : public UiTest {
 protected:
  // PAGE_S: a four-frame sprite "s" at (10, 20), buttons "b1" and "b2", a text "t"; PAGE_T: one button.
  // The scripts are appended by the caller.
  UiPageManager* LoadWithScripts(const UiWriter& scripts) {
    std::string four = PutSprite("four", 20, 10, 4);
    // Buttons use the three frames by state: 0 plain, 1 focused, 2 pressed.
    std::string button = PutSprite("btn", 20, 10, 3);
    UiWriter ui;
    ui.Section("PAGE_S").Picture("SPRITE", "s", four, 10, 20, 0);
    ui.Picture("BUTTON", "b1", button, 100, 100, 0, "onb1").Picture("BUTTON", "b2", button, 150, 100, 0);
    ui.Text("t", "SHOW", "small", -1, 200, 0, "0", 300, "", "AB");
    ui.Section("PAGE_T").Picture("BUTTON", "t1", button, 0, 0, 0);
    LoadUi(ui.Text() + scripts.Text());
    // Showing PAGE_S puts the focus on b1, its first button; the input and focus tests start from
    // that.
    manager_->ChangePage("PAGE_S", 0);
    return manager_;
  }
  // Steps until the script ends; the number of steps.
  static int32_t RunToEnd(UiPageManager* m) {
    int32_t steps = 0;
    // The limit keeps a script that never ends from hanging the test. With no script running the
    // result is 0.
    while (m->scriptRunning && steps < 1000) {
      m->Update();
      ++steps;
    }
    return steps;
  }
};

// The line for frame 10 stands first in the section and still runs last: the frame number decides,
// not the place in the file.
TEST_F(UiScriptTest, LinesRunInTheStepOfTheirFrame) {
  UiWriter scripts;
  scripts.Section("run").At("10", "SETALPHA", {UiQ("s"), "20"}).At("0", "SETALPHA", {UiQ("s"), "5"});
  UiPageManager* m = LoadWithScripts(scripts);
  UiElement* s = m->FindElement("s");
  m->StartScript("RUN");  // section names without regard to case
  ASSERT_EQ(m->scriptRunning, 1);
  m->Update();
  EXPECT_EQ(s->sprite->alpha, 5);
  // Updates 2 to 10 are frames 1 to 9, which have no lines; the script has to stay running through
  // the gap.
  for (int32_t step = 2; step <= 10; ++step) {
    m->Update();
    EXPECT_EQ(s->sprite->alpha, 5) << step;
    EXPECT_EQ(m->scriptRunning, 1);
  }
  // Update 11 is frame 10. It runs the last line and ends the script in the same step.
  m->Update();
  EXPECT_EQ(s->sprite->alpha, 20);
  EXPECT_EQ(m->scriptRunning, 0);
}

// The sums show the order: SETPOS to (40, 50), then steps of 2.5 and 0.5 give x 43, and one step
// of -1 gives y 49. If SETPOS ran last, the increments would be lost.
TEST_F(UiScriptTest, LinesOfOneFrameRunInFileOrder) {
  UiWriter scripts;
  scripts.Section("order");
  scripts.At("3", "SETPOS", {UiQ("s"), "40", "50"});
  scripts.At("3", "INCPOS", {UiQ("s"), UiQ("2.5"), UiQ("-1")});
  scripts.At("3", "INCPOS", {UiQ("s"), UiQ("0.5"), "7"});  // unquoted: 0
  scripts.At("05", "SETPOS", {UiQ("s"), "0", "0"});         // never reads back as frame 5
  scripts.At("6", "SETALPHA", {UiQ("s"), "9"});
  UiPageManager* m = LoadWithScripts(scripts);
  UiElement* s = m->FindElement("s");
  m->StartScript("order");
  for (int32_t step = 1; step <= 3; ++step) m->Update();
  EXPECT_EQ(s->sprite->x, 10);  // frame 3 is the fourth step
  m->Update();
  // Element positions are fixed point, 65536 to a pixel, so the two fractions add up to exactly 3.
  EXPECT_EQ(s->x, 40 * 65536 + 3 * 65536);
  EXPECT_EQ(s->y, 50 * 65536 - 65536);
  EXPECT_EQ(s->sprite->x, 43);
  EXPECT_EQ(s->sprite->y, 49);
  // Four updates have done frames 0 to 3, which leaves frames 4, 5 and 6.
  EXPECT_EQ(RunToEnd(m), 3);
  EXPECT_EQ(s->sprite->x, 43);  // the "05" line did nothing
  EXPECT_EQ(s->sprite->alpha, 9);
}

TEST_F(UiScriptTest, ChangePageEndsTheScript) {
  UiWriter scripts;
  // t1 is a button of the new page, so the frame 5 line would find its element if the script
  // outlived the page change. The ten updates below go well past that frame.
  scripts.Section("go").At("2", "CHANGEPAGE", {UiQ("PAGE_T"), "0"}).At("5", "SETALPHA", {UiQ("t1"), "3"});
  scripts.Section("late").At("0", "CHANGEPAGE", {UiQ("PAGE_T"), "11"});
  scripts.Section("fade").At("0", "CHANGEPAGE", {UiQ("PAGE_T"), "FADE_EFFECT"});
  UiPageManager* m = LoadWithScripts(scripts);
  m->StartScript("go");
  m->Update();
  m->Update();
  EXPECT_EQ(m->currentPage, m->FindPage("PAGE_S"));
  m->Update();
  EXPECT_EQ(m->currentPage, m->FindPage("PAGE_T"));
  EXPECT_EQ(m->scriptRunning, 0);
  for (int32_t i = 0; i < 10; ++i) m->Update();
  EXPECT_EQ(m->FindElement("t1")->sprite->alpha, 32);

  m->ChangePage("PAGE_S", 0);
  m->StartScript("late");  // a transition number above 10 changes at once
  m->Update();
  EXPECT_EQ(m->currentPage, m->FindPage("PAGE_T"));
  EXPECT_EQ(m->transition, 0);

  m->ChangePage("PAGE_S", 0);
  m->StartScript("fade");
  m->Update();
  // The script is over although the transition it asked for is still set.
  EXPECT_EQ(m->transition, 1);
  EXPECT_EQ(m->scriptRunning, 0);
}

// Each row starts from a fresh load, with s at frame 0, (10, 20), alpha 32 and zoom 1024, and
// lists the whole state expected afterwards. So a row also catches a command that changes a value
// it should leave alone.
TEST_F(UiScriptTest, CommandsChangeTheNamedElement) {
  struct Case {
    std::vector<std::string> line;  // command and arguments at frame 0
    int32_t frame, x, y, alpha, zoom;
    int32_t updates;  // further updates after the line ran
  };
  // Zoom keeps the sprite's centre, (20, 25), in place. At 2048 the 20 by 10 picture becomes 40 by
  // 20, so its corner moves to 20 - 20 = 0 and 25 - 10 = 15.
  const int32_t z2x = 20 / 2 + 10 - (20 * 2048 >> 10) / 2;  // sprite corner at zoom 2048
  const int32_t z2y = 5 + 20 - (10 * 2048 >> 10) / 2;
  // Rules behind the rows: SETPHASE ignores a phase outside 0 to 3; INCPHASE by -1 from 0 wraps to
  // 3 with TRUE and stays at 0 with FALSE; -1 in BLENDPOS keeps that axis, so (50, -1) ends at
  // (50, 20); a blend over 0 or fewer steps changes nothing.
  const Case cases[] = {
      {{"SETPHASE", UiQ("s"), "3"}, 3, 10, 20, 32, 1024, 0},
      {{"SETPHASE", UiQ("s"), "4"}, 0, 10, 20, 32, 1024, 0},
      {{"SETPHASE", UiQ("s"), "-1"}, 0, 10, 20, 32, 1024, 0},
      {{"INCPHASE", UiQ("s"), "-1", "TRUE"}, 3, 10, 20, 32, 1024, 0},
      {{"INCPHASE", UiQ("s"), "-1", "FALSE"}, 0, 10, 20, 32, 1024, 0},
      {{"INCPHASE", UiQ("s"), "2", "FALSE"}, 2, 10, 20, 32, 1024, 0},
      {{"INCPHASE", UiQ("s"), "4", "TRUE"}, 0, 10, 20, 32, 1024, 0},
      {{"INCPHASE", UiQ("s"), "0", "TRUE"}, 0, 10, 20, 32, 1024, 0},
      {{"SETALPHA", UiQ("s"), "11"}, 0, 10, 20, 11, 1024, 0},
      {{"SETPOS", UiQ("s"), "-5", "300"}, 0, -5, 300, 32, 1024, 0},
      {{"BLENDPOS", UiQ("s"), "50", "-1", "4"}, 0, 50, 20, 32, 1024, 4},
      {{"BLENDPOS", UiQ("s"), "-1", "60", "4"}, 0, 10, 60, 32, 1024, 4},
      {{"BLENDPOS", UiQ("s"), "10", "20", "0"}, 0, 10, 20, 32, 1024, 1},
      {{"BLENDPOS", UiQ("s"), "90", "20", "0"}, 0, 10, 20, 32, 1024, 1},
      {{"BLENDALPHA", UiQ("s"), "0", "8"}, 0, 10, 20, 0, 1024, 8},
      {{"BLENDALPHA", UiQ("s"), "0", "-2"}, 0, 10, 20, 32, 1024, 2},
      {{"SETZOOM", UiQ("s"), "2048"}, 0, z2x, z2y, 32, 2048, 0},
      {{"BLENDZOOM", UiQ("s"), "2048", "2"}, 0, z2x, z2y, 32, 2048, 2},
      {{"BLENDZOOM", UiQ("s"), "2048", "0"}, 0, 10, 20, 32, 1024, 1},
      // Blends to the value the element already has start nothing: no blend is active right after the line.
      {{"BLENDZOOM", UiQ("s"), "1024", "5"}, 0, 10, 20, 32, 1024, 0},
      {{"BLENDALPHA", UiQ("s"), "32", "5"}, 0, 10, 20, 32, 1024, 0},
      {{"BLENDPOS", UiQ("s"), "10", "20", "5"}, 0, 10, 20, 32, 1024, 0},
      {{"SETALPHA", UiQ("nosuch"), "1"}, 0, 10, 20, 32, 1024, 0},
      {{"99", UiQ("s"), "1"}, 0, 10, 20, 32, 1024, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line[0] + " " + c.line[2]);
    UiWriter scripts;
    std::vector<std::string> arguments(c.line.begin() + 1, c.line.end());
    scripts.Section("cmd").At("0", c.line[0], arguments);
    UiPageManager* m = LoadWithScripts(scripts);
    UiElement* s = m->FindElement("s");
    m->StartScript("cmd");
    m->Update();
    EXPECT_EQ(m->scriptRunning, 0);
    // The count starts after the update that ran the line. Blends over 0 steps still get one
    // update, in which a change would show.
    for (int32_t u = 0; u < c.updates; ++u) m->Update();
    EXPECT_EQ(s->sprite->frame, c.frame);
    EXPECT_EQ(s->sprite->x, c.x);
    EXPECT_EQ(s->sprite->y, c.y);
    EXPECT_EQ(s->sprite->alpha, c.alpha);
    EXPECT_EQ(s->sprite->zoom, c.zoom);
    EXPECT_EQ(s->positionBlendActive + s->alphaBlendActive + s->zoomBlendActive, 0);
  }
}

TEST_F(UiScriptTest, PhaseAndTextCommandsKeepToTheirKinds) {
  UiWriter scripts;
  scripts.Section("kinds");
  scripts.At("0", "SETPHASE", {UiQ("b2"), "2"});
  scripts.At("0", "INCPHASE", {UiQ("b2"), "1", "TRUE"});
  scripts.At("0", "SETTEXT", {UiQ("b2"), UiQ("ABC")});
  scripts.At("0", "SETTEXT", {UiQ("t"), UiQ("ABCDEFGH")});
  scripts.At("0", "PLAYANIM", {UiQ("s"), UiQ("BLINK")});
  scripts.At("2", "STOPANIM", {UiQ("s"), "0"});
  UiPageManager* m = LoadWithScripts(scripts);
  UiElement* b2 = m->FindElement("b2");
  m->StartScript("kinds");
  m->Update();
  EXPECT_EQ(b2->sprite->frame, 0);
  UiElement* t = m->FindElement("t");
  // A takes 4 columns, the other seven letters 3 each, and 2 more make 27. The new text is centred
  // again, at 160 - 13 = 147.
  EXPECT_EQ(t->sprite->w, 4 + 7 * 3 + 2);  // 'A' takes the strip's first column too
  EXPECT_EQ(t->sprite->x, 160 - t->sprite->w / 2);
  UiElement* s = m->FindElement("s");
  EXPECT_EQ(s->sprite->animation, 0);
  EXPECT_EQ(s->sprite->frame, 0);  // the element's update played the first letter
  m->Update();
  EXPECT_EQ(s->sprite->frame, 1);
  m->Update();
  // Frame 2 is the third update. The stop shows as a mark in queuedAnimation, so the test looks
  // there and not at the frame.
  EXPECT_EQ(s->sprite->queuedAnimation, SpriteStopMarker);
}

TEST_F(UiScriptTest, InputWaitsWhileAScriptRuns) {
  UiWriter scripts;
  scripts.Section("onb1").At("3", "SETALPHA", {UiQ("b2"), "4"});
  scripts.Section("other").At("0", "SETALPHA", {UiQ("s"), "1"}).At("5", "SETALPHA", {UiQ("s"), "2"});
  UiPageManager* m = LoadWithScripts(scripts);
  UiElement* b1 = m->FindElement("b1");
  // A press before the script starts still completes: its command replaces the running script.
  EXPECT_EQ(m->OnPointer(InputPenDown, 105, 105), b1);
  m->StartScript("other");
  // One update runs the frame 0 line and leaves the script waiting for frame 5, so the input below
  // meets a running script.
  m->Update();
  EXPECT_EQ(m->OnPointer(InputPenDown, 155, 105), nullptr);
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyRight), nullptr);
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyReturn), nullptr);
  EXPECT_EQ(m->focusedElement, b1);
  EXPECT_EQ(m->OnPointer(InputPenUp, 105, 105), b1);
  EXPECT_STREQ(m->scriptName, "onb1");
  // Frames count from 0 again for the new script, so its line at frame 3 comes in the fourth step.
  EXPECT_EQ(RunToEnd(m), 4);
  EXPECT_EQ(m->FindElement("b2")->sprite->alpha, 4);
  EXPECT_EQ(m->FindElement("s")->sprite->alpha, 1);  // frame 5 of "other" never ran
  // Idle again: input works.
  EXPECT_EQ(m->OnPointer(InputPenDown, 155, 105), m->FindElement("b2"));
}

// A pen-up completes its press even while a script runs, as the test above shows; a key-up does
// not, and has to come again afterwards.
TEST_F(UiScriptTest, KeyUpDuringAScriptIsIgnored) {
  UiWriter scripts;
  scripts.Section("onb1").At("0", "SETALPHA", {UiQ("b2"), "4"});
  scripts.Section("busy").At("2", "SETALPHA", {UiQ("s"), "1"});
  UiPageManager* m = LoadWithScripts(scripts);
  UiElement* b1 = m->FindElement("b1");
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyReturn), b1);
  m->StartScript("busy");
  EXPECT_EQ(m->OnKey(InputKeyUp, GameKeyReturn), nullptr);
  EXPECT_EQ(b1->sprite->frame, 2);  // still pressed
  EXPECT_STREQ(m->scriptName, "busy");
  RunToEnd(m);
  m->OnKey(InputKeyUp, GameKeyReturn);  // the pending key-up completes once the script is over
  EXPECT_EQ(b1->sprite->frame, 1);
  EXPECT_STREQ(m->scriptName, "onb1");
}

// A focus script is found by name: the page, _FOCUS and the button's place among the focusable
// elements, counted from 1. So b2, at focusIndex 1, runs PAGE_S_FOCUS2.
TEST_F(UiScriptTest, FocusScriptsRunWhenTheFocusMovesToTheirElement) {
  UiWriter scripts;
  scripts.Section("PAGE_S_FOCUS2").At("0", "SETALPHA", {UiQ("b2"), "10"}).At("2", "SETALPHA", {UiQ("b2"), "20"});
  scripts.Section("PAGE_S_FOCUS1").At("0", "SETALPHA", {UiQ("b1"), "5"});
  UiPageManager* m = LoadWithScripts(scripts);
  UiElement* b1 = m->FindElement("b1");
  UiElement* b2 = m->FindElement("b2");
  m->Update();
  EXPECT_EQ(b1->sprite->alpha, 32);  // showing the page does not run the first focus script
  // OnKey returns null even when the arrow moves the focus, so only focusedElement tells a move
  // from an ignored key.
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyRight), nullptr);
  EXPECT_EQ(m->focusedElement, b2);
  EXPECT_STREQ(m->scriptName, "PAGE_S_FOCUS2");
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyRight), nullptr);  // ignored while it runs
  EXPECT_EQ(m->focusedElement, b2);
  EXPECT_EQ(RunToEnd(m), 3);
  EXPECT_EQ(b2->sprite->alpha, 20);
  m->OnKey(InputKeyDown, GameKeyLeft);
  EXPECT_EQ(m->focusedElement, b1);
  // The script's one line is at frame 0, so this update also ends it; the scriptRunning check
  // after the tap depends on that.
  m->Update();
  EXPECT_EQ(b1->sprite->alpha, 5);
  // A tap on the focused element does not run its focus script again.
  m->OnPointer(InputPenDown, 105, 105);
  EXPECT_EQ(m->scriptRunning, 0);
  m->OnPointer(InputPenUp, 300, 5);
  // A tap moving the focus runs the new one's.
  m->OnPointer(InputPenDown, 155, 105);
  EXPECT_STREQ(m->scriptName, "PAGE_S_FOCUS2");
  EXPECT_EQ(m->scriptRunning, 1);
}

TEST_F(UiScriptTest, MissingOrEmptyScriptsStopTheRunningOne) {
  UiWriter scripts;
  // No update is made in this test, so the script stays running until the next StartScript;
  // starting it in each round gives each name a running script to stop.
  scripts.Section("long").At("50", "SETALPHA", {UiQ("s"), "1"});
  scripts.Section("empty");
  UiPageManager* m = LoadWithScripts(scripts);
  for (const char* name : {"nosuch", "", "empty"}) {
    SCOPED_TRACE(name);
    m->StartScript("long");
    ASSERT_EQ(m->scriptRunning, 1);
    m->StartScript(name);
    EXPECT_EQ(m->scriptRunning, 0);
    EXPECT_EQ(m->schedule.count, 0);
  }
  m->StartScript(nullptr);
  EXPECT_EQ(m->scriptRunning, 0);
}

}  // namespace
