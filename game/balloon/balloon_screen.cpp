#include "game/balloon/balloon_screen.h"

#include <cstdio>

#include "game/effects/game_maths.h"
#include "game/effects/sprite_image_tools.h"
#include "game/game.h"
#include "velmar/gfx/fixed_sin.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ini/ini_reader.h"

namespace {

constexpr int32_t FileNameSize = 128;
// Field sizes from the layout are held to this, so that the launch heights stay in Fixed16 range.
constexpr int32_t MaxFieldSize = 4096;
// Balloons of a level are held to this, so that the counts stay in Fixed16 range.
constexpr int32_t MaxBalloonsLimit = 30000;
constexpr Fixed16 FullTurn = 360 * 65536;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The sway and rise of the six speed classes: sway degrees per step, sway amplitude in pixels, and the
// range of the rise factor r (the rise is r * 6400 Fixed16 per step).
struct SpeedClass {
  int32_t swaySpeed;
  int32_t swayAmplitude;
  int32_t riseLo;
  int32_t riseHi;
};
constexpr SpeedClass SpeedClasses[6] = {
    {4, 40, 12, 18}, {2, 40, 8, 13}, {5, 30, 12, 18}, {3, 30, 8, 13}, {6, 15, 12, 18}, {4, 15, 8, 13},
};

}  // namespace

BalloonScreen::BalloonScreen(DisplaySurface* display)
    : MiniGameFrame(display, &MiniGameBalloonInfo),
      balloonLayer(nullptr),
      topLayer(nullptr),
      balloonsLeft(0),
      maxOnScreen(0),
      maxBalloons(0),
      hits(0),
      lastColour(-1),
      combo(0),
      pointFont(nullptr),
      keysRead(0),
      pointHoldSteps(0) {}

BalloonScreen::~BalloonScreen() {
  pointTexts.Clear();
  pointHolds.Clear();
  balloons.Clear();
  if (pointFont != nullptr) {
    pointFont->Release();
    delete pointFont;
    pointFont = nullptr;
  }
}

void BalloonScreen::Enter(int32_t) {
  EnterCareerStep();
  CreateFrameScene();
  balloonLayer = new SpriteLayer();
  scene->AddLayer(balloonLayer, BalloonLayerZ);
  topLayer = new SpriteLayer();
  scene->AddLayer(topLayer, BalloonTopLayerZ);
  AddFader(MiniGameFaderZ);
  ResetFrame();
  balloonsLeft = maxOnScreen = maxBalloons = hits = combo = 0;
  lastColour = -1;
  pointFont = nullptr;
  keysRead = 0;
  balloons.Clear();
  pointTexts.Clear();
  pointHolds.Clear();

  IniReader layout;
  int32_t fileLoaded = 0;
  OpenLayout(&layout, &fileLoaded);
  // The balloon game reads its keys whenever the file loads: without the level's section every key
  // reads as 0 or empty.
  if (fileLoaded) ReadLayout(&layout);
  layout.Close();
  // Also without a layout file the picture fades in, so that the pause menu can lead out.
  state = MiniGameFadeIn;

  LoadPages();
  StartCaption(topLayer);
}

void BalloonScreen::ReadLayout(IniReader* layout) {
  ReadCaptionAndScore(layout, topLayer);
  char16_t fontName[FileNameSize];
  layout->GetWideString(0, "pointfont", 0, fontName);
  pointFont = new Font();
  pointFont->Load(RequireLayoutName(info->layoutFile, "pointfont", fontName), 0);
  pointHoldSteps = Clamp(layout->GetInt(0, "pointhold", 0), 0, BalloonMaxPointHold);
  balloonLayer->SetPosition(layout->GetInt(0, "Layerpos", 0), layout->GetInt(0, "Layerpos", 1));
  balloonLayer->SetSize(Clamp(layout->GetInt(0, "Layerpos", 2), 0, MaxFieldSize),
                        Clamp(layout->GetInt(0, "Layerpos", 3), 0, MaxFieldSize));
  // More balloons in flight than the level has would count hits beyond the whole.
  maxBalloons = Clamp(layout->GetInt(0, "maxballoon", 0), 0, MaxBalloonsLimit);
  maxOnScreen = Clamp(layout->GetInt(0, "maxscreenballoon", 0), 0, maxBalloons);
  if (maxOnScreen > BalloonMaxOnScreenLimit) maxOnScreen = BalloonMaxOnScreenLimit;

  char16_t balloonFile[FileNameSize];
  layout->GetWideString(0, "balloonfile", 0, balloonFile);
  RequireLayoutName(info->layoutFile, "balloonfile", balloonFile);
  while (balloons.count < maxOnScreen) AddBalloon(balloonFile);
  balloonsLeft = maxBalloons - maxOnScreen;
  if (balloonsLeft < 0) balloonsLeft = 0;

  PlayLayoutMusic(layout);
  LoadBoss(topLayer);
  burst.Load(scene);
  scene->AddLayer(burst.layer, BalloonBurstLayerZ);
  keysRead = 1;
}

