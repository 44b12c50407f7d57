// The memory game: the deal, turning pairs (match, wrong pair, a third card), the last pair opening by
// itself, hints and their cost, the rating, taps after the time-out, the loss and the win.
#include "game/memory/memory_screen.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "device/random.h"

#include "tests/game/minigame/minigame_fixture.h"

namespace {

constexpr int TableX = 20;
constexpr int TableY = 20;
constexpr int Box = 30;
constexpr int DiffX = 4;
constexpr int DiffY = 6;
constexpr int BalloonStart = 200;
constexpr int BalloonEnd = 150;

struct MemoryLayout {
  int columns = 4, rows = 3;
  int hints = 2;
  int gametime = 60;
  int balloonEnd = BalloonEnd;
  std::string boxSize = std::to_string(Box), diffX = std::to_string(DiffX);
  bool pictures = true;
};

class MemoryTest : public MiniGameTest {
 protected:
  void Put(const MemoryLayout& l) {
    PutSprite("gfx/box", Box, Box, 3);
    PutSprite("gfx/icon", Box, Box, 10);
    PutSprite("gfx/balloon", 20, 20, 2);
    PutSprite("gfx/steam", 10, 10, 2, {}, {{"Loop", 1, "", "AB", ""}});
    IniWriter ini;
    ini.Section("1");
    ini.Line("Msg", {IniQuoted("cap"), IniQuoted("GO")});
    ini.Line("score", {IniQuoted("gfx/digits.spr"), "0", "0", "50", "9"});
    ini.Line("tablex", {std::to_string(TableX)});
    ini.Line("tabley", {std::to_string(TableY)});
    ini.Line("boxsize", {l.boxSize});
    ini.Line("row", {std::to_string(l.rows)});
    ini.Line("column", {std::to_string(l.columns)});
    ini.Line("diffx", {l.diffX});
    ini.Line("diffy", {std::to_string(DiffY)});
    ini.Line("maxhint", {std::to_string(l.hints)});
    if (l.pictures) {
      ini.Line("boxgfx", {IniQuoted("gfx/box.spr")});
      ini.Line("icongfx", {IniQuoted("gfx/icon.spr")});
    }
    ini.Line("balloon", {IniQuoted("gfx/balloon.spr"), "250", std::to_string(BalloonStart),
                         std::to_string(l.balloonEnd)});
    ini.Line("gametime", {std::to_string(l.gametime)});
    ini.Line("effect", {IniQuoted("gfx/steam.spr"), "200", "0"});
    ini.Line("music", {IniQuoted("tune.xm")});
    files_->Put("memory/layout.ini", ini.Text());
    files_->Put("memory/ui.ini", HudText());
    files_->Put("memory/ui_pause.ini", PauseText());
  }

  MemoryScreen* Start(const MemoryLayout& l = MemoryLayout()) {
    Put(l);
    memory_ = MakeGameWith<MemoryScreen>("MEMORYSCREEN");
    SetCareer(1, 0, 0);
    EXPECT_EQ(gGame->ChangeScreen("MEMORYSCREEN", 0), 1);
    return memory_;
  }
  void ToPlay() {
    Steps(memory_, 33);
    ASSERT_EQ(memory_->state, MiniGamePlay);
    EXPECT_EQ(memory_->OnPointer(InputPenDown, 5, 230), 0);  // hides the caption, turns no card
    ASSERT_FALSE(memory_->caption.IsVisible());
    EXPECT_EQ(memory_->firstCard, -1);
  }
  void TapCard(int index) {
    const Sprite* box = memory_->cards[index]->box;
    memory_->OnPointer(InputPenDown, box->x, box->y);
    memory_->OnPointer(InputPenUp, box->x, box->y);
  }
  int32_t Face(int index) { return memory_->cards[index]->icon->frame; }
  int32_t BoxAlpha(int index) { return memory_->cards[index]->box->alpha; }
  // The first card other than `of` with the same face, and the first with another face.
  int Partner(int of) {
    for (int i = 0; i < memory_->cards.count; ++i) {
      if (i != of && Face(i) == Face(of)) return i;
    }
    return -1;
  }
  int Stranger(int of) {
    for (int i = 0; i < memory_->cards.count; ++i) {
      if (Face(i) != Face(of)) return i;
    }
    return -1;
  }
  // Finds and takes off the pair of card `first`: two taps, the 16 steps of uncovering and the one
  // that finds both open.
  void FindPair(int first) {
    int partner = Partner(first);
    ASSERT_GE(partner, 0);
    TapCard(first);
    TapCard(partner);
    Steps(memory_, 17);
  }
  int RatingFrame() { return memory_->hudPages.FindElementInPage("PAGE_GAME", "RATING")->sprite->frame; }

