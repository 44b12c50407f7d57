// Reading UI page files: which sections are pages, the columns of every element kind, where reading of a
// page stops, the fatal report for a picture that gives no image, and names longer than their buffers.
#include <cstring>

#include "ui_fixture.h"
#include "velmar/gfx/font.h"

namespace {

// Each test here writes page text with a UiWriter, lets LoadUi read it into a fresh manager, and
// then compares the fields of the resulting pages, elements and sprites with the columns written.
// LoadUi deletes the manager of the previous load, so pages and elements from an earlier load must
// not be used after the next one. Tests that need a missing or failing file build a local manager
// instead. The keyword table is checked at the end without a fixture, because the expected kinds,
// alignments and directions rest on its numbers.
class UiPageFileTest : public UiTest {};

// Of the six sections, three hold "PAGE_" in capitals somewhere in their name. The marker may
// stand at the start, in the middle, or be the whole name, while "page_lower", "Page_Mixed" and
// "SCRIPT" give no page.
TEST_F(UiPageFileTest, PagesAreTheNamedSectionsHoldingPageMarkerWithCase) {
  std::string button = PutSprite("btn", 20, 10, 3);
  UiWriter ui;
  ui.Obj({"BUTTON", UiQ("unnamed"), UiQ(button), "0", "0", "0", UiQ("")});  // before any header
  ui.Section("PAGE_MAIN").Picture("BUTTON", "a", button, 0, 0, 0);
  ui.Section("page_lower").Picture("BUTTON", "b", button, 0, 0, 0);
  ui.Section("MY_PAGE_TWO").Picture("BUTTON", "c", button, 0, 0, 0);
  ui.Section("Page_Mixed").Picture("BUTTON", "d", button, 0, 0, 0);
  ui.Section("SCRIPT").At("0", "SETALPHA", {UiQ("a"), "3"});
  ui.Section("PAGE_").Picture("BUTTON", "e", button, 0, 0, 0);
  UiPageManager* m = LoadUi(ui.Text());
  ASSERT_EQ(m->pages.count, 3);
  EXPECT_STREQ(m->pages[0]->name, "PAGE_MAIN");
  EXPECT_STREQ(m->pages[1]->name, "MY_PAGE_TWO");
  EXPECT_STREQ(m->pages[2]->name, "PAGE_");
  EXPECT_EQ(m->FindPage("page_main"), nullptr);  // page names compare with case
  EXPECT_EQ(m->FindPage("MY_PAGE_TWO"), m->pages[1]);
  EXPECT_EQ(m->currentPage, nullptr);  // loading shows no page
  EXPECT_EQ(m->loaded, 1);
}

TEST_F(UiPageFileTest, ReadingOfAPageStopsAtTheFirstKindThatReadsZero) {
  std::string button = PutSprite("btn", 20, 10, 3);
  struct Case {
    const char* stopper;  // column 0 of the second line
    int elements;
    int layerSprites;
  };
  // With UNKNOWNWORD only "first" is read, giving one element and one sprite. SLIDER puts its
  // picture in the layer without becoming an element, so "first" and "third" make two elements
  // beside three sprites.
  const Case cases[] = {
      {"UNKNOWNWORD", 1, 1}, {"0", 1, 1}, {"HIDE", 1, 1},  // HIDE is a keyword of value 0
      {"SLIDER", 2, 3},                                    // a plain picture; the line after it is read
      {"SPRITE", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopper);
    UiWriter ui;
    ui.Section("PAGE_A").Picture("BUTTON", "first", button, 0, 0, 0);
    ui.Obj({c.stopper, UiQ("second"), UiQ(button), "5", "5", "0", UiQ("")});
    // Only the SLIDER and SPRITE rows reach this line, and their counts include it, so the key
    // matches in capitals as well.
    ui.Raw("OBJ = SPRITE, \"third\", \"" + button + "\", 9, 9, 0, \"\"");  // the key in capitals
    UiPageManager* m = LoadUi(ui.Text());
    ASSERT_EQ(m->pages.count, 1);
    EXPECT_EQ(m->pages[0]->elements.count, c.elements);
    EXPECT_EQ(m->pages[0]->layer->Count(), c.layerSprites);
  }
  // When the very first line stops the reading, the page still exists, but it is empty and its
  // focus index is -1. The valid button after the stopper is not picked up.
  UiWriter empty;
  empty.Section("PAGE_EMPTY").Obj({"NOSUCHKIND", UiQ("x"), UiQ(button), "0", "0", "0", UiQ("")});
  empty.Picture("BUTTON", "later", button, 0, 0, 0);
  UiPageManager* m = LoadUi(empty.Text());
  ASSERT_EQ(m->pages.count, 1);
  EXPECT_EQ(m->pages[0]->elements.count, 0);
  EXPECT_EQ(m->pages[0]->layer->Count(), 0);
  EXPECT_EQ(m->pages[0]->focusIndex, -1);
}

TEST_F(UiPageFileTest, EveryKindReadsItsColumns) {
  PutBmp("gfx/back.bmp", 16, 12);
  std::string button = PutSprite("btn", 20, 10, 3);
  std::string push = PutSprite("push", 20, 10, 4);
  std::string multi = PutSprite("multi", 20, 10, 9);
  UiWriter ui;
  ui.Section("PAGE_ALL");
  ui.Picture("SPRITE", "back", "gfx/back.bmp", 3, 4, 5, "backscript");
  ui.Picture("BUTTON", "ok", button, 30, 40, 6, "okscript");
  ui.Picture("PUSHBUTTON", "toggle", push, 31, 41, 7, "togglescript");
  // This kind has a visibility column between the name and the picture, which moves the picture,
  // position and command one column to the right. The group name comes last.
  ui.MultiButton("mode", "HIDE", multi, 32, 42, 8, "modescript", "mode");
  ui.StepButton("next", button, 33, 43, 9, "label1", "PREVTEXT");
  // A position of -1 centres the text on that axis. This line does so in x and the next one in y,
  // so both axes are covered separately.
  ui.Text("title", "SHOW", "small", -1, 120, 10, "CENTER", -1, "titlescript", "AB CD");
  ui.Text("note", "HIDE", "small", 50, -1, 11, "JUSTIFY", 77, "", "XYZ");
  UiPageManager* m = LoadUi(ui.Text());
  ASSERT_EQ(m->pages.count, 1);
  UiPage* page = m->pages[0];
  ASSERT_EQ(page->elements.count, 7);

  struct Expect {
    const char* name;
    int32_t kind;
    int32_t x, y;
    uint32_t z;
    const char* command;
  };
  UiElement* title = page->elements[5];
  UiElement* note = page->elements[6];
  // Both sprites must exist before the table below is built, because its rows read their width and
  // height.
  ASSERT_NE(title->sprite, nullptr);
  ASSERT_NE(note->sprite, nullptr);
  // Centred positions are half the 320 x 240 scene less half the sprite, in whole-number division.
  // A text 21 pixels wide would stand at x = 160 - 10 = 150.
  const Expect expects[] = {
      {"back", UiKindSprite, 3, 4, 5, "backscript"},
      {"ok", UiKindButton, 30, 40, 6, "okscript"},
      {"toggle", UiKindPushButton, 31, 41, 7, "togglescript"},
      {"mode", UiKindMultiButton, 32, 42, 8, "modescript"},
      {"next", UiKindStepButton, 33, 43, 9, ""},  // column 6 is the group here, not a command
      {"title", UiKindText, 160 - title->sprite->w / 2, 120, 10, "titlescript"},
      {"note", UiKindText, 50, 120 - note->sprite->h / 2, 11, ""},
  };
  for (int i = 0; i < 7; ++i) {
    const Expect& e = expects[i];
    UiElement* element = page->elements[i];
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(element->name, e.name);
    EXPECT_STREQ(element->pageName, "PAGE_ALL");
    EXPECT_EQ(element->page, page);
    EXPECT_EQ(element->kind, e.kind);
    ASSERT_NE(element->sprite, nullptr);
    EXPECT_EQ(element->sprite->layer, page->layer);
    EXPECT_EQ(element->sprite->x, e.x);
    EXPECT_EQ(element->sprite->y, e.y);
    EXPECT_EQ(element->sprite->z, e.z);
    // The home position is kept in 16.16 fixed point, so a button at x 30 has a homeX of 30 *
    // 65536 = 1966080.
    EXPECT_EQ(element->homeX, e.x * 65536);
    EXPECT_EQ(element->homeY, e.y * 65536);
    EXPECT_STREQ(element->command, e.command);
    // All three bits of the mask must be set, whatever the other flags are. The two elements
    // loaded with HIDE must carry them too.
    EXPECT_EQ(element->sprite->flags & 0x109u, 0x109u);
  }
  // The bitmap is one frame of its own size; the descriptions keep their frames.
  EXPECT_EQ(page->elements[0]->sprite->w, 16);
  EXPECT_EQ(page->elements[0]->sprite->h, 12);
  EXPECT_EQ(page->elements[1]->sprite->FrameCount(), 3);

  UiButton* mode = static_cast<UiButton*>(page->elements[3]);
  EXPECT_EQ(mode->initialVisibility, 0);
  EXPECT_FALSE(mode->sprite->IsVisible());
  EXPECT_STREQ(mode->groupName, "mode");
  // The picture has nine frames at three per state, so the last frame, 8, belongs to state 8 / 3 =
  // 2 and the states run from 0 to 2.
  EXPECT_EQ(mode->lastStateIndex, 8 / 3);
  UiButton* next = static_cast<UiButton*>(page->elements[4]);
  EXPECT_STREQ(next->groupName, "label1");
  // 2 is the keyword value of PREVTEXT, the last column of the step button's line.
  EXPECT_EQ(next->stepDirection, 2);

  UiTextElement* titleText = static_cast<UiTextElement*>(title);
  EXPECT_EQ(titleText->alignment, TextAlignCenter);
  EXPECT_EQ(titleText->wrapWidth, 320);  // -1 takes the scene's width
  EXPECT_EQ(titleText->centredX, 1);
  EXPECT_EQ(titleText->centredY, 0);
  EXPECT_TRUE(title->sprite->IsVisible());
  UiTextElement* noteText = static_cast<UiTextElement*>(note);
  EXPECT_EQ(noteText->alignment, TextAlignJustify);
  EXPECT_EQ(noteText->wrapWidth, 77);
  EXPECT_EQ(noteText->centredX, 0);
  EXPECT_EQ(noteText->centredY, 1);
  EXPECT_FALSE(note->sprite->IsVisible());

  // Buttons are focusable in file order; the first focus script is recorded, not started.
  ASSERT_EQ(page->focusable.count, 4);
  // The picture and the two texts take no focus, so focusable positions lie one behind element
  // positions: element 1 is focusable 0 and element 4 is focusable 3.
  EXPECT_EQ(page->focusable[0], page->elements[1]);
  EXPECT_EQ(page->focusable[3], page->elements[4]);
  EXPECT_EQ(page->focusIndex, 0);
  // The script name is the page name, "_FOCUS" and a number counted from one, so focus index 0
  // gives FOCUS1.
  EXPECT_STREQ(page->lastFocusScript, "PAGE_ALL_FOCUS1");
  EXPECT_EQ(m->scriptRunning, 0);
}

// A manager without pages still counts as loaded, and page changes, lookups and input must all
// cope with having no current page.
TEST_F(UiPageFileTest, MissingFileGivesNoPagesAndShowsNothing) {
  UiPageManager m;
  m.Load("nothere.ini", scene_, 1);
  EXPECT_EQ(m.loaded, 1);
  EXPECT_EQ(m.pages.count, 0);
  m.ChangePage("PAGE_MAIN", 0);
  EXPECT_EQ(m.currentPage, nullptr);
  EXPECT_EQ(m.FindElement("x"), nullptr);
  EXPECT_EQ(m.FindElementInPage("PAGE_MAIN", "x"), nullptr);
  EXPECT_EQ(m.OnPointer(InputPenDown, 1, 1), nullptr);
  EXPECT_EQ(m.OnKey(InputKeyDown, GameKeyReturn), nullptr);
  // Unloading is called explicitly because the local manager's destructor would run only after the
  // layer count below has been checked.
  m.Unload();
  EXPECT_EQ(scene_->LayerCount(), 0);
}

TEST_F(UiPageFileTest, APictureThatGivesNoImageIsTheFatalFileError) {
  std::string button = PutSprite("btn", 20, 10, 3);
  files_->Put("gfx/notes.txt", std::string("just some words\r\n"));
  files_->Put("gfx/broken.bmp", std::string("BM not a picture"));
  struct Case {
    std::string line;
    std::u16string file;
  };
  // The MULTIBUTTON row proves that the reported name comes from that kind's own picture column.
  // The 300-character row proves that the report gives the name uncut, unlike the element names
  // and commands, which are cut to their buffers.
  const Case cases[] = {
      {"obj = BUTTON, \"b\", \"gfx/notes.txt\", 0, 0, 0, \"\"", u"gfx/notes.txt"},
      {"obj = MULTIBUTTON, \"m\", SHOW, \"gfx/notes.txt\", 0, 0, 0, \"\", \"\"", u"gfx/notes.txt"},
      {"obj = SPRITE, \"s\", \"gfx/broken.bmp\", 0, 0, 0, \"\"", u"gfx/broken.bmp"},
      {"obj = BUTTON, \"b\", \"" + std::string(300, 'x') + "\", 0, 0, 0, \"\"", std::u16string(300, u'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every row starts from a reset device, and the game directory is set only after the reset, in
    // the same order as the fixture's own set-up.
    HeadlessReset();
    ASSERT_EQ(DeviceSetGameDirectory(engine_.gameDirectory.path.c_str()), 0);
    UiWriter ui;
    ui.Section("PAGE_OK").Picture("BUTTON", "fine", button, 0, 0, 0);
    // The faulty line follows a complete page and a good button, so the error strikes in the
    // middle of a load with pages and sprites already made.
    ui.Section("PAGE_BAD").Picture("BUTTON", "before", button, 0, 0, 0).Raw(c.line);
    files_->Put("bad.ini", ui.Text());
    std::u16string text = FatalText([&] {
      // The lambda has its own manager, which keeps the fixture's manager_ out of a load that ends
      // in the fatal error.
      UiPageManager m;
      m.Load("bad.ini", scene_, 1);
    });
    EXPECT_EQ(text, u"Failed to open file:\n" + c.file + u"\nexiting application.");
  }
}

TEST_F(UiPageFileTest, LongNamesAndTextsAreCutToTheirBuffers) {
  std::string button = PutSprite("btn", 20, 10, 3);
  const std::string longPage = "PAGE_" + std::string(40, 'P');
  const std::string longName(50, 'n');
  const std::string longText(3000, 'B');
  UiWriter ui;
  ui.Section(longPage).Picture("BUTTON", longName, button, 0, 0, 0, std::string(45, 'c'));
  // The second button gives FocusNext somewhere to go, so that the script name for FOCUS2 is built
  // further down.
  ui.Picture("BUTTON", "second", button, 30, 0, 0);
  // The wrap width of 100000 is far beyond the text's 2047 * 3 + 2 = 6143 pixels, so the text
  // stays on one line and the sprite's width shows how many characters were kept.
  ui.Text("t", "SHOW", "small", 0, 20, 0, "0", 100000, "", longText);
  UiPageManager* m = LoadUi(ui.Text());
  ASSERT_EQ(m->pages.count, 1);
  UiPage* page = m->pages[0];
  EXPECT_EQ(std::string(page->name), longPage.substr(0, 31));
  EXPECT_EQ(std::string(page->elements[0]->name), longName.substr(0, 31));
  EXPECT_EQ(std::string(page->elements[0]->command), std::string(31, 'c'));
  // The cut page name already fills all 31 places, so nothing of "_FOCUS1" fits behind it.
  EXPECT_EQ(std::strlen(page->lastFocusScript), 31u);
  // The text keeps 2047 characters of 3 columns each, and the renderer's 2 columns of margin.
  EXPECT_EQ(page->elements[2]->sprite->w, 2047 * 3 + 2);
  m->ChangePage(page->name, 0);
  m->FocusNext();
  m->RunFocusScript();  // "<31 characters>_FOCUS2" cut to the buffer
  EXPECT_EQ(std::strlen(page->lastFocusScript), 31u);
  // Text set at run time goes through the same limit as text from the file: 5000 characters also
  // end as 2047.
  static_cast<UiTextElement*>(page->elements[2])->SetText(std::string(5000, 'B').c_str());
  EXPECT_EQ(page->elements[2]->sprite->w, 2047 * 3 + 2);
}

// The page files' keywords in their stored order with the numbers the files rely on.
TEST(UiKeywordTable, EveryKeywordHasItsNumberInOrder) {
  // Numbers repeat between groups, for example SPRITE, CENTER, SHOW and CHANGEPAGE are all 1, so a
  // value has meaning only together with the column it stands in. The order is not numeric either:
  // SETALPHA, 6, follows BLENDPOS, 9.
  struct Entry {
    const char* name;
    int32_t value;
  } expected[] = {
      {"SPRITE", 1},           {"BUTTON", 2},          {"PUSHBUTTON", 3},        {"MULTIBUTTON", 4},
      {"STEPBUTTON", 5},       {"SLIDER", 6},          {"TEXT", 7},              {"CENTER", 1},
      {"JUSTIFY", 2},          {"NEXTTEXT", 1},        {"PREVTEXT", 2},          {"SHOW", 1},
      {"HIDE", 0},             {"TRUE", 1},            {"FALSE", 0},             {"FADE_EFFECT", 1},
      {"ALPHA_EFFECT", 2},     {"SCROLLRIGHT_EFFECT", 3}, {"SCROLLLEFT_EFFECT", 4}, {"SCROLLUP_EFFECT", 5},
      {"SCROLLDOWN_EFFECT", 6}, {"HCONNECT_EFFECT", 7}, {"VCONNECT_EFFECT", 8},   {"HBREAK_EFFECT", 9},
      {"VBREAK_EFFECT", 10},   {"CHANGEPAGE", 1},      {"SETPHASE", 2},          {"INCPHASE", 3},
      {"PLAYANIM", 4},         {"STOPANIM", 5},        {"SETPOS", 7},            {"INCPOS", 8},
      {"BLENDPOS", 9},         {"SETALPHA", 6},        {"BLENDALPHA", 10},       {"SETZOOM", 11},
      {"BLENDZOOM", 12},       {"SETTEXT", 13},
  };
  // Both lengths are asserted first, so the loop cannot run past the end of either table.
  ASSERT_EQ(std::size(expected), 38u);
  ASSERT_EQ(UiKeywordCount, 38);
  for (size_t i = 0; i < std::size(expected); ++i) {
    ASSERT_NE(gUiKeywordTable[i].name, nullptr) << i;
    EXPECT_STREQ(gUiKeywordTable[i].name, expected[i].name) << i;
    EXPECT_EQ(gUiKeywordTable[i].value, expected[i].value) << expected[i].name;
  }
  // The entry after the last keyword has a null name, which marks the end of the table and is not
  // included in UiKeywordCount.
  EXPECT_EQ(gUiKeywordTable[38].name, nullptr);
}

}  // namespace
