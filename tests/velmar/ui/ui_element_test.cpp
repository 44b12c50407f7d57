// UI elements: the button frames, groups, hit tests, blends, checked frames and re-rendered texts.
#include <cmath>
#include <string>

#include "tools/format_writers/rl_writer.h"
#include "ui_fixture.h"

namespace {

// Tests that build a page from text with UiWriter, load it and then drive single elements
// directly, reading the outcome from the element's sprite.
class UiElementTest : public UiTest {
 protected:
  // Applies operations by letter: F focus, U unfocus, P press, R release, Z reset.
  static void Apply(UiElement* element, const std::string& ops) {
    // The letters run from left to right, so "FPR" is focus, press, release. Letters not listed do
    // nothing.
    for (char op : ops) {
      switch (op) {
        case 'F': element->Focus(); break;
        case 'U': element->Unfocus(); break;
        case 'P': element->Press(); break;
        case 'R': element->Release(); break;
        case 'Z': element->Reset(); break;
      }
    }
  }
};

TEST_F(UiElementTest, ButtonFramesFollowTheirKind) {
  std::string button = PutSprite("btn", 20, 10, 3);
  std::string push = PutSprite("push", 20, 10, 4);
  std::string five = PutSprite("five", 20, 10, 15);
  std::string two = PutSprite("two", 20, 10, 2);
  UiWriter ui;
  ui.Section("PAGE_B");
  ui.Picture("BUTTON", "button", button, 0, 0, 0);
  ui.Picture("PUSHBUTTON", "push", push, 0, 20, 0);
  ui.MultiButton("multi", "SHOW", five, 0, 40, 0, "", "");
  ui.MultiButton("small", "SHOW", two, 0, 60, 0, "", "");
  ui.StepButton("step", button, 0, 80, 0, "", "NEXTTEXT");
  UiPageManager* m = LoadUi(ui.Text());
  struct Case {
    const char* element;
    const char* ops;
    int32_t frame;
  };
  // A plain button shows 0 idle, 1 focused, 2 pressed. A push button toggles on the press between
  // the pairs 0/1 and 2/3, the odd frame being the focused one, and a release changes nothing. A
  // multi button has three such frames per state and moves on at the release: four presses give 4
  // * 3 + 1 = 13, and the fifth wraps round to 1. With two frames there is no full state, so
  // "small" stays in state 0.
  const Case cases[] = {
      {"button", "", 0},       {"button", "F", 1},       {"button", "FP", 2},     {"button", "FPR", 1},
      {"button", "PR", 1},     {"button", "FPU", 0},     {"button", "FPZ", 0},
      {"push", "F", 1},        {"push", "FP", 3},        {"push", "FPR", 3},      {"push", "FPRU", 2},
      {"push", "FPRP", 1},     {"push", "FPRPR", 1},     {"push", "FPRZ", 2},     {"push", "P", 3},
      {"push", "PUF", 3},      {"push", "FPRPRU", 0},
      {"multi", "F", 1},       {"multi", "FP", 2},       {"multi", "FPR", 4},     {"multi", "FPRU", 3},
      {"multi", "PRPRPRPR", 13}, {"multi", "PRPRPRPRPR", 1}, {"multi", "PRPRZ", 0}, {"multi", "PRPRPRPRU", 12},
      {"small", "PR", 1},      {"small", "PRPRU", 0},
      {"step", "F", 1},        {"step", "FP", 2},        {"step", "FPR", 1},      {"step", "FPU", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.ops);
    // Activating the page again gives each case a fresh start, so the state reached by one case
    // does not carry over to the next.
    m->ChangePage("PAGE_B", 0);
    UiElement* element = m->FindElement(c.element);
    ASSERT_NE(element, nullptr);
    element->Unfocus();  // activation focused the first button
    element->Reset();
    element->sprite->SetFrame(0);  // a PushButton keeps its state across resets
    Apply(element, c.ops);
    EXPECT_EQ(element->sprite->frame, c.frame);
  }
  UiButton* multi = static_cast<UiButton*>(m->FindElement("multi"));
  // Fifteen frames make five states, 0 to 4.
  EXPECT_EQ(multi->lastStateIndex, 4);
  EXPECT_EQ(static_cast<UiButton*>(m->FindElement("small"))->lastStateIndex, 0);
  // One release leads from state 0 to state 1, whose frames begin at 3. The button stays focused
  // after the release until Unfocus is called.
  Apply(multi, "FPR");
  EXPECT_EQ(multi->stateBase, 3);
  EXPECT_EQ(multi->focused, 1);
  multi->Unfocus();
  EXPECT_EQ(multi->focused, 0);
}

TEST_F(UiElementTest, StepButtonsMoveThroughTheirGroupWithoutWrapping) {
  std::string button = PutSprite("btn", 20, 10, 3);
  UiWriter ui;
  ui.Section("PAGE_S");
  ui.StepButton("next", button, 0, 0, 0, "label1", "NEXTTEXT");
  ui.StepButton("prev", button, 30, 0, 0, "label1", "PREVTEXT");
  // "7" is neither NEXTTEXT nor PREVTEXT, so a release of this button leaves the group as it is.
  ui.StepButton("still", button, 60, 0, 0, "label1", "7");
  ui.StepButton("twodigits", button, 90, 0, 0, "label12", "NEXTTEXT");
  ui.StepButton("nogroup", button, 120, 0, 0, "missing1", "NEXTTEXT");
  ui.Text("label1", "SHOW", "small", 0, 50, 0, "0", 300, "", "ONE");
  ui.Text("label2", "HIDE", "small", 0, 50, 0, "0", 300, "", "TWO");
  ui.Text("label3", "HIDE", "small", 0, 50, 0, "0", 300, "", "THREE");
  ui.Text("label12", "HIDE", "small", 0, 50, 0, "0", 300, "", "TWELVE");
  UiPageManager* m = LoadUi(ui.Text());
  m->ChangePage("PAGE_S", 0);
  // Joins the names of all visible labels, so two shown at once would give "label1label2" and
  // match no expected value.
  auto shown = [&]() {
    std::string names;
    for (const char* n : {"label1", "label2", "label3"}) {
      if (m->FindElement(n)->sprite->IsVisible()) names += n;
    }
    return names;
  };
  struct Step {
    const char* button;
    const char* shown;
  };
  // The steps build on one another, so their order matters. The place reached belongs to the group
  // and not to a button: "prev" goes on from label3, where "next" left it.
  const Step steps[] = {
      {"next", "label2"}, {"next", "label3"}, {"next", "label3"},  // no member 4: nothing
      {"still", "label3"}, {"prev", "label2"}, {"prev", "label1"}, {"prev", "label1"},  // no member 0
      {"twodigits", "label2"},  // "label12" names the group "label" (two digits cut)
      {"nogroup", "label2"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    // The release alone triggers the step; no press or focus is needed before it.
    m->FindElement(s.button)->Release();
    EXPECT_EQ(shown(), s.shown);
  }
}

TEST_F(UiElementTest, MultiButtonStatesShowTheirGroupMember) {
  // Nine frames make three states, one for each icon of the group.
  std::string three = PutSprite("three", 20, 10, 9);
  std::string icon = PutSprite("icon", 20, 10, 3);
  UiWriter ui;
  ui.Section("PAGE_M");
  ui.MultiButton("mode", "SHOW", three, 0, 0, 0, "", "icon1");
  ui.MultiButton("icon1", "SHOW", icon, 50, 0, 0, "", "");
  ui.MultiButton("icon2", "HIDE", icon, 50, 0, 0, "", "");
  ui.MultiButton("icon3", "HIDE", icon, 50, 0, 0, "", "");
  UiPageManager* m = LoadUi(ui.Text());
  m->ChangePage("PAGE_M", 0);
  UiElement* mode = m->FindElement("mode");
  // State s shows member s + 1. The button starts in state 0, so the first release leads to icon2,
  // and the third wraps round to icon1.
  const char* expected[] = {"icon2", "icon3", "icon1", "icon2"};
  for (const char* name : expected) {
    mode->Press();
    mode->Release();
    for (const char* n : {"icon1", "icon2", "icon3"}) {
      EXPECT_EQ(m->FindElement(n)->sprite->IsVisible(), std::string(n) == name) << n << " after " << name;
    }
  }
  // Activation returns every member to its written visibility.
  m->ChangePage("PAGE_M", 0);
  EXPECT_TRUE(m->FindElement("icon1")->sprite->IsVisible());
  EXPECT_FALSE(m->FindElement("icon2")->sprite->IsVisible());
  // Four releases of a three-state button left it in state 1 with base 3, so a base of 0 shows
  // that activation resets the button's own state as well.
  EXPECT_EQ(static_cast<UiButton*>(mode)->stateBase, 0);
}

// The pixels given to PutSprite are counted over the whole sheet, whose frames of 10 rows lie one
// below the other: (7, 13) is (7, 3) of the second frame.
TEST_F(UiElementTest, HitTestsKeepToTheUnzoomedRectangleAndTheColourKey) {
  // Magenta at (5, 5) of the first frame and (7, 3) of the second.
  std::string keyed = PutSprite("keyed", 20, 10, 2, "TRANS_COLOR", {{5, 5}, {7, 13}});
  // Has the same magenta pixel but lacks the flag, which shows that the flag and not the colour
  // alone makes a pixel miss.
  std::string plain = PutSprite("plain", 20, 10, 2, "", {{5, 5}});
  std::string turned = PutSprite("turned", 20, 10, 1, "RZ_ROTOZOOMED");
  UiWriter ui;
  ui.Section("PAGE_H");
  ui.Picture("BUTTON", "keyed", keyed, 100, 50, 0);
  ui.Picture("BUTTON", "plain", plain, 100, 50, 0);
  ui.Picture("BUTTON", "turned", turned, 100, 50, 0);
  UiPageManager* m = LoadUi(ui.Text());
  m->ChangePage("PAGE_H", 0);
  UiElement* k = m->FindElement("keyed");
  UiElement* p = m->FindElement("plain");
  UiElement* t = m->FindElement("turned");
  k->sprite->SetFrame(0);
  p->sprite->SetFrame(0);
  struct Case {
    UiElement* element;
    int32_t x, y, enabled, hit;
  };
  // The rectangle leaves out its far edges: 20 x 10 at (100, 50) covers x 100 to 119 and y 50 to
  // 59. The rotozoomed sprite has its position at its centre, so it covers 100 - 10 = 90 to 109
  // and 50 - 5 = 45 to 54.
  const Case cases[] = {
      {k, 100, 50, 1, 1}, {k, 119, 59, 1, 1}, {k, 120, 50, 1, 0}, {k, 100, 60, 1, 0}, {k, 99, 55, 1, 0},
      {k, 100, 49, 1, 0}, {k, 105, 55, 1, 0},  // the magenta pixel misses
      {k, 107, 53, 1, 1},                       // magenta only in the other frame
      {k, 110, 55, 0, 0},                       // not enabled
      {p, 105, 55, 1, 1},                       // without TRANS_COLOR magenta hits
      {t, 90, 45, 1, 1},  {t, 109, 54, 1, 1}, {t, 110, 50, 1, 0}, {t, 100, 55, 1, 0}, {t, 89, 50, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element->name) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(c.element->HitTest(c.x, c.y, c.enabled), c.hit);
  }
  // With the second frame showing, the two results swap: the test reads the pixels of the current
  // frame.
  k->sprite->SetFrame(1);
  EXPECT_EQ(k->HitTest(105, 55, 1), 1);
  EXPECT_EQ(k->HitTest(107, 53, 1), 0);

  // Zoomed: the picture is centred on the unzoomed rectangle, the test keeps the unzoomed size at the
  // sprite's new corner.
  p->sprite->SetZoom(2048);
  // Positions are 16.16 fixed point. The zoom was set on the sprite itself, so the position is set
  // again after it to have the corner worked out for the new size.
  p->SetPosition(100 * 65536, 50 * 65536);
  // 10 + 100 - 40 / 2 = 90, and for the top 5 + 50 - 20 / 2 = 45.
  const int32_t left = 20 / 2 + 100 - (20 * 2048 >> 10) / 2;
  const int32_t top = 10 / 2 + 50 - (10 * 2048 >> 10) / 2;
  EXPECT_EQ(p->sprite->x, left);
  EXPECT_EQ(p->sprite->y, top);
  EXPECT_EQ(p->HitTest(left, top, 1), 1);
  EXPECT_EQ(p->HitTest(left + 19, top + 9, 1), 1);
  // The picture is drawn 40 wide here, but the test still ends after 20 pixels.
  EXPECT_EQ(p->HitTest(left + 20, top, 1), 0);
  EXPECT_EQ(p->HitTest(left - 1, top, 1), 0);

  // An invisible element misses even inside its rectangle and with the enabled argument set.
  p->SetVisible(false);
  EXPECT_EQ(p->HitTest(left + 1, top + 1, 1), 0);
}

TEST_F(UiElementTest, HitTestsOnRunLengthPicturesMissTheirTransparentPixels) {
  // Two frames of 12 x 4: transparent pixels at (3, 1) and, in the second frame, a transparent run
  // over columns 6..10 of row 2 and a palette entry holding the key colour at (0, 0).
  RlSpec rl;
  rl.width = 12;
  rl.height = 8;
  rl.palette = {0x1234, ColorKey, 0x4321};
  // Index 2 is an ordinary colour, so every pixel hits except those changed below.
  rl.pixels.assign(12 * 8, 2);
  rl.pixels[1 * 12 + 3] = RlTransparent;
  // Row 6 of the sheet is row 2 of the second frame, as each frame has 4 rows.
  for (int x = 6; x <= 10; ++x) rl.pixels[6 * 12 + x] = RlTransparent;
  // An ordinary pixel whose palette colour happens to be the key. It must miss just like a
  // transparent one.
  rl.pixels[4 * 12 + 0] = 1;
  files_->Put("gfx/runs.rl", WriteRl(rl));
  SprSpec spec;
  spec.bmp = "runs.rl";
  spec.stripes = 4;
  spec.defFlags = "TRANS_COLOR";
  files_->Put("gfx/runs.spr", WriteSpr(spec));
  UiWriter ui;
  ui.Section("PAGE_R").Picture("BUTTON", "r", "gfx/runs.spr", 50, 60, 0);
  UiPageManager* m = LoadUi(ui.Text());
  UiElement* r = m->FindElementInPage("PAGE_R", "r");
  r->sprite->SetFrame(0);
  struct Case {
    int32_t frame, dx, dy, hit;
  };
  // Columns 5 and 11 check both sides of the run over 6 to 10. The places (3, 1) and (6, 2) are
  // tried in both frames and hit in just one of them.
  const Case cases[] = {
      {0, 3, 1, 0}, {0, 2, 1, 1}, {0, 4, 1, 1}, {0, 6, 2, 1}, {0, 0, 0, 1}, {0, 11, 3, 1},
      {1, 3, 1, 1}, {1, 5, 2, 1}, {1, 6, 2, 0}, {1, 10, 2, 0}, {1, 11, 2, 1}, {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame) + ": " + std::to_string(c.dx) + "," + std::to_string(c.dy));
    r->sprite->SetFrame(c.frame);
    EXPECT_EQ(r->HitTest(50 + c.dx, 60 + c.dy, 1), c.hit);
  }
}

// A row whose codes cover fewer pixels than the width is transparent past its codes: the hit test does
// not read on into the next row's.
TEST_F(UiElementTest, HitTestsPastTheCodesOfAShortRunLengthRowMiss) {
  files_->Put("gfx/short.rl", WriteRlRows(6, 2, {0x1234, 0x4321}, {}, {{1, 1}, {254, 1, 6}}));
  SprSpec spec;
  spec.bmp = "short.rl";
  spec.defFlags = "TRANS_COLOR";
  files_->Put("gfx/short.spr", WriteSpr(spec));
  UiWriter ui;
  ui.Section("PAGE_S").Picture("BUTTON", "s", "gfx/short.spr", 50, 60, 0);
  UiPageManager* m = LoadUi(ui.Text());
  UiElement* e = m->FindElementInPage("PAGE_S", "s");
  // The upper row has codes for two of its six pixels and the lower row for all six, so reading on
  // would make columns 2 to 5 of the upper row hit.
  for (int32_t dx = 0; dx < 6; ++dx) {
    EXPECT_EQ(e->HitTest(50 + dx, 60, 1), dx < 2 ? 1 : 0) << dx;
    EXPECT_EQ(e->HitTest(50 + dx, 61, 1), 1) << dx;
  }
}

// The position a blend reaches after n of its updates: start plus n single-precision steps.
int32_t BlendedPixels(int32_t start, int32_t target, int32_t frames, int32_t updates) {
  const float step = static_cast<float>(target - start) / static_cast<float>(frames);
  // The step is cut to 16.16 once and then added up. From 10 to 321 in 9 frames it is 2264633, and
  // nine of them pass 311 * 65536 = 20381696 by one, giving 321. The double result would be cut to
  // 2264632 and fall short.
  const int64_t fixedStep = static_cast<int64_t>(static_cast<double>(step) * 65536.0);
  // The division cuts toward zero, so a blend may stop one pixel before its target: from 10 to -7
  // in 7 frames the sum is -458746, or -6.9999, which gives -6.
  return static_cast<int32_t>((static_cast<int64_t>(start) * 65536 + fixedStep * updates) / 65536);
}

TEST_F(UiElementTest, BlendsChangeTheirValueForNUpdatesAndEndOnTheNext) {
  std::string button = PutSprite("btn", 20, 10, 3);
  UiWriter ui;
  ui.Section("PAGE_E").Picture("SPRITE", "s", button, 10, 20, 0);
  UiPageManager* m = LoadUi(ui.Text());
  m->ChangePage("PAGE_E", 0);
  UiElement* e = m->FindElement("s");

  struct PositionCase {
    int32_t toX, toY, frames;
  };
  // 311 / 9 in single precision is a hair above the exact third, enough to reach 321 after nine steps;
  // in double precision the blend would end at 320.
  const PositionCase positions[] = {{110, 20, 3}, {-7, 241, 7}, {11, 19, 10}, {10, 20, 1}, {321, 20, 9}};
  for (const PositionCase& c : positions) {
    SCOPED_TRACE(c.toX);
    // Returns the element to (10, 20), the start that the expected values count from.
    e->Reset();
    e->BlendPosition(c.toX, c.toY, c.frames);
    for (int32_t u = 1; u <= c.frames; ++u) {
      e->Update();
      EXPECT_EQ(e->sprite->x, BlendedPixels(10, c.toX, c.frames, u));
      EXPECT_EQ(e->sprite->y, BlendedPixels(20, c.toY, c.frames, u));
      // Still active after the last change, because the blend notices its end at the following
      // update, which moves nothing.
      EXPECT_EQ(e->positionBlendActive, 1);
    }
    e->Update();
    EXPECT_EQ(e->positionBlendActive, 0);
    EXPECT_EQ(e->sprite->x, BlendedPixels(10, c.toX, c.frames, c.frames));
  }

  // 0 or fewer frames: nothing moves and the blend ends at the next update.
  for (int32_t frames : {0, -1, -1000}) {
    SCOPED_TRACE(frames);
    e->Reset();
    e->BlendPosition(200, 200, frames);
    e->BlendAlpha(0, frames);
    e->BlendZoom(4096, frames);
    e->Update();
    EXPECT_EQ(e->sprite->x, 10);
    EXPECT_EQ(e->sprite->alpha, 32);
    EXPECT_EQ(e->sprite->zoom, 1024);
    EXPECT_EQ(e->positionBlendActive + e->alphaBlendActive + e->zoomBlendActive, 0);
  }

  struct AlphaCase {
    int32_t to, frames, after;  // alpha after all frames: 32 + frames * trunc((to - 32) / frames)
  };
  // The step is a whole number cut toward zero, and the end value is not forced to the target.
  // From 32 to 0 in 5 frames the step is -6, ending at 2; in 64 frames it is 0, so alpha never
  // moves.
  const AlphaCase alphas[] = {{8, 4, 8}, {0, 64, 32}, {0, 5, 32 - 5 * 6}, {31, 2, 32}};
  for (const AlphaCase& c : alphas) {
    SCOPED_TRACE(c.to);
    e->Reset();
    e->BlendAlpha(c.to, c.frames);
    for (int32_t u = 0; u < c.frames; ++u) e->Update();
    EXPECT_EQ(e->sprite->alpha, c.after);
    EXPECT_EQ(e->alphaBlendActive, 1);
    e->Update();
    EXPECT_EQ(e->alphaBlendActive, 0);
  }

  e->Reset();
  e->BlendZoom(2048, 4);
  for (int32_t u = 1; u <= 4; ++u) {
    e->Update();
    const int32_t zoom = 1024 + u * 256;
    EXPECT_EQ(e->sprite->zoom, zoom);
    // At the first update the zoom is 1280: the width is 20 * 1280 >> 10 = 25, so x is 20 - 12 =
    // 8. The height is 12, so y is 25 - 6 = 19.
    EXPECT_EQ(e->sprite->x, 10 + 10 - (20 * zoom >> 10) / 2);  // kept centred on the unzoomed picture
    EXPECT_EQ(e->sprite->y, 5 + 20 - (10 * zoom >> 10) / 2);
  }
  // The zoomed size is truncated, never rounded: at 1110 the 20 x 10 picture is 21 x 10 (21.7 x 10.8).
  e->Reset();
  e->BlendZoom(1110, 1);
  e->Update();
  EXPECT_EQ(e->sprite->zoom, 1110);
  // This axis tells cutting from rounding: 21 / 2 = 10 gives x 10, whereas a width rounded to 22
  // would give 9. The height gives 5 either way.
  EXPECT_EQ(e->sprite->x, 10 + 10 - 21 / 2);
  EXPECT_EQ(e->sprite->y, 20 + 5 - 10 / 2);
  // Resetting undoes the zoom as well as the shift that came with it.
  e->Reset();
  EXPECT_EQ(e->sprite->zoom, 1024);
  EXPECT_EQ(e->sprite->x, 10);
}

TEST_F(UiElementTest, SetPhaseCheckedKeepsToTheFrames) {
  std::string four = PutSprite("four", 20, 10, 4);
  UiWriter ui;
  ui.Section("PAGE_P").Picture("SPRITE", "s", four, 0, 0, 0);
  UiPageManager* m = LoadUi(ui.Text());
  UiElement* e = m->FindElementInPage("PAGE_P", "s");
  ASSERT_NE(e, nullptr);
  e->SetPhaseChecked(3);
  EXPECT_EQ(e->sprite->frame, 3);
  // The frames are 0 to 3. A number outside them is ignored and not clamped, since clamping -1
  // would show frame 0.
  e->SetPhaseChecked(-1);
  EXPECT_EQ(e->sprite->frame, 3);
  e->SetPhaseChecked(4);
  EXPECT_EQ(e->sprite->frame, 3);
  e->SetPhaseChecked(0);
  EXPECT_EQ(e->sprite->frame, 0);
}

TEST_F(UiElementTest, SetTextKeepsPlacedAxesAndCentresCentredOnes) {
  UiWriter ui;
  ui.Section("PAGE_T");
  ui.Text("placed", "SHOW", "small", 100, 30, 4, "0", 300, "", "AB");
  // A position of -1 centres the text on that axis of the 320 x 240 screen.
  ui.Text("centred", "HIDE", "small", -1, -1, 5, "0", 300, "", "B");
  UiPageManager* m = LoadUi(ui.Text());
  m->ChangePage("PAGE_T", 0);
  UiTextElement* placed = static_cast<UiTextElement*>(m->FindElement("placed"));
  UiTextElement* centred = static_cast<UiTextElement*>(m->FindElement("centred"));
  placed->SetText("BBBBBBBB");
  centred->SetText("BBBBBBBBBB");
  EXPECT_EQ(placed->sprite->x, 100);
  EXPECT_EQ(placed->sprite->y, 30);
  EXPECT_EQ(placed->sprite->z, 4u);
  // In this font a text of n B's is n * 3 + 2 wide, so eight of them take 26.
  EXPECT_EQ(placed->sprite->w, 8 * 3 + 2);
  EXPECT_EQ(placed->sprite->layer, m->currentPage->layer);
  // Ten letters are 32 wide, so x is 160 - 16 = 144. The centre is worked out anew from the new
  // width.
  EXPECT_EQ(centred->sprite->x, 160 - (10 * 3 + 2) / 2);
  EXPECT_EQ(centred->sprite->y, 120 - 6 / 2);
  EXPECT_EQ(centred->sprite->z, 5u);
  EXPECT_FALSE(centred->sprite->IsVisible());  // the old flags are kept
  // The page's layer still holds one sprite per text, so the new picture took the place of the old
  // one and was not added beside it.
  EXPECT_EQ(m->currentPage->layer->Count(), 2);
  // A reset returns to the home position of the first text.
  centred->Reset();
  // The single letter is 5 wide, which gives 160 - 2 = 158: SetText moves the sprite but leaves
  // the home position alone.
  EXPECT_EQ(centred->sprite->x, 160 - (1 * 3 + 2) / 2);
}

}  // namespace
