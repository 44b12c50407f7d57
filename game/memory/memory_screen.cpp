// The memory game's own rules; the common part is the mini-game frame's.
#include "game/memory/memory_screen.h"

#include <cstring>

#include "game/effects/game_maths.h"
#include "game/effects/sprite_image_tools.h"
#include "game/game.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_element.h"

namespace {

void Effect(const char* key) { gGame->soundController.PlayEffect(key, 0, -1, -1, 0); }

// Keeps a side within 0 to 32: -3 becomes 0 and 40 becomes 32. The cell count therefore stays at
// 1024 or less, which lets UpdateRating shift it left by 16 bits without overflow.
int32_t HoldSide(int32_t v) {
  if (v < 0) return 0;
  return v > MemoryMaxGridSide ? MemoryMaxGridSide : v;
}

}  // namespace

// The card indices start at -1, meaning no card, because 0 is a valid place in the list.
MemoryScreen::MemoryScreen(DisplaySurface* display)
    : TimedMiniGame(display, &MiniGameMemoryInfo),
      gameLayer(nullptr),
      tableX(0),
      tableY(0),
      boxSize(0),
      rows(0),
      columns(0),
      diffX(0),
      diffY(0),
      boxFile{},
      iconFile{},
      hintedCard(-1),
      firstCard(-1),
      secondCard(-1),
      shakingCard(-1),
      shakeTicks(0),
      revealPhase(MemoryUncover),
      phaseDelay(0) {}

MemoryScreen::~MemoryScreen() { cards.Clear(); }

void MemoryScreen::Enter(int32_t) {
  EnterCareerStep();
  CreateFrameScene();
  // The layer needs the scene made just before. It is handed to that scene, and LeaveGame merely
  // drops this pointer.
  gameLayer = new SpriteLayer();
  scene->AddLayer(gameLayer, MemoryGameLayerZ);
  AddFader();
  ResetFrame();
  ResetTimed();
  hintedCard = firstCard = secondCard = shakingCard = -1;
  shakeTicks = 0;
  revealPhase = MemoryUncover;
  phaseDelay = 0;
  // The screen can be entered again, so the layout values of an earlier visit are wiped here.
  // Without a layout file they then stay at zero and no cards are dealt.
  tableX = tableY = boxSize = rows = columns = diffX = diffY = 0;
  boxFile[0] = 0;
  iconFile[0] = 0;
  cards.Clear();

  IniReader layout;
  if (OpenLayout(&layout)) {
    ReadCaptionAndScore(&layout, gameLayer);
    tableX = HoldLayoutCoord(layout.GetInt(0, "tablex", 0));
    tableY = HoldLayoutCoord(layout.GetInt(0, "tabley", 0));
    boxSize = HoldLayoutCoord(layout.GetInt(0, "boxsize", 0));
    rows = HoldSide(layout.GetInt(0, "row", 0));
    columns = HoldSide(layout.GetInt(0, "column", 0));
    diffX = HoldLayoutCoord(layout.GetInt(0, "diffx", 0));
    diffY = HoldLayoutCoord(layout.GetInt(0, "diffy", 0));
    hintsLeft = layout.GetInt(0, "maxhint", 0);
    if (hintsLeft < 0) hintsLeft = 0;
    layout.GetWideString(0, "boxgfx", 0, boxFile);
    layout.GetWideString(0, "icongfx", 0, iconFile);
    // Without either picture the table would stay empty and the game could never be won.
    RequireLayoutName(info->layoutFile, "boxgfx", boxFile);
    RequireLayoutName(info->layoutFile, "icongfx", iconFile);
    LoadTimeBalloon(&layout, gameLayer);
    LoadDecorations(&layout, gameLayer, 0);
    // Dealing uses the position, size, gap and picture names read above, so it has to follow them.
    DealCards();
    LoadBurst();
    LoadSteamEffect(&layout, gameLayer);
    PlayLayoutMusic(&layout);
    LoadBoss(gameLayer);
  }
  // Also without a layout the picture fades in, so that the pause menu can lead out.
  state = MiniGameFadeIn;
  LoadPages();
  ShowHintCount();
  StartCaption(gameLayer);
}

