// The script screen: which file LoadScript takes, the sprite file search, objects started and ended by
// scripts, events, sounds and music, quitting and chaining, and the stylus widgets.
#include <gtest/gtest.h>

#include <string>

#include "tests/velmar/script/script_fixture.h"
#include "velmar/core/strings.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/script/script_keywords.h"
#include "velmar/script/script_object.h"
#include "velmar/script/script_screen.h"
#include "velmar/sound/sound_manager.h"

namespace {

// Runs short scripts held in memory through a ScriptScreen and checks what they leave behind:
// objects, layer sprites, events, quit requests, audio calls and widget state. A test Puts its
// files first, then calls LoadScript, which lists only MAIN without running it, and then calls
// Update once per time step, so lines at time 0 take effect in the first Update. The screen shares
// its sprite layer with the fixture, which lets a test count sprites apart from objects. A further
// load replaces the object list, so object pointers must be fetched again after it.
class ScriptScreenTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    screen = new ScriptScreen(nullptr, "SCRIPTSCREEN");
    layer = new SpriteLayer();
    screen->scriptLayer = layer;
  }
  // Called by the base TearDown while the caches and the file system still exist. The screen goes
  // first because its objects have sprites on the layer and it may point at the sound manager;
  // sound stays null in tests that make none, and deleting null does nothing.
  void Destroy() override {
    delete screen;
    delete layer;
    delete sound;
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) screen->Update();
  }
  // Puts a space after each name, the last one too, and keeps list order, so a single comparison
  // with "MAIN B C " checks both which objects are left and how they stand. An empty list gives
  // "".
  std::string Names() const {
    std::string names;
    for (ScriptObject* object : screen->objects) names += std::string(object->name) + " ";
    return names;
  }

  ScriptScreen* screen = nullptr;
  SpriteLayer* layer = nullptr;
  SoundManager* sound = nullptr;
};

struct LoadCase {
  const char* name;
  const char16_t* requested;  // null: the default name
  std::vector<std::string> files;
  const char* loaded;         // the file whose MAIN ran, "" for none
  // What the screen remembers after a load: the requested name, even if the _en file was the one
  // read. Left unchecked when nothing loads.
  const char* scriptName;
};

class LoadScriptTest : public ScriptScreenTest, public ::testing::WithParamInterface<LoadCase> {};

// Each file's MAIN raises an event named after the file, so the event tells which one was loaded.
TEST_P(LoadScriptTest, LocalisedFileFirst) {
  const LoadCase& c = GetParam();
  for (const std::string& file : c.files) Put(file, "[MAIN]\n0 = SET, EVENT, \"" + file + "\"\n");
  EXPECT_EQ(screen->LoadScript(c.requested), c.loaded[0] != 0 ? 1 : 0);
  // Needed because loading does not run MAIN: the event line has time 0 and waits for this step.
  // When nothing was loaded, the same call checks that an Update over an empty list does nothing.
  screen->Update();
  if (c.loaded[0] != 0) {
    EXPECT_EQ(screen->TakeEvent(c.loaded), 1);
    EXPECT_STREQ(screen->scriptName, c.scriptName);
  } else {
    EXPECT_EQ(screen->objects.count, 0);
  }
  // One event was taken above, so an empty list here shows that no second candidate file ran as
  // well.
  EXPECT_EQ(screen->events.count, 0);
}

