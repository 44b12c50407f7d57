// The page manager: the ten transitions (steps and end state), input during them, clicks, releases
// outside and sliding off, keys, and unloading in the middle of a transition.
#include <string>

#include "ui_fixture.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/image.h"

namespace {

class UiPageManagerTest : public UiTest {
 protected:
  // Two pages of two buttons each; the second page's first button runs "clicked".
  UiPageManager* LoadTwoPages(int32_t pageZ = 1) {
    std::string button = PutSprite("btn", 40, 20, 3);
    UiWriter ui;
    ui.Section("PAGE_A").Picture("BUTTON", "a1", button, 10, 10, 0).Picture("BUTTON", "a2", button, 10, 50, 0);
    ui.Section("PAGE_B").Picture("BUTTON", "b1", button, 100, 100, 0, "clicked");
    ui.Picture("BUTTON", "b2", button, 100, 150, 0);
    ui.Section("clicked").At("0", "SETALPHA", {UiQ("b2"), "7"});
    return LoadUi(ui.Text(), pageZ);
  }
};

TEST_F(UiPageManagerTest, EveryTransitionTakesItsStepsAndEndsOnTheNewPage) {
  const int32_t w = BackBufferWidth, h = BackBufferHeight;
  auto ceilDiv = [](int32_t a, int32_t b) { return (a + b - 1) / b; };
  struct Case {
    int32_t effect;
    int32_t steps;
  };
  // Fade: 11 level changes of 3 and one step that changes nothing, out and back. Cross-fade: 32 levels.
  // Scrolls: 12 pixels a step over the scene. Connects: until the left (top) half passes 1. Breaks: until
  // the left (top) half has left the scene.
  const Case cases[] = {
      {1, 2 * (ceilDiv(32, 3) + 1)},     {2, 32},
      {3, ceilDiv(w, 12)},               {4, ceilDiv(w, 12)},
      {5, ceilDiv(h, 12)},               {6, ceilDiv(h, 12)},
      {7, ceilDiv(w / 2 + 1, 12)},       {8, ceilDiv(h / 2 + 1, 12)},
      {9, w / 2 / 12 + 1},               {10, h / 2 / 12 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    UiPageManager* m = LoadTwoPages();
    m->ChangePage("PAGE_A", 0);
    UiPage* a = m->FindPage("PAGE_A");
    UiPage* b = m->FindPage("PAGE_B");
    const int32_t aSprites = a->layer->Count();
    const int32_t bSprites = b->layer->Count();
    m->ChangePage("PAGE_B", c.effect);
    EXPECT_EQ(m->transition, c.effect);
    int32_t steps = 0;
    while (m->transition != 0 && steps < 1000) {
      // Input is ignored while the transition runs.
      EXPECT_EQ(m->OnPointer(InputPenDown, 110, 110), nullptr);
      EXPECT_EQ(m->OnPointer(InputPenUp, 110, 110), nullptr);
      EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyReturn), nullptr);
      m->Update();
      ++steps;
      Render();
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(m->currentPage, b);
    EXPECT_EQ(m->previousPage, nullptr);
    EXPECT_EQ(m->firstHalf, nullptr);
    EXPECT_EQ(m->secondHalf, nullptr);
    EXPECT_EQ(m->focusedElement, b->FindElement("b1"));
    EXPECT_EQ(SceneHolds(a->layer), 0);
    EXPECT_EQ(SceneHolds(b->layer), 1);
    EXPECT_EQ(b->layer->x, 0);
    EXPECT_EQ(b->layer->y, 0);
    EXPECT_TRUE(b->layer->IsVisible());
    EXPECT_EQ(b->layer->Count(), bSprites);  // the halves are gone
    EXPECT_EQ(a->layer->Count(), aSprites);
    EXPECT_EQ(b->FindElement("b1")->sprite->alpha, 32);
    EXPECT_EQ(a->FindElement("a1")->sprite->alpha, 32);
    EXPECT_EQ(m->fadeLayer->level, 0);
    // Input works again.
    EXPECT_EQ(m->OnPointer(InputPenDown, 110, 110), b->FindElement("b1"));
  }
}

// Where the incoming page B and the outgoing page A stand after k steps of each effect, worked out from
// the effect's own rule: scrolls move both layers 12 pixels a step from (scene size) and (0, 0); connects
// bring the new page's halves in from outside the scene; breaks push the old page's halves out from where
// they cover the new page.
TEST_F(UiPageManagerTest, EveryTransitionPlacesBothPagesOnEachStep) {
  const int32_t w = BackBufferWidth, h = BackBufferHeight;
  struct State {
    int32_t inX, inY, outX, outY;  // layers of B and A
    int32_t inScene, outScene, inVisible;
    int32_t inAlpha, outAlpha, fade;
    int32_t firstX, firstY, secondX, secondY;  // the halves, -1 when there are none
    int32_t halvesInB;                           // 1: the halves lie in B's layer, 0: in A's
    bool operator==(const State&) const = default;
  };
  auto expected = [&](int32_t effect, int32_t k) {
    State s{0, 0, 0, 0, 1, 1, 1, 32, 32, 0, -1, -1, -1, -1, -1};
    auto halves = [&s](int32_t fx, int32_t fy, int32_t sx, int32_t sy, int32_t inB) {
      s.firstX = fx, s.firstY = fy, s.secondX = sx, s.secondY = sy, s.halvesInB = inB;
    };
    const int32_t d = 12 * k;
    switch (effect) {
      case 1: s.inScene = 0, s.fade = 3 * k; break;
      case 2: s.inAlpha = k, s.outAlpha = 32 - k; break;
      case 3: s.inX = w - d, s.outX = -d; break;
      case 4: s.inX = -w + d, s.outX = d; break;
      case 5: s.inY = h - d, s.outY = -d; break;
      case 6: s.inY = -h + d, s.outY = d; break;
      case 7: s.inVisible = 0, halves(-w / 2 + d, 0, w - d, 0, 0); break;
      case 8: s.inVisible = 0, halves(0, -h / 2 + d, 0, h - d, 0); break;
      case 9: s.outScene = 0, halves(-d, 0, w / 2 + d, 0, 1); break;
      case 10: s.outScene = 0, halves(0, -d, 0, h / 2 + d, 1); break;
    }
    return s;
  };
  for (int32_t effect = 1; effect <= 10; ++effect) {
    UiPageManager* m = LoadTwoPages();
    m->ChangePage("PAGE_A", 0);
    SpriteLayer* a = m->FindPage("PAGE_A")->layer;
    SpriteLayer* b = m->FindPage("PAGE_B")->layer;
    m->ChangePage("PAGE_B", effect);
    int32_t done = 0;
    for (int32_t k : {0, 1, 5}) {
      SCOPED_TRACE("effect " + std::to_string(effect) + " after " + std::to_string(k) + " steps");
      for (; done < k; ++done) m->Update();
      State seen{b->x, b->y, a->x, a->y, SceneHolds(b), SceneHolds(a), b->IsVisible() ? 1 : 0,
                 b->alpha, a->alpha, m->fadeLayer->level, -1, -1, -1, -1, -1};
      if (m->firstHalf != nullptr && m->secondHalf != nullptr) {
        seen.firstX = m->firstHalf->x;
        seen.firstY = m->firstHalf->y;
        seen.secondX = m->secondHalf->x;
        seen.secondY = m->secondHalf->y;
        seen.halvesInB = m->firstHalf->layer == b && m->secondHalf->layer == b   ? 1
                         : m->firstHalf->layer == a && m->secondHalf->layer == a ? 0
                                                                                 : -2;
      }
      const State want = expected(effect, k);
      EXPECT_EQ(seen, want) << "in " << seen.inX << "," << seen.inY << " out " << seen.outX << "," << seen.outY
                            << " scene " << seen.inScene << seen.outScene << " visible " << seen.inVisible
                            << " alpha " << seen.inAlpha << "/" << seen.outAlpha << " fade " << seen.fade
                            << " halves " << seen.firstX << "," << seen.firstY << " " << seen.secondX << ","
                            << seen.secondY << " in B " << seen.halvesInB;
      EXPECT_EQ(m->transition, effect);
    }
  }
}

TEST_F(UiPageManagerTest, FadeKeepsTheOldPageUntilFullyDarkAndFocusesNothingMeanwhile) {
  UiPageManager* m = LoadTwoPages();
  m->ChangePage("PAGE_A", 0);
  m->ChangePage("PAGE_B", 1);
  EXPECT_EQ(m->focusedElement, nullptr);
  EXPECT_EQ(m->currentPage, m->FindPage("PAGE_A"));
  int32_t step = 0;
  while (m->currentPage == m->FindPage("PAGE_A")) {
    m->Update();
    ++step;
  }
  EXPECT_EQ(step, 12);
  EXPECT_EQ(m->fadeLayer->level, 32);
  EXPECT_EQ(m->focusedElement, m->FindElement("b1"));
}

TEST_F(UiPageManagerTest, EffectsWithoutAnOutgoingPageChangeAtOnce) {
  for (int32_t effect = 2; effect <= 10; ++effect) {
    SCOPED_TRACE(effect);
    UiPageManager* m = LoadTwoPages();
    m->ChangePage("PAGE_B", effect);  // nothing current yet
    EXPECT_EQ(m->transition, 0);
    EXPECT_EQ(m->currentPage, m->FindPage("PAGE_B"));
    EXPECT_EQ(SceneHolds(m->currentPage->layer), 1);
    m->ChangePage("PAGE_B", effect);  // the current page to itself
    EXPECT_EQ(m->transition, 0);
    EXPECT_EQ(m->previousPage, nullptr);
    Render();
  }
  UiPageManager* m = LoadTwoPages();
  for (int32_t effect : {-3, 0, 11, 999}) {
    m->ChangePage("PAGE_A", 0);
    m->ChangePage("PAGE_B", effect);
    EXPECT_EQ(m->transition, 0);
    EXPECT_EQ(m->currentPage, m->FindPage("PAGE_B"));
    EXPECT_EQ(SceneHolds(m->FindPage("PAGE_A")->layer), 0);
  }
}

TEST_F(UiPageManagerTest, AnUnknownPageChangesNothing) {
  UiPageManager* m = LoadTwoPages();
  m->ChangePage("PAGE_A", 0);
  EXPECT_NE(m->OnPointer(InputPenDown, 15, 15), nullptr);
  UiElement* focused = m->focusedElement;
  m->ChangePage("PAGE_a", 0);
  m->ChangePage("PAGE_NONE", 3);
  EXPECT_EQ(m->currentPage, m->FindPage("PAGE_A"));
  EXPECT_EQ(m->focusedElement, focused);
  EXPECT_EQ(m->penDown, 1);
}

TEST_F(UiPageManagerTest, ARequiredPageIsShownOrItsAbsenceIsTheMissingFileReportOfThePageFile) {
  UiPageManager* m = LoadTwoPages();
  m->ChangeToRequiredPage("PAGE_B", 0);
  EXPECT_EQ(m->currentPage, m->FindPage("PAGE_B"));
  // With a transition it runs as a plain change would.
  m->ChangeToRequiredPage("PAGE_A", UiTransitionScrollLeft);
  EXPECT_EQ(m->transition, UiTransitionScrollLeft);
  EXPECT_EQ(m->currentPage, m->FindPage("PAGE_A"));
  // Names compare with case, as for every page lookup.
  EXPECT_EQ(FatalText([&] { m->ChangeToRequiredPage("PAGE_a", 0); }),
            u"Failed to open file:\nui.ini: PAGE_a\nexiting application.");
  // A page file that is not there is reported by its name alone, as a missing file is.
  UiPageManager missing;
  missing.Load("pages/gone.ini", scene_, 1);
  EXPECT_EQ(FatalText([&] { missing.ChangeToRequiredPage("PAGE_MAIN", 0); }),
            u"Failed to open file:\npages/gone.ini\nexiting application.");
  EXPECT_EQ(HeadlessMessageBoxes().size(), 2u);
  missing.Unload();
}

TEST_F(UiPageManagerTest, ConnectCaptureStartsBlack) {
  UiPageManager* m = LoadTwoPages();
  m->ChangePage("PAGE_A", 0);
  m->ChangePage("PAGE_B", 7);
  ASSERT_NE(m->firstHalf, nullptr);
  Image* image = m->firstHalf->GetImage();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, 160);
  ASSERT_EQ(image->height, 240);
  // Page B has nothing in the left half's top 100 rows.
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 160; ++x) ASSERT_EQ(image->pixels[y * 160 + x], 0) << x << "," << y;
  }
  // Its button is there, at (100, 100) in frame 1 (focused).
  EXPECT_EQ(image->pixels[105 * 160 + 105], ((FrameColour(1) >> 19 & 31) << 11) | ((FrameColour(1) >> 10 & 63) << 5) |
                                                 (FrameColour(1) >> 3 & 31));
  EXPECT_EQ(m->firstHalf->x, -160);
  EXPECT_EQ(m->secondHalf->x, 320);
  EXPECT_EQ(m->firstHalf->layer, m->FindPage("PAGE_A")->layer);
  EXPECT_FALSE(m->currentPage->layer->IsVisible());
}