void MemoryScreen::DealCards() {
  // Cards need both pictures; without them the table stays empty.
  if (boxFile[0] == 0 || iconFile[0] == 0) return;
  // The first n / 2 cells take the faces in order, then the numbering starts over. A grid of 2
  // rows and 3 columns has n = 6 and deals 0, 1, 2, 0, 1, 2.
  const int32_t n = rows * columns;
  int32_t face = 0;
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) {
      int32_t x = tableX + (boxSize + diffX) * c;
      int32_t y = tableY + (boxSize + diffY) * r;
      Sprite* icon = gameLayer->LoadSprite(iconFile, x, y, 1, 0, 0, 0);
      Sprite* box = gameLayer->LoadSprite(boxFile, x, y, 2, 0, 0, 0);
      // A cell that lacks one of its pictures gets no card, and the face number does not move on,
      // so the next cell takes it.
      if (icon == nullptr || box == nullptr) continue;
      box->AddFlags(ALPHA_LAYER | RZ_ROTOZOOMED);
      // The back is placed by its centre while the face keeps its corner position: a back 40 wide
      // at x 100 is set to 120, which lays it exactly over the cell.
      box->SetPosition(x + box->w / 2, y + box->h / 2, KeepCoord);
      box->SetAlpha(32);
      // The back's frame is mere variety; matching compares the frames of the faces.
      box->SetFrame(static_cast<int32_t>(RandomRange(0, static_cast<uint32_t>(LastFrameIndex(box)))));
      if (face < n / 2) {
        icon->SetFrame(face);
        ++face;
      } else {
        icon->SetFrame(0);
        face = 1;
      }
      MemoryCard* card = new MemoryCard();
      card->box = box;
      card->icon = icon;
      cards.Add(card);
    }
  }
  // Two different cards cannot be picked from fewer than two.
  if (cards.count < 2) return;
  uint32_t last = static_cast<uint32_t>(cards.count - 1);
  // Just the face frames are swapped. Cards keep their place on the table and in the list, and the
  // number of cards per face does not change, so the pairs survive the shuffle.
  for (int32_t i = 0; i < MemoryShuffleSwaps; ++i) {
    int32_t a, b;
    do {
      a = static_cast<int32_t>(RandomRange(0, last));
      b = static_cast<int32_t>(RandomRange(0, last));
    } while (a == b);
    int32_t fa = cards.data[a]->icon->frame;
    int32_t fb = cards.data[b]->icon->frame;
    cards.data[a]->icon->SetFrame(fb);
    cards.data[b]->icon->SetFrame(fa);
  }
}

// The result is an index into the card list and is good until a pair is taken off, when later
// cards move down.
int32_t MemoryScreen::CardAt(int32_t x, int32_t y) const {
  for (int32_t i = 0; i < cards.count; ++i) {
    if (SpriteHitTest(x, y, cards.data[i]->box, false)) return i;
  }
  return -1;
}

int32_t MemoryScreen::IsOpenPairMatch() const {
  if (firstCard < 0 || secondCard < 0) return 0;
  return cards.data[firstCard]->icon->frame == cards.data[secondCard]->icon->frame ? 1 : 0;
}

// Rates by the cells of the planned grid: 16 cells with 12 cards left give 4 of 16, or 25 percent.
// It is called with a pair open or just taken off, so the grid is not empty then.
void MemoryScreen::UpdateRating() {
  int32_t whole = rows * columns;
  ShowRating(RoundedPercent(100, whole << 16, (whole - cards.count) << 16), 40, 60, 80);
}

