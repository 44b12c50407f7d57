// UI pages: focus stepping over hidden elements, the element under the stylus in file order, activation.
#include <string>

#include "ui_fixture.h"

namespace {

class UiPageTest : public UiTest {};

TEST_F(UiPageTest, FocusSteppingSkipsHiddenElementsAndWraps) {
  std::string button = PutSprite("btn", 20, 10, 3);
  UiWriter ui;
  ui.Section("PAGE_F");
  ui.Picture("BUTTON", "a", button, 0, 0, 0);
  ui.Picture("SPRITE", "deco", button, 0, 100, 0);  // not focusable
  ui.Picture("BUTTON", "b", button, 30, 0, 0);
  ui.Picture("BUTTON", "c", button, 60, 0, 0);
  UiPageManager* m = LoadUi(ui.Text());
  m->ChangePage("PAGE_F", 0);
  UiPage* page = m->currentPage;
  UiElement* a = page->FindElement("a");
  UiElement* b = page->FindElement("b");
  UiElement* c = page->FindElement("c");
  ASSERT_EQ(page->focusable.count, 3);
  b->SetVisible(false);

  struct Step {
    char direction;  // N next, P previous
    UiElement* result;
    int32_t index;
  };
  const Step steps[] = {{'N', c, 2}, {'N', a, 0}, {'P', c, 2}, {'P', a, 0}, {'P', c, 2}};
  for (const Step& s : steps) {
    UiElement* got = s.direction == 'N' ? page->NextFocus() : page->PreviousFocus();
    EXPECT_EQ(got, s.result);
    EXPECT_EQ(page->focusIndex, s.index);
  }
  // The focused element is the only visible one: it is found again, last.
  c->SetVisible(false);
  EXPECT_EQ(page->NextFocus(), a);
  EXPECT_EQ(page->NextFocus(), a);
  EXPECT_EQ(page->PreviousFocus(), a);
  // None visible: null and the index stays.
  a->SetVisible(false);
  EXPECT_EQ(page->NextFocus(), nullptr);
  EXPECT_EQ(page->focusIndex, 0);
  EXPECT_EQ(page->PreviousFocus(), nullptr);

  // The manager moves the focus frames with it.
  a->SetVisible(true);
  c->SetVisible(true);
  m->FocusNext();
  EXPECT_EQ(m->focusedElement, c);
  EXPECT_EQ(c->sprite->frame, 1);
  EXPECT_EQ(a->sprite->frame, 0);
  m->FocusPrevious();
  EXPECT_EQ(m->focusedElement, a);
  EXPECT_EQ(c->sprite->frame, 0);
}

TEST_F(UiPageTest, ElementAtTakesFileOrderAndSkipsDecorations) {
  std::string button = PutSprite("btn", 20, 10, 3);
  std::string keyed = PutSprite("keyed", 20, 10, 3, "TRANS_COLOR", {{5, 5}});
  UiWriter ui;
  ui.Section("PAGE_E");
  ui.Picture("SPRITE", "cover", button, 0, 0, 50);       // decoration over everything
  ui.Picture("BUTTON", "low", button, 0, 0, 1);          // first in the file, lowest z
  ui.Picture("BUTTON", "high", button, 10, 0, 9);
  ui.Picture("SPRITE", "active", button, 100, 0, 0, "go");  // a picture with a command takes taps
  ui.Picture("BUTTON", "keyed", keyed, 200, 0, 5);
  ui.Picture("BUTTON", "under", button, 200, 0, 1);
  ui.Text("label", "SHOW", "small", 100, 100, 0, "0", 300, "", "AB");
  UiPageManager* m = LoadUi(ui.Text());
  UiPage* page = m->pages[0];
  struct Case {
    int32_t x, y;
    const char* name;  // null: nothing
  };
  const Case cases[] = {
      {5, 5, "low"},       {15, 5, "low"},        {25, 5, "high"}, {105, 5, "active"},
      {205, 5, "under"},   // through the magenta pixel of the keyed button
      {206, 5, "keyed"},   {101, 101, nullptr},  // texts without a command are transparent
      {300, 200, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    UiElement* got = page->ElementAt(c.x, c.y);
    if (c.name == nullptr) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got->name, c.name);
    }
  }
}

TEST_F(UiPageTest, ActivateResetsEveryElementAndFocusesTheFirstButton) {
  std::string button = PutSprite("btn", 20, 10, 3);
  UiWriter ui;
  ui.Section("PAGE_PLAIN").Picture("SPRITE", "s", button, 5, 5, 0);
  ui.Text("t", "SHOW", "small", 0, 50, 0, "0", 300, "", "AB");
  ui.Section("PAGE_BUTTONS").Picture("SPRITE", "s", button, 5, 5, 0);
  ui.Picture("BUTTON", "one", button, 0, 30, 0).Picture("BUTTON", "two", button, 30, 30, 0);
  UiPageManager* m = LoadUi(ui.Text());
  UiPage* plain = m->FindPage("PAGE_PLAIN");
  EXPECT_EQ(plain->Activate(), nullptr);
  EXPECT_EQ(plain->focusIndex, 0);

  m->ChangePage("PAGE_BUTTONS", 0);
  UiPage* page = m->currentPage;
  UiElement* s = page->FindElement("s");
  s->SetPosition(90 * 65536, 70 * 65536);
  s->sprite->SetAlpha(3);
  s->sprite->SetZoom(300);
  s->BlendAlpha(10, 5);
  m->FocusNext();
  EXPECT_EQ(m->focusedElement, page->FindElement("two"));
  m->ChangePage("PAGE_BUTTONS", 0);  // the same page again
  EXPECT_EQ(s->sprite->x, 5);
  EXPECT_EQ(s->sprite->y, 5);
  EXPECT_EQ(s->sprite->alpha, 32);
  EXPECT_EQ(s->sprite->zoom, 1024);
  EXPECT_EQ(s->alphaBlendActive, 0);
  EXPECT_EQ(m->focusedElement, page->FindElement("one"));
  EXPECT_EQ(page->focusIndex, 0);
  EXPECT_EQ(page->FindElement("one")->sprite->frame, 1);
  EXPECT_EQ(page->FindElement("two")->sprite->frame, 0);
  EXPECT_STREQ(page->lastFocusScript, "PAGE_BUTTONS_FOCUS1");
  EXPECT_EQ(page->FindElement("ONE"), nullptr);  // names compare with case
}

}  // namespace