TEST_F(UiPageManagerTest, PauseMenuLayersStayAboveTheGameDuringAScroll) {
  UiPageManager* m = LoadTwoPages(1001);
  SpriteLayer* game = new SpriteLayer();
  scene_->AddLayer(game, 5);
  m->ChangePage("PAGE_A", 0);
  m->ChangePage("PAGE_B", 3);
  m->Update();
  ASSERT_EQ(scene_->LayerCount(), 4);
  EXPECT_EQ(scene_->LayerAt(0), game);
  EXPECT_EQ(scene_->layers.KeyAt(1), 1001u);
  EXPECT_EQ(scene_->layers.KeyAt(2), 1001u);
  EXPECT_EQ(scene_->LayerAt(3), m->fadeLayer);
  EXPECT_EQ(m->currentPage->layer->x, 320 - 12);
}

TEST_F(UiPageManagerTest, StylusClicksReleasesOutsideAndSlidingOff) {
  UiPageManager* m = LoadTwoPages();
  m->ChangePage("PAGE_B", 0);
  UiElement* b1 = m->FindElement("b1");
  UiElement* b2 = m->FindElement("b2");

  // A completed click: pressed frame, then the command starts and the button is released.
  EXPECT_EQ(m->OnPointer(InputPenDown, 110, 110), b1);
  EXPECT_EQ(b1->sprite->frame, 2);
  EXPECT_EQ(m->OnPointer(InputPenMove, 120, 115), nullptr);  // still inside
  EXPECT_EQ(m->OnPointer(InputPenUp, 120, 115), b1);
  EXPECT_EQ(b1->sprite->frame, 1);
  EXPECT_EQ(m->scriptRunning, 1);
  m->Update();
  EXPECT_EQ(b2->sprite->alpha, 7);
  EXPECT_EQ(m->scriptRunning, 0);

  // Lifted outside: no action, the pressed frame stays.
  EXPECT_EQ(m->OnPointer(InputPenDown, 110, 155), b2);
  EXPECT_EQ(b1->sprite->frame, 0);  // the other button lost the focus
  EXPECT_EQ(m->OnPointer(InputPenUp, 300, 5), nullptr);
  EXPECT_EQ(b2->sprite->frame, 2);
  EXPECT_EQ(m->penDown, 0);

  // Sliding off releases on the move; the lift then does nothing.
  EXPECT_EQ(m->OnPointer(InputPenDown, 110, 110), b1);
  EXPECT_EQ(m->OnPointer(InputPenMove, 141, 110), b1);  // right edge 100 + 40 is outside
  EXPECT_EQ(b1->sprite->frame, 1);
  EXPECT_EQ(m->OnPointer(InputPenUp, 110, 110), nullptr);
  EXPECT_EQ(m->scriptRunning, 0);

  // A tap on nothing.
  EXPECT_EQ(m->OnPointer(InputPenDown, 300, 5), nullptr);
  EXPECT_EQ(m->OnPointer(InputKeyDown, 300, 5), nullptr);
}