  MemoryScreen* memory_ = nullptr;
};

TEST_F(MemoryTest, DealLaysOutTheGridColumnByColumnWithEveryFaceTwice) {
  Start();
  ASSERT_EQ(memory_->cards.count, 12);
  std::map<int32_t, int> faces;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) {
      const MemoryCard* card = memory_->cards[c * 3 + r];
      int x = TableX + (Box + DiffX) * c, y = TableY + (Box + DiffY) * r;
      EXPECT_EQ(card->icon->x, x);
      EXPECT_EQ(card->icon->y, y);
      EXPECT_EQ(card->icon->z, 1u);
      EXPECT_EQ(card->box->x, x + Box / 2);  // drawn around its centre
      EXPECT_EQ(card->box->y, y + Box / 2);
      EXPECT_EQ(card->box->z, 2u);
      EXPECT_EQ(card->box->alpha, 32);
      EXPECT_EQ(card->box->flags & (ALPHA_LAYER | RZ_ROTOZOOMED), ALPHA_LAYER | RZ_ROTOZOOMED);
      EXPECT_GE(card->box->frame, 0);
      EXPECT_LE(card->box->frame, 2);
      ++faces[card->icon->frame];
    }
  }
  ASSERT_EQ(faces.size(), 6u);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(faces[f], 2) << f;
}

TEST_F(MemoryTest, MatchingPairLeavesTheTable) {
  Start();
  ToPlay();
  MarkEffects();
  TapCard(0);
  EXPECT_EQ(memory_->firstCard, 0);
  Steps(memory_, 16);
  EXPECT_EQ(BoxAlpha(0), 0);
  Steps(memory_, 40);  // a lone open card waits
  EXPECT_EQ(memory_->firstCard, 0);
  TapCard(0);  // the open card itself: nothing
  EXPECT_EQ(memory_->secondCard, -1);
  int partner = Partner(0);
  int32_t face = Face(0);
  const int32_t spritesBefore = memory_->gameLayer->Count();
  TapCard(partner);
  EXPECT_EQ(memory_->secondCard, partner);
  Steps(memory_, 16);
  EXPECT_EQ(BoxAlpha(partner), 0);
  EXPECT_EQ(memory_->cards.count, 12);
  Steps(memory_, 1);
  EXPECT_EQ(memory_->cards.count, 10);
  for (int i = 0; i < 10; ++i) EXPECT_NE(Face(i), face);
  EXPECT_EQ(memory_->firstCard, -1);
  EXPECT_EQ(memory_->secondCard, -1);
  EXPECT_EQ(RatingFrame(), 0);  // counted before the pair left: 0 %
  std::vector<std::string> played = EffectsPlayed();
  EXPECT_EQ(played, (std::vector<std::string>{"memoryreveal", "memoryreveal", "memorymatch"}));
  EXPECT_EQ(memory_->gameLayer->Count(), spritesBefore - 4);
}

