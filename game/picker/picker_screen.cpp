/*
 * Plays the belt game in which cranes pull garbage off two conveyor belts. Enter reads the layout
 * into belts, items and cranes; a press on a lift button lowers a crane, and PlayStep moves belts
 * and cranes and then lets WorkCranes grab, carry and break items. A cleared belt sends its crane
 * away, and once both cranes are done the share of garbage broken decides the game. The screen
 * owns the cranes and item records, while their sprites belong to the layers.
 */
#include "game/picker/picker_screen.h"

#include <cstdio>
#include <cstring>

#include "game/effects/actor.h"
#include "game/effects/game_maths.h"
#include "game/effects/sprite_image_tools.h"
#include "game/game.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_element.h"

namespace {

constexpr int32_t FileNameSize = 128;

void PlaySound(const char* key, int32_t number) {
  if (gGame != nullptr) gGame->soundController.PlayEffect(key, number, -1, -1, 0);
}

// A sprite of the key (value 0 file, required; 1 x, 2 y, with withZ value 3 z, else z) on the layer.
Sprite* LoadKeySprite(IniReader* layout, const char* key, SpriteLayer* layer, int32_t z, int32_t withZ) {
  char16_t file[FileNameSize];
  layout->GetWideString(0, key, 0, file);
  RequireLayoutName(MiniGamePickerInfo.layoutFile, key, file);
  int32_t spriteZ = withZ ? layout->GetInt(0, key, 3) : z;
  return layer->LoadSprite(file, layout->GetInt(0, key, 1), layout->GetInt(0, key, 2), spriteZ, 0, 0, 0);
}

// A belt moves at most this many pixels a step (far more than the picture is wide), so that a moving
// item's Fixed16 position, held to the belt's extent, cannot overflow.
constexpr int32_t MaxBeltSpeedPixels = 1024;

Fixed16 HoldBeltSpeed(Fixed16 speed) {
  constexpr Fixed16 limit = MaxBeltSpeedPixels * 65536;
  return speed > limit ? limit : (speed < -limit ? -limit : speed);
}

}  // namespace

PickerScreen::PickerScreen(DisplaySurface* display)
    : MiniGameFrame(display, &MiniGamePickerInfo),
      playLayer(nullptr),
      topLayer(nullptr),
      effect(nullptr),
      effect2(nullptr),
      crane1(nullptr),
      crane2(nullptr),
      held1(nullptr),
      held2(nullptr),
      garbageTotal(0),
      garbageBroken(0),
      goodBroken(0),
      playTicks(0) {}

// LeaveGame nulls the crane pointers, so deleting them here after it does nothing.
PickerScreen::~PickerScreen() {
  actors.Clear();
  belt2.items.Clear();
  belt1.items.Clear();
  delete crane1;
  delete crane2;
}

// Without a scene, the size of the back buffer is used.
int32_t PickerScreen::SceneWidth() const { return scene != nullptr ? scene->w : BackBufferWidth; }
int32_t PickerScreen::SceneHeight() const { return scene != nullptr ? scene->h : BackBufferHeight; }

void PickerScreen::Enter(int32_t) {
  EnterCareerStep();
  CreateFrameScene();
  playLayer = new SpriteLayer();
  scene->AddLayer(playLayer, PickerPlayLayerZ);
  topLayer = new SpriteLayer();
  scene->AddLayer(topLayer, PickerTopLayerZ);
  AddFader(PickerFaderZ);
  ResetFrame();
  effect = effect2 = nullptr;
  held1 = held2 = nullptr;
  // Cleared before the layout is read, because BuildItems adds each belt's garbage to the total.
  garbageTotal = garbageBroken = goodBroken = playTicks = 0;

  IniReader layout;
  if (OpenLayout(&layout)) ReadLayout(&layout);
  layout.Close();
  // Also without a layout the picture fades in, so that the pause menu can lead out.
  state = MiniGameFadeIn;

  // Comes after the layout, since only the built items tell whether the second belt is in use and
  // which page fits.
  LoadPages(belt2.items.count > 0 ? "PAGE_GAME_TWOLIFT" : "PAGE_GAME_ONELIFT");
  StartCaption(topLayer);
}