// A picture that takes no focus runs its command on the press already, and once more on the release.
TEST_F(UiPageManagerTest, AnElementWithoutFocusRunsItsCommandOnPressAndOnRelease) {
  std::string picture = PutSprite("pic", 40, 20, 1);
  UiWriter ui;
  ui.Section("PAGE_S").Picture("SPRITE", "s", picture, 10, 10, 0, "fade").Picture("BUTTON", "b", picture, 10, 50, 0);
  ui.Section("fade").At("0", "SETALPHA", {UiQ("b"), "7"});
  UiPageManager* m = LoadUi(ui.Text());
  m->ChangePage("PAGE_S", 0);
  UiElement* s = m->FindElement("s");
  UiElement* b = m->FindElement("b");
  EXPECT_EQ(m->OnPointer(InputPenDown, 15, 15), s);
  EXPECT_EQ(m->scriptRunning, 1);
  m->Update();
  EXPECT_EQ(b->sprite->alpha, 7);
  EXPECT_EQ(m->scriptRunning, 0);
  b->sprite->SetAlpha(32);
  EXPECT_EQ(m->OnPointer(InputPenUp, 15, 15), s);
  EXPECT_EQ(m->scriptRunning, 1);
  m->Update();
  EXPECT_EQ(b->sprite->alpha, 7);
}