// The suffix goes in before the first dot of the file name, so "a.b.cut" becomes "a_en.b.cut" and
// the decoy "a.b_en.cut" is ignored. Without a dot it goes at the end, and a folder in front is
// kept. The file with the suffix wins over the plain one, which is the fallback.
INSTANTIATE_TEST_SUITE_P(
    Names, LoadScriptTest,
    ::testing::Values(LoadCase{"BothLoadsLocalised", u"intro.cut", {"intro.cut", "intro_en.cut"}, "intro_en.cut",
                               "intro.cut"},
                      LoadCase{"OnlyRequested", u"intro.cut", {"intro.cut"}, "intro.cut", "intro.cut"},
                      LoadCase{"OnlyLocalised", u"intro.cut", {"intro_en.cut"}, "intro_en.cut", "intro.cut"},
                      LoadCase{"Folder", u"cuts/intro.cut", {"cuts/intro.cut", "cuts/intro_en.cut"},
                               "cuts/intro_en.cut", "cuts/intro.cut"},
                      LoadCase{"SplitAtFirstDot", u"a.b.cut", {"a_en.b.cut", "a.b_en.cut"}, "a_en.b.cut", "a.b.cut"},
                      LoadCase{"NoExtension", u"intro", {"intro_en", "intro"}, "intro_en", "intro"},
                      LoadCase{"DefaultName", nullptr, {"test.cut", "test_en.cut"}, "test_en.cut", "test.cut"},
                      LoadCase{"Missing", u"intro.cut", {"other.cut"}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptScreenTest, MissingScriptKeepsOldEventsAndRunsNothing) {
  Put("a.cut", "[MAIN]\n0 = SET, EVENT, \"A\"\n");
  ASSERT_EQ(screen->LoadScript(u"a.cut"), 1);
  screen->Update();
  // A failed load still drops the old objects, but the waiting event, the running flag and the
  // script name stay as the last good load left them. The checks below rely on that split.
  EXPECT_EQ(screen->LoadScript(u"none.cut"), 0);
  EXPECT_EQ(screen->objects.count, 0);
  EXPECT_EQ(screen->running, 1);
  Updates(2);
  EXPECT_EQ(screen->TakeEvent("A"), 1);
  EXPECT_STREQ(screen->scriptName, "a.cut");
}

TEST_F(ScriptScreenTest, LongNamesAreCutNotOverrun) {
  std::string longName(400, 'n');
  std::string longEvent(300, 'e');
  std::string longId(200, 'i');
  PutSprite("ball", 10, 8);
  Put("cut.cut", "[MAIN]\n0 = SET, EVENT, \"" + longEvent + "\"\n0 = SET, SPRITE, \"ball.spr\", \"" + longId +
                     "\"\n0 = START, SCRIPT, \"" + longName + "\"\n0 = START, SOUND, \"" + longName + "\"\n");
  // 318 characters in all. No such file exists, so the load has to return 0 whatever happens to
  // the name on the way.
  std::u16string file(300, u'x');
  file += u".verylongextension";
  EXPECT_EQ(screen->LoadScript(file.c_str()), 0);
  ASSERT_EQ(screen->LoadScript(u"cut.cut"), 1);
  screen->Update();
  // The sizes count the terminating zero, so size - 1 characters survive. TakeEvent and
  // FindObjectById are therefore asked for the cut text, not for the full text in the script.
  EXPECT_EQ(screen->TakeEvent(longEvent.substr(0, ScriptEventNameSize - 1).c_str()), 1);
  ASSERT_GE(screen->objects.count, 1);
  EXPECT_EQ(std::string(screen->objects.data[0]->widgetId), longId.substr(0, ScriptWidgetIdSize - 1));
  EXPECT_EQ(screen->FindObjectById(longId.substr(0, ScriptWidgetIdSize - 1).c_str()), screen->objects.data[0]);
}

// A bare sprite name that the top level does not hold is looked for in the script's folder; a widget's
// file is not.
TEST_F(ScriptScreenTest, SetSpriteRetriesInTheScriptsFolder) {
  PutSprite("cuts/logo", 12, 6);
  PutSprite("top", 20, 6);
  PutSprite("cuts/top", 30, 6);
  Put("cuts/a.cut", "[MAIN]\n0 = SET, SPRITE, \"logo.spr\", \"logo\"\n0 = START, SCRIPT, \"B\"\n"
                    "0 = START, SCRIPT, \"C\"\n0 = START, SCRIPT, \"D\"\n"
                    "[B]\n0 = SET, SPRITE, \"top.spr\"\n[C]\n0 = SET, BUTTON, \"logo.spr\", \"button\"\n"
                    "[D]\n0 = SET, SPRITE, \"none.spr\", \"none\"\n");
  // Objects are listed in the order they start: MAIN, B, C, D at 0 to 3. The picture widths tell
  // which file was used: 12 is cuts/logo, 20 is the top level's top and 30 would be the one in the
  // folder.
  ASSERT_EQ(screen->LoadScript(u"cuts/a.cut"), 1);
  screen->Update();
  ASSERT_EQ(screen->objects.count, 4);
  ScriptObject* logo = screen->objects.data[0];
  ASSERT_NE(logo->sprite, nullptr);
  EXPECT_EQ(logo->sprite->w, 12);
  EXPECT_EQ(logo->widgetKind, ScriptSprite);
  EXPECT_STREQ(logo->widgetId, "logo");
  ASSERT_NE(screen->objects.data[1]->sprite, nullptr);
  EXPECT_EQ(screen->objects.data[1]->sprite->w, 20);  // the top level comes first
  EXPECT_EQ(screen->objects.data[2]->sprite, nullptr);
  EXPECT_EQ(screen->objects.data[2]->widgetKind, ScriptButton);
  EXPECT_STREQ(screen->objects.data[2]->widgetId, "button");
  EXPECT_EQ(screen->objects.data[3]->sprite, nullptr);
  EXPECT_EQ(screen->objects.data[3]->widgetKind, ScriptSprite);
  // Only logo and top reached the layer. The button and the missing sprite keep their kind and id
  // but add no sprite.
  EXPECT_EQ(layer->Count(), 2);
}

// Loading a script passes every sprite description of its SET SPRITE lines through the caches once, in
// sections not yet started too; other lines, missing files and the objects themselves are left alone.
TEST_F(ScriptScreenTest, LoadingAScriptPreloadsTheSpritesOfItsSetSpriteLines) {
  PutSprite("top", 20, 6);
  PutSprite("later", 8, 4);
  PutSprite("button", 10, 10);
  Put("p.cut", "[MAIN]\n0 = SET, POS, 1, 2\n[B]\n0 = SET, SPRITE, \"top.spr\"\n"
               "[C]\n40 = SET, SPRITE, \"later.spr\", \"id\"\n50 = SET, SPRITE, \"none.spr\"\n"
               "[D]\n0 = SET, BUTTON, \"button.spr\", \"b\"\n");
  gSpriteDefCache->keep = 1;  // what passed through stays listed until a purge
  ASSERT_EQ(screen->LoadScript(u"p.cut"), 1);
  // Gives the entry's reference count, or -1 if the cache has no such entry, which separates
  // "loaded and released" (0) from "never loaded". The null test comes first because a string
  // cannot be built from a null name.
  auto listed = [](const char16_t* name) {
    for (CacheEntry* entry : gSpriteDefCache->entries) {
      if (entry->name != nullptr && std::u16string(entry->name) == name) return entry->refCount;
    }
    return -1;
  };
  EXPECT_EQ(listed(u"top.spr"), 0);    // loaded and released again
  EXPECT_EQ(listed(u"later.spr"), 0);
  EXPECT_EQ(listed(u"none.spr"), -1);  // skipped
  EXPECT_EQ(listed(u"button.spr"), -1);
  EXPECT_EQ(screen->objects.count, 1);  // only MAIN runs
  EXPECT_EQ(layer->Count(), 0);
  // The cache is a global, so the flag is put back and the unused entries are dropped before the
  // fixture stops the engine.
  gSpriteDefCache->keep = 0;
  gSpriteDefCache->PurgeUnused();
}

TEST_F(ScriptScreenTest, StartScriptRunsTheNewObjectsTimeZeroLinesInTheSamePass) {
  Put("s.cut", "[MAIN]\n0 = START, SCRIPT, \"b\"\n2 = START, SCRIPT, \"B\"\n[B]\n0 = SET, POS, 5, 6\n"
               "0 = BLEND, POS, 5, 6\n2 = SET, POS, 7, 6\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  screen->Update();
  ASSERT_EQ(screen->objects.count, 2);
  ScriptObject* b = screen->objects.data[1];
  // The section is found without regard to case, since "b" ran the lines of [B], but the object
  // keeps the spelling of the START line.
  EXPECT_STREQ(b->name, "b");
  EXPECT_EQ(b->time, 1);
  // The blend runs from 5 at time 0 to 7 at time 2, so each step adds (7 - 5) x 65536 / 2 = 65536:
  // 5 becomes 6 in the object's first pass.
  EXPECT_EQ(b->x.value, 6 * 65536);  // set, and stepped once in the same update
  // MAIN has done time 0 only, so its line at time 2 runs in the third Update. The object it
  // starts then goes through its own time 0 at once, as the first one did.
  Updates(2);
  ASSERT_EQ(screen->objects.count, 3);
  EXPECT_EQ(screen->objects.data[2]->time, 1);
  EXPECT_EQ(screen->objects.data[2]->x.value, 6 * 65536);
}

// FINISH and END, SCRIPT remove objects; the pass goes on with the object that followed.
TEST_F(ScriptScreenTest, FinishAndEndScriptRemoveObjects) {
  Put("s.cut", "[MAIN]\n0 = START, SCRIPT, \"A\"\n0 = START, SCRIPT, \"B\"\n0 = START, SCRIPT, \"C\"\n"
               "3 = SET, RELPOS, 1, 0\n"
               "[A]\n0 = SET, RELPOS, 1, 0\n1 = FINISH\n1 = SET, RELPOS, 100, 0\n"
               "[B]\n0 = SET, RELPOS, 1, 0\n1 = SET, RELPOS, 1, 0\n2 = END, SCRIPT, \"main\"\n2 = SET, RELPOS, 1, 0\n"
               "3 = END, SCRIPT, \"C\"\n3 = SET, RELPOS, 1, 0\n4 = END, SCRIPT, \"b\"\n4 = SET, RELPOS, 100, 0\n"
               "[C]\n0 = SET, RELPOS, 1, 0\n1 = SET, RELPOS, 1, 0\n2 = SET, RELPOS, 1, 0\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  screen->Update();
  EXPECT_EQ(Names(), "MAIN A B C ");
  screen->Update();
  EXPECT_EQ(Names(), "MAIN B C ");
  ScriptObject* b = screen->objects.data[1];
  // Fetched after A has left, which moved B and C down by one. The list holds pointers, so b and c
  // stay usable while other objects are removed.
  ScriptObject* c = screen->objects.data[2];
  EXPECT_EQ(c->x.value, 2 * 65536);  // C got its step although A ended before it
  EXPECT_EQ(c->time, 2);
  screen->Update();  // B ends MAIN, which stands before it: C still gets its step
  EXPECT_EQ(Names(), "B C ");
  EXPECT_EQ(b->x.value, 3 * 65536);
  EXPECT_EQ(c->x.value, 3 * 65536);
  EXPECT_EQ(c->time, 3);
  // B ends C, which stands after it, then goes on with its own next line, taking x from 3 to 4. C
  // is out of the list from here on, so only b is read.
  screen->Update();
  EXPECT_EQ(Names(), "B ");
  EXPECT_EQ(b->x.value, 4 * 65536);
  screen->Update();  // B ends itself: the rest of its lines do not run
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(layer->Count(), 0);
}

TEST_F(ScriptScreenTest, EndObjectTakesTheFirstOfTheNameWithoutCase) {
  Put("s.cut", "[MAIN]\n0 = START, SCRIPT, \"x\"\n0 = START, SCRIPT, \"X\"\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  screen->Update();
  // The list is MAIN, "x", "X". EndObject("X") must remove index 1 although its spelling differs,
  // which moves this object from index 2 to 1.
  ScriptObject* second = screen->objects.data[2];
  EXPECT_EQ(screen->EndObject("X"), 1);
  ASSERT_EQ(screen->objects.count, 2);
  EXPECT_EQ(screen->objects.data[1], second);
  EXPECT_EQ(screen->EndObject("nothing"), 0);
}

TEST_F(ScriptScreenTest, SelfStartingScriptIsBounded) {
  Put("s.cut", "[MAIN]\n0 = START, SCRIPT, \"MAIN\"\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  screen->Update();
  // Each new MAIN runs its own START line in the same pass, so without a limit this Update would
  // not return. The exact limit is left open: the count must exceed 1 and stay the same
  // afterwards, because the time 0 lines are spent.
  int32_t count = screen->objects.count;
  EXPECT_GT(count, 1);
  Updates(3);
  EXPECT_EQ(screen->objects.count, count);
}

// Objects that each start one more and end an earlier one at time 0 would keep one pass going for ever:
// an update starts a bounded number of objects.
TEST_F(ScriptScreenTest, ObjectsStartingAndEndingEachOtherFinishTheUpdate) {
  // Each A starts the next A and one B, then ends the first "a" in the list, which is itself. One
  // A therefore remains while the B objects pile up by one a round. There is no [B] section, so
  // they have no lines to run.
  Put("s.cut", "[MAIN]\n0 = START, SCRIPT, \"A\"\n[A]\n0 = START, SCRIPT, \"A\"\n0 = START, SCRIPT, \"B\"\n"
               "0 = END, SCRIPT, \"a\"\n1 = SET, RELPOS, 1, 0\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  screen->Update();
  int32_t count = screen->objects.count;
  EXPECT_GT(count, 1);
  EXPECT_LE(count, 256);
  screen->Update();
  EXPECT_LE(screen->objects.count, 256);
}

TEST_F(ScriptScreenTest, EventsAreTakenOneByOneWithCase) {
  Put("s.cut", "[MAIN]\n0 = SET, EVENT, \"CHANGESCREEN\"\n1 = SET, EVENT, \"CHANGESCREEN\"\n"
               "1 = SET, EVENT, \"other\"\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  Updates(2);
  // Two Updates have queued three events, two of them equal. Event names are matched with case,
  // unlike script names, and each take removes one entry, so the duplicate can be taken exactly
  // twice.
  EXPECT_EQ(screen->TakeEvent("changescreen"), 0);
  EXPECT_EQ(screen->TakeEvent("CHANGESCREEN"), 1);
  EXPECT_EQ(screen->TakeEvent("CHANGESCREEN"), 1);
  EXPECT_EQ(screen->TakeEvent("CHANGESCREEN"), 0);
  EXPECT_EQ(screen->TakeEvent("other"), 1);
  EXPECT_EQ(screen->TakeEvent("never"), 0);
}

TEST_F(ScriptScreenTest, EndFileAsksToQuitOnceAndStopsTheScript) {
  PutSprite("ball", 10, 8);
  Put("s.cut", "[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n2 = END, FILE\n2 = SET, RELPOS, 5, 0\n"
               "0 = START, SCRIPT, \"B\"\n[B]\n0 = SET, RELPOS, 1, 0\n1 = SET, RELPOS, 1, 0\n2 = SET, RELPOS, 1, 0\n"
               "3 = SET, RELPOS, 1, 0\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  Updates(2);
  EXPECT_EQ(TakeQuitRequests(), 0);
  // The first of these runs MAIN's time 2. END, FILE stops everything at once: MAIN's RELPOS after
  // it is skipped and x stays 0, and B, later in the list, stays at the 2 it reached at times 0
  // and 1. The other four Updates must not post a second request.
  Updates(5);  // catch-up steps before the close message is handled
  EXPECT_EQ(TakeQuitRequests(), 1);
  EXPECT_EQ(screen->objects.data[0]->x.value, 0);
  EXPECT_EQ(screen->objects.data[1]->x.value, 2 * 65536);
}

TEST_F(ScriptScreenTest, StartFileChainsAndSkipsTheRestOfTheUpdate) {
  Put("a.cut", "[MAIN]\n1 = START, FILE, \"b.cut\"\n1 = SET, EVENT, \"late\"\n0 = START, SCRIPT, \"X\"\n"
               "[X]\n0 = SET, RELPOS, 1, 0\n1 = SET, RELPOS, 1, 0\n");
  Put("b.cut", "[MAIN]\n0 = SET, EVENT, \"B\"\n");
  ASSERT_EQ(screen->LoadScript(u"a.cut"), 1);
  screen->Update();
  // MAIN's time 1 loads b.cut in the middle of the pass. The old objects are replaced, so "late"
  // is never raised and X gets no second step, and the new MAIN waits for the next Update with its
  // time still 0.
  screen->Update();
  EXPECT_EQ(Names(), "MAIN ");
  EXPECT_EQ(screen->objects.data[0]->time, 0);  // b's MAIN has not run yet
  EXPECT_STREQ(screen->scriptName, "b.cut");
  screen->Update();
  EXPECT_EQ(screen->TakeEvent("B"), 1);
  EXPECT_EQ(screen->TakeEvent("late"), 0);
}

TEST_F(ScriptScreenTest, SoundAndMusicLinesGoThroughTheSoundManager) {
  source->Put("sfx/pop.wav", std::vector<uint8_t>(100, 1));
  source->Put("music/title.xm", std::vector<uint8_t>(300, 3));
  Put("s.cut", "[MAIN]\n0 = START, SOUND, \"sfx/pop.wav\", 128\n1 = START, MUSIC, \"music/title.xm\"\n"
               "2 = END, MUSIC\n3 = START, SOUND, \"sfx/pop.wav\"\n");
  // Without a sound manager the lines do nothing.
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  // Four Updates cover times 0 to 3, so every audio line has run once without a manager.
  Updates(4);
  EXPECT_TRUE(kit->calls.empty());

  sound = new SoundManager();
  sound->Configure(2, 256, 256);
  // Drops the calls made while the manager was set up, so the lists below hold only what the
  // script caused. The script is then loaded again to put MAIN back at time 0.
  kit->calls.clear();
  screen->soundManager = sound;
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  screen->Update();
  EXPECT_EQ(kit->CallsStartingWith("SetChannelVolume"), (std::vector<std::string>{"SetChannelVolume 0 128"}));
  screen->Update();
  EXPECT_EQ(kit->CountCalls("StartModule"), 1);
  EXPECT_EQ(kit->CallsStartingWith("SetModuleMasterVolume"), (std::vector<std::string>{"SetModuleMasterVolume m1 255"}));
  screen->Update();
  EXPECT_EQ(sound->GetMusicModule(), nullptr);
  screen->Update();
  // The line at time 3 gives no volume, and 255 is used. Only the end of the call is compared,
  // leaving the channel number open; the leading space makes sure 255 is the whole last number.
  std::string last = kit->CallsStartingWith("SetChannelVolume").back();
  EXPECT_EQ(last.substr(last.size() - 4), " 255") << last;
}

TEST_F(ScriptScreenTest, LeaveDeletesObjectsAndEventsButKeepsRunning) {
  PutSprite("ball", 10, 8);
  Put("s.cut", "[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = SET, EVENT, \"E\"\n");
  ASSERT_EQ(screen->LoadScript(u"s.cut"), 1);
  screen->Update();
  EXPECT_EQ(layer->Count(), 1);
  screen->Leave();
  EXPECT_EQ(screen->objects.count, 0);
  EXPECT_EQ(screen->events.count, 0);
  EXPECT_EQ(layer->Count(), 0);
  EXPECT_EQ(screen->running, 1);
  // running is still 1, so this step does go through the object list, which is now empty.
  screen->Update();
}

TEST_F(ScriptScreenTest, LoadScriptClearsTheLayerAndTellsTheOwner) {
  struct Owner : ScriptScreen {
    using ScriptScreen::ScriptScreen;
    void OnScriptLayerCleared() override { ++cleared; }
    int cleared = 0;
  };
  // Lives on the stack, so it is destroyed at the end of the test body, before TearDown deletes
  // the layer it borrows.
  Owner owner(nullptr, "OWNER");
  owner.scriptLayer = layer;
  PutSprite("ball", 10, 8);
  // This sprite belongs to no script object. Its removal shows that a load empties the whole layer
  // and not just the sprites of the old objects.
  layer->LoadSprite(u"ball.spr", 0, 0, 0, 0, 0, 0);
  Put("s.cut", "[MAIN]\n");
  ASSERT_EQ(owner.LoadScript(u"s.cut"), 1);
  EXPECT_EQ(layer->Count(), 0);
  EXPECT_EQ(owner.cleared, 1);
}

// ---- widgets ----

class ScriptWidgetTest : public ScriptScreenTest {
 protected:
  // Puts one widget of each tested kind on the screen, plus a second button and a centred plain
  // sprite. Pictures and positions are all set at time 0, and started scripts run in the same
  // pass, so one Update makes them ready. Buttons and the check have two frames, 0 for up and 1
  // for down; the slider has five.
  void SetUp() override {
    ScriptScreenTest::SetUp();
    PutSprite("slider", 100, 10, 5);
    PutSprite("button", 20, 10, 2);
    PutSprite("centred", 20, 10, 2, "GRAB_HCENTER");
    Put("w.cut", "[MAIN]\n0 = START, SCRIPT, \"S\"\n0 = START, SCRIPT, \"B1\"\n0 = START, SCRIPT, \"B2\"\n"
                 "0 = START, SCRIPT, \"C\"\n0 = START, SCRIPT, \"M\"\n"
                 "[S]\n0 = SET, SLIDER, \"slider.spr\", \"volume\"\n0 = SET, POS, 10, 100\n"
                 "[B1]\n0 = SET, BUTTON, \"button.spr\", \"ok\"\n0 = SET, POS, 10, 10\n"
                 "[B2]\n0 = SET, BUTTON, \"button.spr\", \"cancel\"\n0 = SET, POS, 50, 10\n"
                 "[C]\n0 = SET, CHECK, \"button.spr\", \"check\"\n0 = SET, POS, 10, 50\n"
                 "[M]\n0 = SET, SPRITE, \"centred.spr\", \"mid\"\n0 = SET, POS, 200, 50\n");
    ASSERT_EQ(screen->LoadScript(u"w.cut"), 1);
    screen->Update();
    ASSERT_EQ(screen->objects.count, 6);
  }
  ScriptObject* Object(const char* id) { return screen->FindObjectById(id); }
};

TEST_F(ScriptWidgetTest, HitTestCountsBothEdgesIn) {
  struct Case {
    const char* id;
    int32_t x, y;
    int32_t hit;
  };
  // The ok button is 20 x 10 at (10, 10), so x from 10 to 30 and y from 10 to 20 hit, one column
  // and one row more than the picture has. The centred sprite at (200, 50) covers 190 to 210 and
  // 45 to 55. An unknown id counts as a miss.
  const Case cases[] = {
      {"ok", 10, 10, 1},   {"ok", 30, 20, 1},  {"ok", 31, 20, 0},  {"ok", 9, 15, 0},   {"ok", 20, 21, 0},
      {"mid", 190, 50, 1}, {"mid", 210, 55, 1}, {"mid", 189, 50, 0}, {"mid", 211, 50, 0}, {"mid", 200, 44, 0},
      {"nosuch", 10, 10, 0},
  };
  // The centred sprite's box moves left by w / 2 and up by h / 2.
  for (const Case& c : cases) EXPECT_EQ(screen->HitObject(c.id, c.x, c.y), c.hit) << c.id << " " << c.x << "," << c.y;
}

TEST_F(ScriptWidgetTest, SliderTakesTheFrameUnderThePoint) {
  struct Case {
    int32_t x;
    int32_t value;  // ((x - left) x frames) / width, held to 0..frames; -1 for a miss
    int32_t frame;
  };
  // Width 100, 5 frames, left edge at 10.
  const Case cases[] = {{60, 2, 2}, {10, 0, 0}, {29, 0, 0}, {30, 1, 1}, {109, 4, 4}, {110, 5, 4}, {111, -1, 4},
                        {9, -1, 4}, {60, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(screen->SetSliderFromPoint("volume", c.x, 105), c.value) << c.x;
    EXPECT_EQ(Object("volume")->sprite->frame, c.frame) << c.x;
    if (c.value >= 0) {
      EXPECT_EQ(Object("volume")->widgetValue, c.value) << c.x;
    }
  }
  // A tap goes the same way through the stylus.
  EXPECT_EQ(screen->OnPointer(InputPenDown, 90, 102), 1);
  EXPECT_EQ(Object("volume")->widgetValue, 4);
}

TEST_F(ScriptWidgetTest, SliderWithoutWidthStaysAtTheFirstFrame) {
  // With both edges counted in, a box of width 0 is still hit at x = 10, so the call gets as far
  // as the division by the width and has to answer 0 there.
  Object("volume")->sprite->w = 0;
  EXPECT_EQ(screen->SetSliderFromPoint("volume", 10, 105), 0);
  EXPECT_EQ(Object("volume")->widgetValue, 0);
}

TEST_F(ScriptWidgetTest, ButtonIsDownBetweenPressAndRelease) {
  ScriptObject* ok = Object("ok");
  ScriptObject* cancel = Object("cancel");
  screen->OnPointer(InputPenDown, 15, 15);
  EXPECT_EQ(ok->sprite->frame, 1);
  EXPECT_EQ(ok->widgetValue, 1);
  EXPECT_EQ(screen->buttonHeld, 1);
  screen->OnPointer(InputPenMove, 20, 18);
  EXPECT_EQ(ok->sprite->frame, 1);
  // x = 45 lies in the gap between the buttons: ok ends at 30 and cancel begins at 50. The release
  // below therefore starts with no button held.
  screen->OnPointer(InputPenMove, 45, 15);  // off the button: up again
  EXPECT_EQ(ok->sprite->frame, 0);
  EXPECT_EQ(screen->buttonHeld, 0);
  // A release toggles the button under the pen, whether or not the press began there. That is why
  // cancel goes from 0 to 1 here, while in the plain press and release further down ok goes to 1
  // and back to 0.
  screen->OnPointer(InputPenUp, 55, 15);  // released over the other button, which toggles
  EXPECT_EQ(ok->sprite->frame, 0);
  EXPECT_EQ(cancel->sprite->frame, 1);
  EXPECT_EQ(cancel->widgetValue, 1);

  // A plain press and release brings the button back to frame 0.
  screen->OnPointer(InputPenDown, 12, 12);
  screen->OnPointer(InputPenUp, 12, 12);
  EXPECT_EQ(ok->sprite->frame, 0);
  EXPECT_EQ(screen->buttonHeld, 0);
}

// A button without its picture shares an id with a slider that has one: the release over the slider hits
// the id, and the button, having no picture, is left alone.
TEST_F(ScriptWidgetTest, ReleaseOverASharedIdLeavesAButtonWithoutPictureAlone) {
  Put("shared.cut", "[MAIN]\n0 = START, SCRIPT, \"S\"\n0 = START, SCRIPT, \"U\"\n"
                    "[S]\n0 = SET, SLIDER, \"slider.spr\", \"volume\"\n0 = SET, POS, 10, 100\n"
                    "[U]\n0 = SET, BUTTON, \"missing.spr\", \"volume\"\n0 = SET, POS, 10, 100\n");
  ASSERT_EQ(screen->LoadScript(u"shared.cut"), 1);
  screen->Update();
  ASSERT_EQ(screen->objects.count, 3);
  // Index 2 is U, after MAIN and S. Looking up "volume" gives the slider instead, as the first
  // object with that id, so the button has to be reached through the list.
  ScriptObject* button = screen->objects.data[2];
  ASSERT_EQ(button->sprite, nullptr);
  EXPECT_EQ(screen->OnPointer(InputPenUp, 15, 105), 1);
  EXPECT_EQ(button->widgetValue, 0);
  EXPECT_EQ(Object("volume")->sprite->frame, 0);
}

TEST_F(ScriptWidgetTest, CheckToggles) {
  ScriptObject* check = Object("check");
  EXPECT_EQ(screen->ToggleCheck("check", 10, 50), 1);
  EXPECT_EQ(check->sprite->frame, 1);
  // A miss returns -1, not 0, because 0 is the value of a cleared check. It leaves the state at 1,
  // which the press below then turns to 0.
  EXPECT_EQ(screen->ToggleCheck("check", 0, 0), -1);
  screen->OnPointer(InputPenDown, 15, 55);
  EXPECT_EQ(check->sprite->frame, 0);
  EXPECT_EQ(check->widgetValue, 0);
  // A check changes on the press alone. If the release toggled it too, as it does a button, each
  // tap would undo itself.
  screen->OnPointer(InputPenUp, 15, 55);
  EXPECT_EQ(check->sprite->frame, 0);
  // Without focus frames the keys never reach a widget.
  EXPECT_EQ(screen->OnKey(InputKeyDown, GameKeyDown, 0), 1);
  EXPECT_EQ(screen->focusIndex, -1);
  screen->OnKey(InputKeyDown, GameKeyReturn, 0);
  EXPECT_EQ(check->widgetValue, 0);
}

}  // namespace