TEST_F(MemoryTest, WrongPairWaitsThenCovers) {
  Start();
  ToPlay();
  int a = 0, b = Stranger(0);
  MarkEffects();
  TapCard(a);
  TapCard(b);
  Steps(memory_, 16);
  EXPECT_EQ(memory_->revealPhase, MemoryUncover);
  Steps(memory_, 1);
  EXPECT_EQ(memory_->revealPhase, MemoryCover);
  EXPECT_EQ(memory_->phaseDelay, 30);
  Steps(memory_, 30);
  EXPECT_EQ(BoxAlpha(a), 0);
  Steps(memory_, 10);  // 3 per step: 30 after ten steps
  EXPECT_EQ(BoxAlpha(a), 30);
  Steps(memory_, 1);
  EXPECT_EQ(BoxAlpha(a), 32);
  EXPECT_EQ(BoxAlpha(b), 32);
  EXPECT_EQ(memory_->firstCard, a);
  Steps(memory_, 1);  // the step that finds both covered
  EXPECT_EQ(memory_->firstCard, -1);
  EXPECT_EQ(memory_->revealPhase, MemoryUncover);
  EXPECT_EQ(memory_->cards.count, 12);
  EXPECT_EQ(Played("memoryhide"), 1);
}

// Both cards of a pair read after every step, from the first tap until the pair leaves the table or
// is covered again: a card uncovers by 2 alpha levels a step from the step after its tap, a wrong pair
// waits 30 steps once both are open and then covers by 3 a step, both cards in the same steps.
struct PaceCase {
  const char* name;
  bool match;
  int lag;  // steps between the first and the second tap
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class MemoryPaceTest : public MemoryTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(MemoryPaceTest, BothCardsUncoverAndCoverAtTheirPaceStepByStep) {
  const PaceCase& c = GetParam();
  Start();
  ToPlay();
  const int a = 0, b = c.match ? Partner(0) : Stranger(0);
  ASSERT_GT(b, a);
  // The expected levels of both cards after each step, and the step that decides about the open pair.
  using Levels = std::pair<int32_t, int32_t>;
  std::vector<Levels> expected;
  auto uncovered = [](int since) { return since <= 0 ? 32 : std::max(0, 32 - 2 * since); };
  const int open = c.lag + 16;  // the step after which both are open
  for (int t = 1; t <= open + 1; ++t) expected.push_back({uncovered(t), uncovered(t - c.lag)});
  if (!c.match) {
    for (int t = 0; t < 30; ++t) expected.push_back({0, 0});
    for (int k = 1; k <= 11; ++k) expected.push_back({std::min(32, 3 * k), std::min(32, 3 * k)});
  }
  TapCard(a);
  std::vector<Levels> seen;
  for (size_t t = 1; t <= expected.size(); ++t) {
    if (static_cast<int>(t) == c.lag + 1) TapCard(b);
    memory_->Update();
    if (c.match && static_cast<int>(t) == open + 1) break;  // the pair leaves in this step
    seen.push_back({BoxAlpha(a), BoxAlpha(b)});
  }
  if (c.match) {
    expected.pop_back();
    EXPECT_EQ(memory_->cards.count, 10);
  } else {
    EXPECT_EQ(memory_->firstCard, a);  // still the open pair: one more step finds both covered
    memory_->Update();
    EXPECT_EQ(memory_->firstCard, -1);
    EXPECT_EQ(BoxAlpha(a), 32);
    EXPECT_EQ(BoxAlpha(b), 32);
  }
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t t = 0; t < expected.size(); ++t) EXPECT_EQ(seen[t], expected[t]) << "after step " << t + 1;
}