TEST_F(UiPageManagerTest, ReturnPressesTheFocusedElementAndArrowsMoveTheFocus) {
  UiPageManager* m = LoadTwoPages();
  m->ChangePage("PAGE_B", 0);
  UiElement* b1 = m->FindElement("b1");
  UiElement* b2 = m->FindElement("b2");
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyDown), nullptr);
  EXPECT_EQ(m->focusedElement, b2);
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyLeft), nullptr);
  EXPECT_EQ(m->focusedElement, b1);
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeySpace), nullptr);
  EXPECT_EQ(m->OnKey(InputKeyDown, GameKeyReturn), b1);
  EXPECT_EQ(b1->sprite->frame, 2);
  EXPECT_EQ(m->scriptRunning, 0);  // a button's command runs on the key-up
  EXPECT_EQ(m->OnKey(InputKeyUp, GameKeyReturn), nullptr);
  EXPECT_EQ(b1->sprite->frame, 1);
  EXPECT_EQ(m->scriptRunning, 1);
}

TEST_F(UiPageManagerTest, UnloadInMidTransitionLeavesNothingInTheScene) {
  for (int32_t effect = 1; effect <= 10; ++effect) {
    SCOPED_TRACE(effect);
    SpriteLayer* game = new SpriteLayer();
    scene_->AddLayer(game, 0);
    UiPageManager* m = LoadTwoPages();
    m->ChangePage("PAGE_A", 0);
    m->OnPointer(InputPenDown, 110, 110);
    m->StartScript("clicked");
    m->ChangePage("PAGE_B", effect);
    m->Update();
    m->Update();
    m->Unload();
    EXPECT_EQ(m->loaded, 0);
    EXPECT_EQ(m->scriptRunning, 0);
    EXPECT_EQ(m->transition, 0);
    EXPECT_EQ(m->currentPage, nullptr);
    EXPECT_EQ(m->focusedElement, nullptr);
    ASSERT_EQ(scene_->LayerCount(), 1);
    EXPECT_EQ(scene_->LayerAt(0), game);
    Render();
    m->Update();  // nothing left to step
    EXPECT_EQ(m->OnPointer(InputPenDown, 110, 110), nullptr);
    scene_->DeleteLayer(game);
    // The manager loads again after an unload.
    m->Load("ui.ini", scene_, 1);
    m->ChangePage("PAGE_B", 0);
    EXPECT_NE(m->FindElement("b1"), nullptr);
    Render();
    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(scene_->LayerCount(), 0);
  }
}

TEST_F(UiPageManagerTest, ChangePageDuringATransitionEndsTheRunningOne) {
  for (int32_t effect = 1; effect <= 10; ++effect) {
    SCOPED_TRACE(effect);
    UiPageManager* m = LoadTwoPages();
    m->ChangePage("PAGE_A", 0);
    m->ChangePage("PAGE_B", effect);
    m->Update();
    m->ChangePage("PAGE_A", 0);
    EXPECT_EQ(m->transition, 0);
    EXPECT_EQ(m->firstHalf, nullptr);
    EXPECT_EQ(m->FindPage("PAGE_B")->layer->Count(), 2);
    EXPECT_EQ(m->FindPage("PAGE_A")->layer->Count(), 2);
    EXPECT_EQ(SceneHolds(m->FindPage("PAGE_B")->layer), 0);
    EXPECT_EQ(SceneHolds(m->FindPage("PAGE_A")->layer), 1);
    Render();
  }
}

}  // namespace