// The lift key holds the file, x, top, bottom and speed at values 0 to 4. The caller owns the
// crane returned.
Crane* PickerScreen::MakeCrane(IniReader* layout, const char* liftKey, const char* spotKey) {
  Crane* crane = new Crane();
  char16_t file[FileNameSize];
  layout->GetWideString(0, liftKey, 0, file);
  RequireLayoutName(MiniGamePickerInfo.layoutFile, liftKey, file);
  crane->x = layout->GetInt(0, liftKey, 1);
  crane->topY = layout->GetInt(0, liftKey, 2);
  crane->bottomY = layout->GetInt(0, liftKey, 3);
  crane->speed = layout->GetFixed(0, liftKey, 4);
  // A hook that never moves would never leave, and the game would never end.
  if (crane->speed <= 0) crane->speed = 65536;
  crane->hook = playLayer->LoadSprite(file, crane->x, crane->topY, PickerHookZ, 0, 0, 0);
  crane->spot = LoadKeySprite(layout, spotKey, playLayer, 0, 1);
  // Needs hook and spot in place, because it moves the one and flags the other.
  crane->Reset();
  return crane;
}

// The pattern and the kinds are local arrays that spec only points at, so spec must not be kept
// after the call. Belt 1 uses the key "tileset" without a number.
void PickerScreen::BuildItems(IniReader* layout, PickerBelt* belt, int32_t index, const char16_t* itemFile) {
  char patternKey[32];
  std::snprintf(patternKey, sizeof(patternKey), "itempattern%d", index);
  char pattern[PatternSize];
  ReadBeltPattern(layout, patternKey, pattern);
  int32_t kinds[PickerMaxTileKinds];
  BeltItemSpec spec;
  spec.pattern = pattern;
  spec.kinds = kinds;
  spec.kindCount = ReadTileSet(layout, index == 1 ? "tileset" : "tileset2", kinds, PickerMaxTileKinds);
  spec.garbageDiffY = HoldLayoutCoord(layout->GetInt(0, index == 1 ? "Garbage1diffY" : "Garbage2diffY", 0));
  spec.firstZ = index == 1 ? PickerBelt1FirstZ : PickerBelt2FirstZ;
  spec.sceneWidth = SceneWidth();
  spec.itemFile = itemFile;
  garbageTotal += BuildBeltItems(belt, spec, playLayer);
}

void PickerScreen::ReadLayout(IniReader* layout) {
  ReadCaptionAndScore(layout, topLayer);
  char16_t itemFile[FileNameSize];
  layout->GetWideString(0, "itemspr", 0, itemFile);
  LoadKeySprite(layout, "bg", playLayer, 0, 0);
  belt1.itemsY = HoldLayoutCoord(layout->GetInt(0, "items1Y", 0));
  belt2.itemsY = HoldLayoutCoord(layout->GetInt(0, "items2Y", 0));
  belt1.sprite = LoadKeySprite(layout, "belt1", playLayer, 0, 0);
  belt2.sprite = LoadKeySprite(layout, "belt2", playLayer, 0, 0);
  belt1.slotWidth = HoldLayoutCoord(layout->GetInt(0, "itemdiffx1", 0));
  belt2.slotWidth = HoldLayoutCoord(layout->GetInt(0, "itemdiffx2", 0));
  belt1.speed = HoldBeltSpeed(layout->GetFixed(0, "speed1", 0));
  belt2.speed = HoldBeltSpeed(layout->GetFixed(0, "speed2", 0));
  // Splits at the same point as BuildBeltItems: a speed of 0 counts as moving left in both.
  belt1.sprite->PlayAnimation(belt1.speed > 0 ? "loop" : "loop2");
  belt2.sprite->PlayAnimation(belt2.speed > 0 ? "loop" : "loop2");
  delete crane1;
  delete crane2;
  crane1 = MakeCrane(layout, "lift1", "spot1");
  crane2 = MakeCrane(layout, "lift2", "spot2");
  LoadDecorations(layout, playLayer, 1);
  // Each belt's y, slot width and speed must already be set, because they decide where the items
  // are placed.
  BuildItems(layout, &belt1, 1, itemFile);
  BuildItems(layout, &belt2, 2, itemFile);
  // A new crane counts as done, and items on its belt put it to work. With none on belt 2, its
  // crane is set leaving here, so WorkCranes neither sends it off nor plays its sound.
  if (belt1.items.count > 0) crane1->done = 0;
  if (belt2.items.count > 0) {
    crane2->done = 0;
  } else {
    crane2->leaving = 1;
  }
  effect = LoadOptionalSprite(layout, "effect", topLayer);
  effect2 = LoadOptionalSprite(layout, "effect2", topLayer);
  // Rests on its last frame until PlayStep first starts its animation.
  if (effect2 != nullptr) effect2->SetFrame(LastFrameIndex(effect2));
  PlayLayoutMusic(layout);
  LoadBoss(topLayer);
}

// Effects and flying pieces are stepped here, not in PlayStep, so they go on moving when play has
// stopped.
void PickerScreen::UpdateEveryStep() {
  MiniGameFrame::UpdateEveryStep();
  if (effect != nullptr) effect->UpdateAnimation();
  if (effect2 != nullptr) effect2->UpdateAnimation();
  StepEffectActors(actors);
}