BalloonRecord* BalloonScreen::AddBalloon(const char16_t* balloonFile) {
  BalloonRecord* record = new BalloonRecord();
  record->sprite = balloonLayer->LoadSprite(balloonFile, 0, 0, BalloonSpriteZ, 0, 0, 0);
  record->colour = static_cast<int32_t>(RandomRange(0, BalloonColours - 1));
  record->sprite->SetFrame(record->colour);
  record->sprite->AddFlags(ALPHA_LAYER);
  record->sprite->SetAlpha(BalloonAlpha);
  LaunchBalloon(record);
  balloons.Add(record);
  return record;
}

void BalloonScreen::LaunchBalloon(BalloonRecord* record) {
  Sprite* sprite = record->sprite;
  int32_t w = sprite->w;
  int32_t fieldW = balloonLayer->w;
  int32_t fieldH = balloonLayer->h;
  // A field narrower than three balloons starts every balloon at x = w (also when W - 2w is negative,
  // which as an unsigned bound would reach far outside the field).
  int32_t hi = fieldW - 2 * w;
  if (hi < w) hi = w;
  record->baseX = static_cast<int32_t>(RandomRange(static_cast<uint32_t>(w), static_cast<uint32_t>(hi)));
  int32_t start = fieldH + 4 * balloons.count + static_cast<int32_t>(RandomRange(0, static_cast<uint32_t>(fieldH)));
  record->y = start * 65536;
  const SpeedClass& k = SpeedClasses[RandomRange(0, 5)];
  record->swaySpeed = k.swaySpeed * 65536;
  record->swayAmplitude = k.swayAmplitude * 65536;
  int32_t r = static_cast<int32_t>(RandomRange(static_cast<uint32_t>(k.riseLo), static_cast<uint32_t>(k.riseHi)));
  record->vy = -r * 6400;
  record->phase = static_cast<int32_t>(RandomRange(0, 100)) * 65536;
  sprite->SetPosition(KeepCoord, record->y / 65536, KeepCoord);
  record->colour = static_cast<int32_t>(RandomRange(0, BalloonColours - 1));
  sprite->SetFrame(record->colour);
}

int32_t BalloonScreen::BalloonAt(int32_t x, int32_t y) {
  for (int32_t i = balloons.count - 1; i >= 0; --i) {
    if (SpriteHitTest(x, y, balloons[i]->sprite, true)) return i;
  }
  return -1;
}

void BalloonScreen::ShowPoints(int32_t x, int32_t y, int32_t points) {
  if (pointFont == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof(text), "%d", points);
  Sprite* sprite = pointFont->RenderNarrowText(text, 1000, 0, 0, 0, 0, -1, 0);
  if (sprite == nullptr) return;
  sprite->AddFlags(ALPHA_LAYER);
  balloonLayer->AddSprite(sprite, 0, 0, 0, 0, 0, 0);
  sprite->SetPosition(x - sprite->w / 2, y - sprite->h / 2, 0);
  pointTexts.Add(sprite);
  pointHolds.Add(pointHoldSteps);
}

int32_t BalloonScreen::ResultPercent() const {
  return RoundedPercent(100, maxBalloons * 65536, hits * 65536);
}

void BalloonScreen::UpdateRating() {
  ShowRating(ResultPercent(), 40, 60, 80);
}