INSTANTIATE_TEST_SUITE_P(Pairs, MemoryPaceTest,
                         ::testing::Values(PaceCase{"MatchTappedTogether", true, 0},
                                           PaceCase{"MatchSecondLater", true, 5},
                                           PaceCase{"WrongTappedTogether", false, 0},
                                           PaceCase{"WrongSecondLater", false, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, ThirdCardCoversTheOpenPairAtOnce) {
  Start();
  ToPlay();
  int a = 0, b = Stranger(0);
  int c = (b == 1) ? 2 : 1;
  TapCard(a);
  TapCard(b);
  Steps(memory_, 20);  // the wrong pair waits
  MarkEffects();
  TapCard(c);
  EXPECT_EQ(BoxAlpha(a), 32);
  EXPECT_EQ(BoxAlpha(b), 32);
  EXPECT_EQ(memory_->firstCard, c);
  EXPECT_EQ(memory_->secondCard, -1);
  EXPECT_EQ(memory_->revealPhase, MemoryUncover);
  EXPECT_TRUE(EffectsPlayed().empty());
  // A tap on no card changes nothing.
  TapCard(Partner(c));
  Steps(memory_, 3);
  memory_->OnPointer(InputPenDown, 300, 200);
  EXPECT_NE(memory_->secondCard, -1);
}

TEST_F(MemoryTest, LastPairOpensByItselfAndWins) {
  MemoryLayout l;
  l.columns = 2;
  l.rows = 2;
  Start(l);
  SetCareer(1, 0, 40);
  gGame->profile.weekSum = 0;
  gGame->ChangeScreen("MEMORYSCREEN", 0);
  ToPlay();
  FindPair(0);
  ASSERT_EQ(memory_->cards.count, 2);
  EXPECT_EQ(memory_->firstCard, 0);
  EXPECT_EQ(memory_->secondCard, 1);
  // Taps are not taken with two cards left.
  TapCard(0);
  EXPECT_EQ(memory_->secondCard, 1);
  Steps(memory_, 17);
  EXPECT_EQ(memory_->cards.count, 0);
  EXPECT_EQ(RatingFrame(), 3);
  EXPECT_EQ(memory_->state, MiniGameBonus);
  EXPECT_EQ(gGame->profile.weekSum, 100);
  for (int i = 0; i < 3000 && gCurrentScreen == memory_; ++i) memory_->Update();
  EXPECT_EQ(gCurrentScreen, Recorder("SELECTORSCREEN"));
  EXPECT_GT(gGame->profile.careerScore, 140);
}

TEST_F(MemoryTest, HintsShakeThePartnerOfTheOpenCard) {
  MemoryLayout l;
  l.hints = 1;
  Start(l);
  ToPlay();
  UiElement* hintNum = memory_->hudPages.FindElement("HINTNUM");
  MarkEffects();
  // No card open: nothing, and no cost.
  memory_->OnPointer(InputPenDown, 305, 45);
  EXPECT_EQ(memory_->shakingCard, -1);
  EXPECT_EQ(memory_->hintsLeft, 1);
  TapCard(0);
  int partner = Partner(0);
  memory_->OnPointer(InputPenDown, 305, 45);
  EXPECT_EQ(memory_->shakingCard, partner);
  EXPECT_EQ(memory_->hintsLeft, 0);
  EXPECT_EQ(hintNum->sprite->frame, 0);
  EXPECT_EQ(Played("memoryhint"), 1);
  for (int i = 0; i < 19; ++i) {
    memory_->Update();
    Fixed16 angle = memory_->cards[partner]->box->angle;
    int32_t degrees = (angle < 0 ? -angle : angle) >> 16;
    EXPECT_GE(degrees, 8);
    EXPECT_LE(degrees, 15);
  }
  memory_->Update();
  EXPECT_EQ(memory_->shakingCard, -1);
  EXPECT_EQ(memory_->cards[partner]->box->angle, 0);
  // The same card again: free, also with no hint left; through the hint button.
  EXPECT_EQ(memory_->OnKey(InputKeyDown, GameKeyApp1, 0), 1);
  EXPECT_EQ(memory_->shakingCard, partner);
  EXPECT_EQ(memory_->hintsLeft, 0);
  EXPECT_EQ(Played("memoryhint"), 1);
  Steps(memory_, 20);
  // Another open card with no hint left: nothing.
  memory_->firstCard = Stranger(0);
  memory_->OnKey(InputKeyDown, GameKeyApp1, 0);
  EXPECT_EQ(memory_->shakingCard, -1);
}

TEST_F(MemoryTest, PairFoundWhileItsCardShakesLeavesNoStaleIndex) {
  Start();
  ToPlay();
  // Open a card near the end of the list whose partner comes later, hint, then find the pair at once.
  int first = -1;
  for (int i = 0; i < 12 && first < 0; ++i) {
    if (Partner(i) > i) first = i;
  }
  ASSERT_GE(first, 0);
  TapCard(first);
  memory_->OnKey(InputKeyDown, GameKeyApp1, 0);
  int partner = memory_->shakingCard;
  ASSERT_EQ(partner, Partner(first));
  TapCard(partner);
  Steps(memory_, 17);  // taken off after 17 of the 20 shaking steps
  EXPECT_EQ(memory_->cards.count, 10);
  EXPECT_EQ(memory_->shakingCard, -1);
  Steps(memory_, 10);
  for (const MemoryCard* card : memory_->cards) EXPECT_EQ(card->box->angle, 0);
}

TEST_F(MemoryTest, TapsAfterTheTimeOutStillFindPairsAndTheGameIsWon) {
  MemoryLayout l;
  l.columns = 2;
  l.rows = 2;
  l.gametime = 1;
  l.balloonEnd = -2000;  // a long way: the fall back takes longer than two pairs
  Start(l);
  ToPlay();
  Steps(memory_, 51);  // risen and burst
  ASSERT_EQ(memory_->timeUp, 1);
  FindPair(0);  // the last two then open by themselves
  Steps(memory_, 17);
  EXPECT_EQ(memory_->cards.count, 0);
  EXPECT_EQ(memory_->state, MiniGameBonus);
  for (int i = 0; i < 3000 && gCurrentScreen == memory_; ++i) memory_->Update();
  EXPECT_EQ(gCurrentScreen, Recorder("SELECTORSCREEN"));
  EXPECT_EQ(gGame->profile.strikes, 0);
}

TEST_F(MemoryTest, BalloonBackAtItsStartLosesAfterThirtySteps) {
  MemoryLayout l;
  l.gametime = 1;
  Start(l);
  ToPlay();
  for (int i = 0; i < 500 && memory_->state == MiniGamePlay; ++i) memory_->Update();
  EXPECT_EQ(memory_->state, MiniGameBoss);
  EXPECT_EQ(memory_->waitTicks, 30);
  EXPECT_GE(memory_->timeBalloon->y, BalloonStart);
  EXPECT_EQ(gGame->profile.strikes, 1);
  EXPECT_EQ(memory_->boss->frame, 0);
}

TEST_F(MemoryTest, OddOrTinyGridsAndMissingPicturesDoNotBreak) {
  struct Case {
    int columns, rows;
    bool pictures;
    int cards;
  };
  const Case cases[] = {{3, 3, true, 9}, {1, 1, true, 1}, {0, 5, true, 0}, {-2, 3, true, 0},
                        {1000, 1000, true, MemoryMaxGridSide * MemoryMaxGridSide}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns * 1000 + c.rows);
    TearDown();
    SetUp();
    MemoryLayout l;
    l.columns = c.columns;
    l.rows = c.rows;
    l.pictures = c.pictures;
    Start(l);
    EXPECT_EQ(memory_->cards.count, c.cards);
    ToPlay();
    for (int i = 0; i < memory_->cards.count && i < 3; ++i) TapCard(i);
    memory_->OnKey(InputKeyDown, GameKeyApp1, 0);
    Steps(memory_, 60);
    // With three cards or more the third tap covered the first two and opened itself; it is uncovered
    // and waits, and its partner was hinted. Fewer cards take no tap and cost no hint.
    const bool tapped = c.cards >= 3;
    EXPECT_EQ(memory_->state, MiniGamePlay);
    EXPECT_EQ(memory_->cards.count, c.cards);
    EXPECT_EQ(memory_->firstCard, tapped ? 2 : -1);
    EXPECT_EQ(memory_->secondCard, -1);
    EXPECT_EQ(memory_->hintsLeft, tapped ? 1 : 2);
    if (tapped) {
      EXPECT_EQ(BoxAlpha(0), 32);
      EXPECT_EQ(BoxAlpha(1), 32);
      EXPECT_EQ(BoxAlpha(2), 0);
    }
  }
}

TEST_F(MemoryTest, HugeLayoutSpacingsAreHeld) {
  MemoryLayout l;
  l.boxSize = "2147483647";
  l.diffX = "2147483647";
  Start(l);
  ASSERT_EQ(memory_->cards.count, 12);
  EXPECT_EQ(memory_->boxSize, LayoutCoordLimit);
  EXPECT_EQ(memory_->cards[3]->icon->x, TableX + 2 * LayoutCoordLimit);  // column 1
  EXPECT_EQ(memory_->cards[3]->icon->y, TableY);
  EXPECT_EQ(memory_->cards[1]->icon->y, TableY + LayoutCoordLimit + DiffY);  // row 1
}

// ---- required layout names ----

TEST_F(MemoryTest, RequiredLayoutNamesEmptyOrAbsentAreTheMissingFileReportOfTheLayoutFileAndKey) {
  // Without the time balloon the game could never be lost, without the card pictures never be won.
  for (const char* key : {"Msg", "score", "boxgfx", "icongfx", "balloon"}) {
    for (bool remove : {false, true}) {
      SCOPED_TRACE(std::string(key) + (remove ? " absent" : " empty"));
      TearDown();
      SetUp();
      Put(MemoryLayout());
      memory_ = MakeGameWith<MemoryScreen>("MEMORYSCREEN");
      SetCareer(1, 0, 0);
      BlankLayoutKey("memory/layout.ini", key, remove);
      EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("MEMORYSCREEN", 0); }), LayoutKeyText("memory/layout.ini", key));
    }
  }
}

}  // namespace