int32_t PickerScreen::ResultPercent() const {
  // A game without garbage counts as fully solved, which also keeps the total from being a zero
  // divisor.
  if (garbageTotal <= 0) return 100;
  // Breaking 4 of 5 garbage items gives 80; broken good items do not lower it. Two patterns of at
  // most 1023 items keep the total times 65536 within 32 bits.
  return RoundedPercent(100, garbageTotal * 65536, garbageBroken * 65536);
}

void PickerScreen::PlayStep() {
  ++playTicks;
  // An effect still running at its tick is not restarted; it waits for the next multiple.
  if (playTicks % 1500 == 0 && effect != nullptr && effect->animation < 0) {
    effect->PlayAnimation("effect");
    PlaySound("flame", 0);
  }
  if (playTicks % 200 == 0 && effect2 != nullptr && effect2->animation < 0) {
    effect2->PlayAnimation("effect");
    PlaySound("steam", 0);
  }
  // The cranes are null when no layout was read; the game then has no result, and only the effects
  // above could run.
  if (crane1 == nullptr || crane2 == nullptr) return;
  // Looks at what earlier steps left behind, so the last item is already counted. The percentage
  // goes into the week's sum for a lost game too; 50 loses and 51 wins. The rest of the step still
  // runs afterwards.
  if (crane1->done && crane2->done) {
    int32_t p = ResultPercent();
    AddToWeekSum(p);
    if (p <= 50) {
      LoseGame(0);
    } else {
      WinGame(0);
    }
  }
  // The order matters: belts first, then hooks, then the grab, so that a hook reaching the bottom
  // takes the item under it in this same step. It also brings the first item of a moving belt into
  // the picture before WorkCranes asks whether the belt is cleared.
  MoveBelts();
  crane1->Step();
  crane2->Step();
  WorkCranes();
}

void PickerScreen::MoveBelts() {
  MoveBeltItems(&belt1, SceneWidth());
  MoveBeltItems(&belt2, SceneWidth());
}

BeltItem* PickerScreen::ItemAt(int32_t x, int32_t y, int32_t belt) {
  return BeltItemAt(belt == 1 ? belt1.items : belt2.items, x, y);
}

int32_t PickerScreen::BeltCleared(int32_t belt) {
  return BeltIsCleared(belt == 1 ? belt1.items : belt2.items, SceneWidth(), SceneHeight());
}

// A grabbed item in the picture keeps its belt from counting as cleared until it is broken and
// hidden, so a crane does not leave with it on the hook.
void PickerScreen::WorkCranes() {
  if (!crane1->leaving && BeltCleared(1)) {
    PlaySound("crane1endup", 0);
    crane1->leaving = 1;
  }
  if (!crane2->leaving && BeltCleared(2)) {
    PlaySound("crane2endup", 0);
    crane2->leaving = 1;
  }
  WorkCrane(crane1, &held1, 1);
  WorkCrane(crane2, &held2, 2);
}

void PickerScreen::WorkCrane(Crane* crane, BeltItem** held, int32_t belt) {
  Sprite* hook = crane->hook;
  if (crane->atBottom) {
    // Cleared at once so that one trip grabs once. The item is looked for under the middle of the
    // hook's lower edge.
    crane->atBottom = 0;
    *held = ItemAt(hook->x + hook->w / 2, hook->y + hook->h, belt);
    // Nothing was there: the hook goes back up empty, at no cost in points.
    if (*held == nullptr) return;
    (*held)->grabbed = 1;
    hook->SetFrame(1);
    // Points are settled at the grab, while the percentage changes only when the item breaks at
    // the top.
    counter.Add((*held)->garbage ? PickerGrabPoints : -PickerGrabPoints);
    PlaySound("cranegrab", 0);
  }
  BeltItem* item = *held;
  if (item == nullptr) return;
  // Equality is enough, because Crane::Step sets the hook exactly to topY at the end of its way
  // up.
  if (hook->y == crane->topY) {
    if (item->garbage) {
      PlaySound("correct", static_cast<int32_t>(RandomRange(1, 4)));
    } else {
      PlaySound("wrong", static_cast<int32_t>(RandomRange(1, 3)));
      RaiseAlarm();
    }
    // Must come before BreakItem, which updates the rating from this count.
    CountBroken(item);
    BreakItem(item->sprite);
    *held = nullptr;
    hook->SetFrame(0);
    PlaySound("break", static_cast<int32_t>(RandomRange(1, 9)));
  } else {
    Sprite* s = item->sprite;
    // Hangs the item with its centre on the hook's lower edge: a hook at x 100, 40 wide, puts an
    // item 60 wide at 100 + 20 - 30 = 90.
    s->SetPosition(hook->x + hook->w / 2 - s->w / 2, hook->y + hook->h - s->h / 2, KeepCoord);
  }
}