// Works while exactly one card is open and none is shaking. The partner is the first other card in
// the list with the same face.
void MemoryScreen::ShowHint() {
  if (shakingCard != -1 || firstCard < 0 || secondCard != -1 || cards.count == 0) return;
  int32_t face = cards.data[firstCard]->icon->frame;
  int32_t partner = -1;
  for (int32_t i = 0; i < cards.count && partner < 0; ++i) {
    if (i != firstCard && cards.data[i]->icon->frame == face) partner = i;
  }
  if (partner < 0) return;
  // This test comes before the count of hints left, so the last hint can be repeated even when
  // none remain.
  if (partner == hintedCard) {
    // The card shown last time shakes again at no cost.
    shakingCard = partner;
    shakeTicks = MemoryShakeSteps;
    return;
  }
  if (hintsLeft <= 0) return;
  shakingCard = partner;
  shakeTicks = MemoryShakeSteps;
  Effect("memoryhint");
  --hintsLeft;
  hintedCard = partner;
  ShowHintCount();
}

// Tilts the back by a new random 8 to 15 degrees to either side, as a 16.16 angle. The last step
// sets it straight and frees shakingCard, which lets ShowHint work again.
void MemoryScreen::StepShake() {
  if (shakingCard == -1) return;
  --shakeTicks;
  int32_t degrees = static_cast<int32_t>(RandomRange(8, 15));
  if (RandomRange(0, 1) == 0) degrees = -degrees;
  Sprite* box = cards.data[shakingCard]->box;
  box->SetAngle(degrees << 16);
  if (shakeTicks <= 0) {
    box->SetAngle(0);
    shakingCard = -1;
  }
}

int32_t MemoryScreen::StepCover() {
  if (phaseDelay > 0) {
    --phaseDelay;
    return 1;
  }
  int32_t changed = 0;
  if (firstCard >= 0) changed |= cards.data[firstCard]->box->StepAlpha(3);
  if (secondCard >= 0) {
    Sprite* box = cards.data[secondCard]->box;
    // The back is fully transparent just before its first covering step, so the sound plays once
    // and not on each step.
    if (box->alpha == 0) Effect("memoryhide");
    changed |= box->StepAlpha(3);
  }
  if (!changed) {
    revealPhase = MemoryUncover;
    // Until both backs are fully covered the pair still counts as open, and a tap on a card is
    // handled as a third card.
    firstCard = secondCard = -1;
  }
  return 1;
}

// Corrects a kept index after a removal. With card 5 removed, 5 becomes -1, 7 becomes 6, and 3 or
// -1 stay as they are.
int32_t MemoryScreen::ForgetCard(int32_t index, int32_t removed) {
  if (index == removed) return -1;
  return index > removed ? index - 1 : index;
}

// Removes the higher index first so that the lower one stays valid. For cards 3 and 9, removing 3
// first would move card 9 to 8 and the second removal would hit the wrong card.
void MemoryScreen::TakeOffOpenPair() {
  int32_t high = firstCard > secondCard ? firstCard : secondCard;
  int32_t low = firstCard > secondCard ? secondCard : firstCard;
  for (int32_t index : {high, low}) {
    MemoryCard* card = cards.data[index];
    gameLayer->DeleteSprite(card->box);
    gameLayer->DeleteSprite(card->icon);
    cards.RemoveAt(index);
    // A card being shaken, or the last hinted one, may be the one taken off or further down the list.
    shakingCard = ForgetCard(shakingCard, index);
    hintedCard = ForgetCard(hintedCard, index);
  }
  if (shakingCard == -1) shakeTicks = 0;
  firstCard = secondCard = -1;
}