// The deal replayed from the generator's seed: one random back per card in list order, then exactly 50
// swaps of two different cards' faces, a pick of two equal indices drawn again without counting.
TEST_F(MemoryTest, DealShufflesTheFacesWithFiftySwapsOfTwoDifferentCards) {
  Start();
  for (MemoryCard* card : memory_->cards) {
    memory_->gameLayer->DeleteSprite(card->box);
    memory_->gameLayer->DeleteSprite(card->icon);
  }
  memory_->cards.Clear();
  for (uint32_t seed : {1u, 77u, 4242u}) {
    SCOPED_TRACE(seed);
    PlatformSrand(seed);
    memory_->DealCards();
    PlatformSrand(seed);
    std::vector<int32_t> backs, faces;
    for (int i = 0; i < 12; ++i) {
      backs.push_back(PlatformRand() % 3);
      faces.push_back(i % 6);  // the first half and the second half get faces 0..5 in order
    }
    const std::vector<int32_t> dealt = faces;
    for (int swap = 0; swap < 50; ++swap) {
      int a, b;
      do {
        a = PlatformRand() % 12;
        b = PlatformRand() % 12;
      } while (a == b);
      std::swap(faces[a], faces[b]);
    }
    ASSERT_EQ(memory_->cards.count, 12);
    std::vector<int32_t> gotBacks, gotFaces;
    for (const MemoryCard* card : memory_->cards) {
      gotBacks.push_back(card->box->frame);
      gotFaces.push_back(card->icon->frame);
    }
    EXPECT_EQ(gotBacks, backs);
    EXPECT_EQ(gotFaces, faces);
    EXPECT_NE(gotFaces, dealt);
    for (MemoryCard* card : memory_->cards) {
      memory_->gameLayer->DeleteSprite(card->box);
      memory_->gameLayer->DeleteSprite(card->icon);
    }
    memory_->cards.Clear();
  }
}