void PickerScreen::CountBroken(const BeltItem* item) {
  if (item->garbage) {
    ++garbageBroken;
  } else {
    ++goodBroken;
  }
}

void PickerScreen::UpdateRating() {
  int32_t p = ResultPercent();
  int32_t phase = RatingPhase(p, 80, 85, 95);
  // A negative phase means there is no rating to show, so the element stays as it is.
  if (phase < 0) return;
  UiElement* rating = hudPages.FindElement("RATING");
  if (rating != nullptr) rating->SetPhaseChecked(phase);
}

void PickerScreen::RaiseAlarm() {
  UiElement* alarm = hudPages.FindElement("ALARM");
  if (alarm == nullptr || alarm->sprite == nullptr) return;
  // An alarm already running is not started over.
  if (alarm->sprite->animation < 0) alarm->sprite->PlayAnimation("alarm");
}

// Throws the item apart as pieces and hides its sprite. The sprite is not deleted, because the
// item's record stays in the belt's list and still points at it.
void PickerScreen::BreakItem(Sprite* itemSprite) {
  UpdateRating();
  MotionRecord m;
  m.Clear();
  SpriteArray* pieces = SplitSpriteIntoNew(itemSprite);
  itemSprite->SetVisible(false);
  int32_t hw = itemSprite->w / 2;
  int32_t hh = itemSprite->h / 2;
  for (int32_t i = 0; i < pieces->count && i < 4; ++i) {
    Sprite* piece = (*pieces)[i];
    // Bit 0 of the index is the column and the upper half the row: 0 is top left, 1 top right, 2
    // bottom left, 3 bottom right. Each piece starts at its own quarter and flies outward from
    // there.
    bool right = (i & 1) != 0;
    bool bottom = i >= 2;
    piece->layer = playLayer;
    int32_t a = static_cast<int32_t>(RandomRange(200, 340));
    int32_t b = static_cast<int32_t>(RandomRange(100, 240));
    // The integer division leaves whole pixels, so 340 gives 3, while the sideways speed below
    // keeps its hundredths.
    Fixed16 vy = (a / 100) * 65536;
    if (!bottom) vy = -vy;
    Fixed16 vx = HundredthsToFixed(b);
    if (!right) vx = -vx;
    m.Set(vx, vy, 0, 13107);
    int32_t x = itemSprite->x + (right ? hw : 0);
    int32_t y = itemSprite->y + (bottom ? hh : 0);
    EffectActor* actor = SpawnFragment(piece, x, y, m);
    int32_t spin = static_cast<int32_t>(RandomRange(6, 13));
    if (RandomRange(0, 1) == 1) spin = -spin;
    actor->SetSpin(spin);
    actor->SetFade(-1);
    actor->Update();
  }
  // The pieces now belong to the play layer: the list goes without them.
  pieces->count = 0;
  delete pieces;
}

EffectActor* PickerScreen::SpawnFragment(Sprite* sprite, int32_t x, int32_t y, const MotionRecord& motion) {
  return SpawnFragmentActor(actors, scene, playLayer, sprite, x, y, motion);
}

void PickerScreen::LowerCrane(int32_t index) {
  Crane* crane = index == 1 ? crane1 : crane2;
  if (crane == nullptr) return;
  // Lower refuses while the hook is away from its rest position or the crane is leaving, so the
  // sound plays only for a real start.
  if (crane->Lower()) PlaySound(index == 1 ? "crane1down" : "crane2down", 0);
}

int32_t PickerScreen::PlayPointer(int32_t event, int32_t, int32_t, UiElement* element) {
  // Lifts react to the press, not the release, and other elements are ignored.
  if (event == InputPenDown && element != nullptr) {
    if (std::strcmp(element->name, "LIFT1") == 0) LowerCrane(1);
    if (std::strcmp(element->name, "LIFT2") == 0) LowerCrane(2);
  }
  return 1;
}

// Frees what the screen owns and nulls the pointers to sprites and layers, which it does not. The
// held pointers are cleared too, because the items they point at go with the belts' lists.
void PickerScreen::LeaveGame() {
  delete crane1;
  delete crane2;
  crane1 = crane2 = nullptr;
  held1 = held2 = nullptr;
  belt1.items.Clear();
  belt2.items.Clear();
  belt1.sprite = belt2.sprite = nullptr;
  actors.Clear();
  effect = effect2 = nullptr;
  playLayer = topLayer = nullptr;
}