void BalloonScreen::RemoveBalloon(int32_t index) {
  balloonLayer->DeleteSprite(balloons[index]->sprite);
  balloons.RemoveAt(index);
}

int32_t BalloonScreen::Shoot(int32_t x, int32_t y) {
  if (balloonLayer == nullptr) return 0;
  int32_t lx = x - balloonLayer->x;
  int32_t ly = y - balloonLayer->y;
  // Balloons waiting below the field (or gone above it) are not drawn: a point outside the field
  // hits nothing.
  if (lx < 0 || ly < 0 || lx >= balloonLayer->w || ly >= balloonLayer->h) return 0;
  int32_t i = BalloonAt(lx, ly);
  if (i < 0) return 0;
  BalloonRecord* record = balloons[i];
  ++hits;
  if (record->colour == lastColour) {
    combo = combo < BalloonComboMax ? combo + 1 : 0;
  } else {
    combo = 0;
  }
  lastColour = record->colour;
  int32_t points = 2 * combo + 1;
  counter.Add(points);
  Sprite* sprite = record->sprite;
  ShowPoints(sprite->x + sprite->w / 2, sprite->y + sprite->h / 2, points);
  if (gGame != nullptr) gGame->soundController.PlayEffect("popballoon", 0, -1, -1, 0);
  burst.Spawn(x, y, BalloonBurstSpread, record->colour);
  if (balloonsLeft > 0) {
    --balloonsLeft;
    LaunchBalloon(record);
  } else {
    RemoveBalloon(i);
  }
  UpdateRating();
  return 1;
}

void BalloonScreen::UpdateEveryStep() {
  MiniGameFrame::UpdateEveryStep();
  for (int32_t i = 0; i < pointTexts.count;) {
    Sprite* text = pointTexts[i];
    if (pointHolds[i] > 0)
      --pointHolds[i];
    else
      text->StepAlpha(-1);
    text->SetPosition(text->x, text->y - 1, 0);
    if (text->alpha == 0) {
      balloonLayer->DeleteSprite(text);
      pointTexts.RemoveAt(i);
      pointHolds.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

void BalloonScreen::MoveBalloons() {
  if (balloons.count == 0) return;
  for (int32_t i = 0; i < balloons.count;) {
    BalloonRecord* record = balloons[i];
    Sprite* sprite = record->sprite;
    // The sine repeats every full turn; wrapping keeps the phase from overflowing in a long flight.
    record->phase += record->swaySpeed;
    if (record->phase >= FullTurn) record->phase -= FullTurn;
    Fixed16 s = FixedSin(record->phase);
    int32_t x = ((record->swayAmplitude / 256) * (s / 256) + record->baseX * 65536) / 65536;
    record->y += record->vy;
    sprite->SetPosition(x, record->y / 65536, KeepCoord);
    if (sprite->y + sprite->h < 0) {
      if (balloonsLeft > 0 && balloons.count < maxOnScreen) {
        --balloonsLeft;
        LaunchBalloon(record);
      } else {
        RemoveBalloon(i);
        continue;
      }
    }
    ++i;
  }
  balloonLayer->InvalidateAll();
}

void BalloonScreen::PlayStep() {
  // Without a layout there is no game to play (nor to end): only the pause menu leads out.
  if (!keysRead) return;
  burst.Update();
  MoveBalloons();
  if (balloons.count == 0 && burst.PieceCount() == 0) {
    int32_t p = ResultPercent();
    AddToWeekSum(p);
    if (p <= 50) {
      LoseGame(BalloonEndPause);
    } else {
      WinGame(BalloonEndPause);
    }
  }
}

int32_t BalloonScreen::PlayPointer(int32_t event, int32_t x, int32_t y, UiElement*) {
  if (event == InputPenDown) Shoot(x, y);
  return 1;
}

void BalloonScreen::LeaveGame() {
  if (pointFont != nullptr) {
    pointFont->Release();
    delete pointFont;
    pointFont = nullptr;
  }
  if (burst.layer != nullptr && scene != nullptr) scene->RemoveLayer(burst.layer);
  burst.Unload();
  balloons.Clear();
  pointTexts.Clear();
  pointHolds.Clear();
  balloonLayer = topLayer = nullptr;
}