// The alarm on the HUD: the slow loop while the steam rises, the fast one (queued behind the slow one,
// which it then replaces) once the flame stage is reached.
TEST_F(MemoryTest, AlarmLoopsSlowWithTheSteamAndFastWithTheFlame) {
  MemoryLayout l;
  l.gametime = 1;  // 50 pixels in 50 steps: steam from remaining 24, flame from remaining 15
  Start(l);
  ToPlay();
  Sprite* alarm = memory_->hudPages.FindElement("ALARM")->sprite;
  MarkEffects();
  Steps(memory_, 25);
  EXPECT_EQ(alarm->animation, SpriteNoAnimation);
  EXPECT_EQ(memory_->effect->alpha, 0);
  Steps(memory_, 1);
  EXPECT_EQ(alarm->animation, 0);  // "LoopAlarm"
  // The steam fades in by one a step, its sound heard as it starts.
  EXPECT_EQ(memory_->effect->alpha, 1);
  EXPECT_EQ(Played("steam"), 1);
  Steps(memory_, 8);
  EXPECT_EQ(alarm->animation, 0);
  EXPECT_EQ(alarm->queuedAnimation, SpriteNoAnimation);
  EXPECT_EQ(memory_->effect->alpha, 9);
  Steps(memory_, 1);
  EXPECT_EQ(alarm->queuedAnimation, 1);  // "LoopAlarmFast" waits for the slow loop's end
  Steps(memory_, 6);
  EXPECT_EQ(alarm->animation, 1);
  // With the flame the steam stays as it was.
  EXPECT_EQ(memory_->effect->alpha, 9);
  EXPECT_EQ(Played("steam"), 1);
}