// Fades both backs and judges the pair once neither changes any more, so the player sees both
// faces before they leave or turn back.
void MemoryScreen::StepUncover() {
  int32_t changed = 0;
  if (firstCard >= 0) changed |= cards.data[firstCard]->box->StepAlpha(-2);
  if (secondCard >= 0) changed |= cards.data[secondCard]->box->StepAlpha(-2);
  // A lone open card waits for the second.
  if (firstCard < 0 || secondCard < 0 || changed) return;
  if (!IsOpenPairMatch()) {
    revealPhase = MemoryCover;
    phaseDelay = MemoryWrongPairDelay;
    return;
  }
  // The rating counts the pairs found before this one until the table is empty.
  UpdateRating();
  Effect("memorymatch");
  TakeOffOpenPair();
  if (cards.count == 0) {
    UpdateRating();
    StartBonus();
  } else if (cards.count == 2) {
    // The last two cards are marked open here. The following steps uncover them and take them off
    // like a pair the player picked, which leads to the empty table and the bonus.
    firstCard = 0;
    secondCard = 1;
    revealPhase = MemoryUncover;
  }
  // A falling balloon stops at its start.
  if (timeBalloon != nullptr) {
    // balloonY is 16.16 fixed point and balloonStartY whole pixels, hence the factor: a start of
    // 200 compares as 13107200.
    if (balloonY > balloonStartY * 65536) balloonY = balloonStartY * 65536;
    PlaceBalloon();
  }
}

void MemoryScreen::PlayStep() {
  switch (StepTimeBalloon()) {
    case TimeStageLost:
      LoseGame(MemoryEndPause);
      return;
    case TimeStageSteam:
      PlayAlarm(0, 0);
      if (effect != nullptr) {
        // The sound goes with the first step of the fade, while the steam is still invisible.
        if (effect->alpha == 0) Effect("steam");
        effect->StepAlpha(1);
      }
      break;
    case TimeStageFlame:
      PlayAlarm(1, 1);
      break;
    default:
      break;
  }
  StepShake();
  // Covering and uncovering must not share an update: StepUncover would lower the alpha that
  // StepCover has just raised.
  if (revealPhase == MemoryCover) {
    StepCover();
    return;
  }
  StepUncover();
}

void MemoryScreen::BonusStep() {
  if (StepBonusBalloon()) WinGame(MemoryEndPause);
}

int32_t MemoryScreen::PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element) {
  if (event != InputPenDown) return 1;
  if (element != nullptr) {
    if (std::strcmp(element->name, "HINT") == 0) ShowHint();
    return 1;
  }
  // The last two cards open by themselves.
  if (cards.count <= 2) return 1;
  if (firstCard < 0) {
    // A new first card forgets the last hint, so the next hint is paid for again.
    hintedCard = -1;
    firstCard = CardAt(x, y);
    if (firstCard >= 0) Effect("memoryreveal");
    revealPhase = MemoryUncover;
  } else if (secondCard < 0) {
    int32_t card = CardAt(x, y);
    // A second tap on the open card is ignored; otherwise it would match itself.
    if (card >= 0 && card != firstCard) {
      secondCard = card;
      Effect("memoryreveal");
    }
  } else {
    // A third card covers the open pair at once and opens by itself.
    int32_t card = CardAt(x, y);
    if (card >= 0) {
      // The old pair is covered in one go because its indices are overwritten next and StepCover
      // could no longer reach it. This also holds for a matching pair still uncovering, which goes
      // back face down unjudged.
      cards.data[firstCard]->box->SetAlpha(32);
      cards.data[secondCard]->box->SetAlpha(32);
      firstCard = card;
      secondCard = -1;
      revealPhase = MemoryUncover;
    }
  }
  return 1;
}

void MemoryScreen::PlayKey(int32_t event, int32_t gameKey) {
  if (event == InputKeyDown && gameKey == GameKeyApp1) ShowHint();
}

void MemoryScreen::LeaveGame() {
  TimedMiniGame::LeaveGame();
  // The cards merely point at sprites of the game layer, so clearing the list deletes no sprite.
  // The indices are reset along with it, as they would point into an empty list.
  cards.Clear();
  gameLayer = nullptr;
  hintedCard = firstCard = secondCard = shakingCard = -1;
}