// A card opened afresh forgets the last hint: hinting its partner again costs a hint.
TEST_F(MemoryTest, ReopenedCardsHintCostsAgain) {
  Start();
  ToPlay();
  const int a = 0, b = Stranger(0);
  TapCard(a);
  memory_->OnKey(InputKeyDown, GameKeyApp1, 0);
  EXPECT_EQ(memory_->hintsLeft, 1);
  TapCard(b);  // a wrong pair: it waits and covers again
  for (int i = 0; i < 200 && memory_->firstCard != -1; ++i) memory_->Update();
  ASSERT_EQ(memory_->firstCard, -1);
  Steps(memory_, 5);  // the shake is over
  TapCard(a);
  memory_->OnKey(InputKeyDown, GameKeyApp1, 0);
  EXPECT_EQ(memory_->shakingCard, Partner(a));
  EXPECT_EQ(memory_->hintsLeft, 0);
}

// A pair found in the step in which the falling balloon passes its start holds the balloon there.
TEST_F(MemoryTest, PairFoundAsTheBalloonPassesItsStartHoldsItThere) {
  MemoryLayout l;
  l.gametime = 1;
  l.balloonEnd = -2000;
  Start(l);
  ToPlay();
  for (int i = 0; i < 3000 && !memory_->timeUp; ++i) memory_->Update();
  ASSERT_EQ(memory_->timeUp, 1);
  const int partner = Partner(0);
  TapCard(0);
  TapCard(partner);
  Steps(memory_, 16);
  ASSERT_EQ(memory_->cards.count, 12);
  // Just above its start, falling fast: this step takes it past.
  memory_->balloonY = (BalloonStart - 1) * 65536;
  memory_->PlaceBalloon();
  memory_->balloonSpeed = 10 * 65536;
  Steps(memory_, 1);
  EXPECT_EQ(memory_->cards.count, 10);
  EXPECT_EQ(memory_->balloonY, BalloonStart * 65536);
  EXPECT_EQ(memory_->timeBalloon->y, BalloonStart);
}

// With twenty cards the rating counted before the pair leaves differs from the one counted after, and
// every bound shows: 0, 2 ... 16 cards of 20 found before pairs 1 to 9 give 0, 10 ... 80 %: phase 0
// below 40, 1 below 60, 2 below 80, and 80 leaves the phase as it was. The last pair opens by itself
// and the empty table shows 100 %.
TEST_F(MemoryTest, RatingCountsThePairsFoundBeforeTheOneThatLeaves) {
  MemoryLayout l;
  l.columns = 5;
  l.rows = 4;
  Start(l);
  ToPlay();
  const int32_t expected[] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
  for (int pair = 0; pair < 9; ++pair) {
    SCOPED_TRACE(pair);
    FindPair(0);
    EXPECT_EQ(memory_->cards.count, 18 - 2 * pair);
    EXPECT_EQ(RatingFrame(), expected[pair]);
  }
  Steps(memory_, 17);
  EXPECT_EQ(memory_->cards.count, 0);
  EXPECT_EQ(RatingFrame(), 3);
}
