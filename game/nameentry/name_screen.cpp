/*
 * Spells the player's name straight into the profile by balloon taps, then moves on to the puzzle
 * screen. Enter builds the scene and launches the balloons; Update moves them and steps the state
 * from entering to fading to leaving. OnPointer edits the name and finally sets done, which Update
 * answers by bursting the balloons that are left. A balloon's index in the list matters: it fixes
 * the letter and the sense of the sway, the last entry deletes, and bursting takes from the front.
 * The sprites belong to the layer; a LetterBalloon record only points at them.
 */
#include "game/nameentry/name_screen.h"

#include <cstdio>
#include <cstring>

#include "game/effects/sprite_image_tools.h"
#include "game/game.h"
#include "game/layout_names.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/fixed_sin.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_element.h"

namespace {

constexpr const char* NameLayoutFile = "nameenter/layout.ini";
constexpr const char* NameUiFile = "nameenter/ui.ini";
constexpr const char* NameDefault = "PLAYER";
constexpr int32_t NameUpdatePeriodMs = 20;
constexpr int32_t NameSpriteLayerZ = 2;
constexpr int32_t NameBurstLayerZ = 2;
constexpr int32_t NameFaderZ = 1000;
constexpr int32_t NamePageZ = 1;
constexpr int32_t NameBurstKinds = 6;
constexpr uint32_t NameFileNameSize = 256;

constexpr Fixed16 Degrees360 = 360 << 16;
constexpr Fixed16 Degrees90 = 90 << 16;

// The shift is done unsigned because shifting a negative signed value left is undefined before
// C++20.
Fixed16 Pixels(int32_t value) { return static_cast<Fixed16>(static_cast<uint32_t>(value) << 16); }

// home + amplitude x sin(angle), in whole pixels: both factors are brought to 8 fractional bits first so
// that the product stays within 32 bits.
int32_t Sway(int32_t home, Fixed16 amplitude, Fixed16 angle) {
  // With home 100, amplitude 8 pixels and a sine of 1.0: 524288 / 256 = 2048, times 256 = 524288,
  // plus 6553600 = 7077888, which is pixel 108.
  return (amplitude / 256 * (FixedSin(angle) / 256) + home * 65536) / 65536;
}

}  // namespace

NameScreen::NameScreen(DisplaySurface* display, const char* screenName)
    : Screen(display, screenName),
      scene(nullptr),
      spriteLayer(nullptr),
      fader(nullptr),
      state(NameStateNone),
      tableX(0),
      tableY(0),
      itemsInRow(1),
      diffX(0),
      diffY(0),
      charDiffX(0),
      charDiffY(0),
      done(0),
      nameSprite(nullptr),
      nameFont(nullptr),
      nameLength(0),
      nameX(0),
      nameY(0),
      popChannel(-1) {}

NameScreen::~NameScreen() {
  balloons.Clear();
  FreeNameFont();
  // Still current at shutdown: the pages leave the scene before the Screen part deletes it.
  pages.Unload();
}

// Clears the pointer as well, so that Enter, Leave and the destructor can each call it whatever
// ran before.
void NameScreen::FreeNameFont() {
  if (nameFont == nullptr) return;
  nameFont->Release();
  delete nameFont;
  nameFont = nullptr;
}

void NameScreen::Enter(int32_t) {
  Game* game = gGame;
  PlayerProfile& profile = game->profile;
  profile.Reset();
  // The career has begun: the menu's START asks before it gives this one up.
  profile.freshProfile = 0;

  updatePeriod = NameUpdatePeriodMs;
  scene = CreateScene();
  spriteLayer = new SpriteLayer();
  scene->AddLayer(spriteLayer, NameSpriteLayerZ);
  fader = new FadeLayer();
  fader->SetColor(0);
  fader->SetLevel(0);
  scene->AddLayer(fader, NameFaderZ);
  done = 0;

  // The copy below leaves out the terminator; the cleared array supplies it.
  std::memset(profile.name, 0, sizeof profile.name);
  std::memcpy(profile.name, NameDefault, std::strlen(NameDefault));
  nameLength = static_cast<int32_t>(std::strlen(NameDefault));
  // ShowName deletes whatever sprite this points to, so it must be null before the first call on a
  // new layer.
  nameSprite = nullptr;
  popChannel = -1;

  IniReader layout;
  if (layout.Load(NameLayoutFile)) {
    layout.SelectSection("LAYOUT");
    tableX = layout.GetInt(0, "tablex", 0);
    tableY = layout.GetInt(0, "tabley", 0);
    itemsInRow = layout.GetInt(0, "iteminrow", 0);
    // A missing or broken row width would divide by zero: one balloon per row then.
    if (itemsInRow < 1) itemsInRow = 1;
    diffX = layout.GetInt(0, "diffx", 0);
    diffY = layout.GetInt(0, "diffy", 0);
    charDiffX = layout.GetInt(0, "chardiffx", 0);
    charDiffY = layout.GetInt(0, "chardiffy", 0);

    char16_t fontName[NameFileNameSize];
    // The key "name" holds the centre of the name at values 0 and 1 and its font file at value 2.
    layout.GetWideString(0, "name", 2, fontName);
    FreeNameFont();
    nameFont = new Font();
    nameFont->Load(RequireLayoutName(NameLayoutFile, "name", fontName), 0);
    nameX = layout.GetInt(0, "name", 0);
    nameY = layout.GetInt(0, "name", 1);
    ShowName();

    layout.GetWideString(0, "charfont", 0, fontName);
    // Needed only while the letters are rendered, so it is local and released after the loop. The
    // name's font stays loaded, because each edit renders the name again.
    Font letterFont;
    letterFont.Load(RequireLayoutName(NameLayoutFile, "charfont", fontName), 0);
    char16_t balloonFile[NameFileNameSize];
    layout.GetWideString(0, "balloonfile", 0, balloonFile);
    RequireLayoutName(NameLayoutFile, "balloonfile", balloonFile);

    // With nine balloons in a row, i = 13 is the letter N in column 4 of row 1. The last one, i =
    // 26, gets the text '[' (65 + 26 = 91), but OnPointer knows it by its place at the end of the
    // list, not by that text.
    for (int32_t i = 0; i < NameBalloonCount; ++i) {
      LetterBalloon* balloon = new LetterBalloon();
      std::memset(balloon, 0, sizeof *balloon);
      balloon->homeX = tableX + (i % itemsInRow) * diffX;
      balloon->homeY = tableY + (i / itemsInRow) * diffY;
      balloon->balloon = spriteLayer->LoadSprite(balloonFile, 0, 0, 0, 0, 0, 0);
      // Kept in the record because the colour also picks the kind of burst pieces later.
      balloon->colour = static_cast<int32_t>(RandomRange(0, static_cast<uint32_t>(LastFrameIndex(balloon->balloon))));
      balloon->balloon->SetFrame(balloon->colour);
      // A..Z, and the next character for the delete balloon.
      std::snprintf(balloon->text, sizeof balloon->text, "%c", 'A' + i);
      char text[sizeof balloon->text];
      std::memcpy(text, balloon->text, sizeof text);
      balloon->letter = letterFont.RenderNarrowText(text, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
      spriteLayer->AddSprite(balloon->letter, 0, 0, 0, 0, 0, 0);
      LaunchBalloon(balloon);
      balloons.Add(balloon);
    }
    letterFont.Release();

    char music[NameFileNameSize];
    layout.GetString(0, "music", 0, music);
    game->soundController.PlayMusic(music, -1);
    // Done only when the layout was read, which is why Update and Leave test bursts.layer first.
    bursts.Load(scene);
    scene->AddLayer(bursts.layer, NameBurstLayerZ);
  }
  // Without a layout there are no balloons, but "BACK" still accepts the name and the career starts.
  state = NameStateEntering;

  pages.Load(NameUiFile, scene, NamePageZ);
  pages.ChangeToRequiredPage("PAGE_MAIN", 0);
}

// Centres the letter on the balloon, then shifts it by the layout's offset. It reads the balloon
// sprite's current position, so the balloon has to be moved first.
void NameScreen::PlaceLetter(LetterBalloon* balloon, int32_t z) {
  const Sprite* b = balloon->balloon;
  Sprite* letter = balloon->letter;
  letter->SetPosition(b->x + b->w / 2 - letter->w / 2 + charDiffX, b->y + b->h / 2 - letter->h / 2 + charDiffY, z);
}

// Used for the first launch and again for each tapped letter. Clearing arrived is what makes
// MoveBalloons raise the balloon again; its home place stays as Enter set it.
void NameScreen::LaunchBalloon(LetterBalloon* balloon) {
  balloon->phaseStep = Pixels(6);
  balloon->y = Pixels(spriteLayer->h);
  balloon->amplitude = Pixels(static_cast<int32_t>(RandomRange(5, 8)));
  const int32_t n = static_cast<int32_t>(RandomRange(12, 18));
  // The speed is n * 25 / 256 pixels per update, upward: n = 12 gives -76800 (about 1.17 pixels),
  // n = 18 gives -115200 (about 1.76).
  balloon->speed = -(n * 65536 / 256) * 25;
  // A random starting angle keeps the balloons from swaying in step.
  balloon->phase = Pixels(static_cast<int32_t>(RandomRange(0, 100)));
  balloon->arrived = 0;
  balloon->balloon->SetPosition(KeepCoord, balloon->y / 65536, KeepCoord);
  // This z holds only until the next MoveBalloons, which gives balloon and letter a z from their
  // place in the list.
  PlaceLetter(balloon, static_cast<int32_t>(balloon->balloon->z) - 1);
}

void NameScreen::ShowName() {
  if (nameSprite != nullptr) {
    if (nameSprite->layer != nullptr) {
      nameSprite->layer->DeleteSprite(nameSprite);
    } else {
      delete nameSprite;
    }
    nameSprite = nullptr;
  }
  // No font was loaded if the layout could not be read; the name is then kept in the profile but
  // not shown.
  if (nameFont == nullptr) return;
  // One character longer than the profile's field, so the text is terminated even if the name
  // fills that field.
  char text[ProfileNameSize + 1];
  std::memcpy(text, gGame->profile.name, ProfileNameSize);
  text[ProfileNameSize] = 0;
  nameSprite = nameFont->RenderNarrowText(text, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
  if (nameSprite == nullptr) return;
  spriteLayer->AddSprite(nameSprite, nameX - nameSprite->w / 2, nameY - nameSprite->h / 2, 0, 0, 0, 0);
}

void NameScreen::MoveBalloons() {
  const int32_t n = balloons.count;
  for (int32_t i = 0; i < n; ++i) {
    LetterBalloon* balloon = balloons[i];
    Sprite* sprite = balloon->balloon;
    const int32_t z = n - i;
    balloon->phase = (balloon->phase + balloon->phaseStep) % Degrees360;
    // Neighbours sway (and later circle) in opposite senses.
    const bool even = (i % 2) == 0;
    // A shift of 90 degrees turns sine into cosine. Even balloons have the sine on x and the
    // cosine on y, odd ones the reverse, so they circle the other way round. The shifted angle is
    // not wrapped again and can come close to 450 degrees.
    const Fixed16 first = even ? balloon->phase : balloon->phase + Degrees90;
    const Fixed16 second = even ? balloon->phase + Degrees90 : balloon->phase;
    // While rising, a balloon sways sideways only and its height comes from y and speed. Once
    // arrived, y is no longer used and the height sways about homeY.
    if (!balloon->arrived) {
      balloon->y += balloon->speed;
      sprite->SetPosition(Sway(balloon->homeX, balloon->amplitude, first), balloon->y / 65536, z);
      if (sprite->y <= balloon->homeY) balloon->arrived = 1;
    } else {
      sprite->SetPosition(Sway(balloon->homeX, balloon->amplitude, first),
                          Sway(balloon->homeY, balloon->amplitude, second), z);
    }
    PlaceLetter(balloon, z);
  }
  if (n > 0) spriteLayer->InvalidateAll();
}

// Needs a balloon in the list. The record leaves the list last, because its colour and both sprite
// pointers are read before that.
void NameScreen::BurstFirstBalloon() {
  LetterBalloon* balloon = balloons[0];
  SoundController& sound = gGame->soundController;
  // One balloon bursts per update, so a new pop starts only when the last one has ended; otherwise
  // the sounds would pile up.
  if (!sound.IsEffectPlaying(popChannel)) popChannel = sound.PlayEffect("popballoon", 0, -1, -1, 0);
  Sprite* sprite = balloon->balloon;
  bursts.Spawn(sprite->x + sprite->w / 2, sprite->y + sprite->h / 2, NameBurstSpread,
               balloon->colour % NameBurstKinds);
  spriteLayer->DeleteSprite(balloon->balloon);
  spriteLayer->DeleteSprite(balloon->letter);
  balloons.RemoveAt(0);
}

void NameScreen::Update() {
  pages.Update();
  if (bursts.layer != nullptr) bursts.Update();

  switch (state) {
    case NameStateEntering:
      MoveBalloons();
      if (done) {
        // After "BACK" one balloon goes per update while the rest keep moving. The fade waits
        // until the last burst pieces are gone as well.
        if (balloons.count > 0) {
          BurstFirstBalloon();
        } else if (bursts.PieceCount() == 0) {
          state = NameStateFadingOut;
        }
      }
      break;
    case NameStateFadingOut:
      if (!fader->StepLevel(1)) state = NameStateLeaving;
      break;
    case NameStateLeaving:
      // Asked once, even if the change should fail and leave this screen current.
      state = NameStateNone;
      gGame->GoToScreen("PUZZLESCREEN", 0, scene);
      break;
    default:
      break;
  }
}

int32_t NameScreen::OnPointer(int32_t event, int32_t x, int32_t y) {
  // Input is taken only once every balloon is in place, and not after "BACK".
  if (state != NameStateEntering || done) return 0;
  // The last balloon is the delete balloon, which is not launched again after Enter. Once it has
  // arrived, input therefore stays open while tapped letters rise anew. With no balloons at all
  // the test is skipped, so "BACK" still works.
  if (balloons.count > 0 && !balloons[balloons.count - 1]->arrived) return 0;

  UiElement* element = pages.OnPointer(event, x, y);
  SoundController& sound = gGame->soundController;
  PlayerProfile& profile = gGame->profile;

  if (event == InputPenDown) {
    int32_t hit = -1;
    for (int32_t i = 0; i < balloons.count; ++i) {
      // Where balloons overlap, the one earlier in the list takes the tap.
      if (SpriteHitTest(x, y, balloons[i]->balloon, 1)) {
        hit = i;
        break;
      }
    }
    if (hit < 0) return 1;
    LetterBalloon* balloon = balloons[hit];
    if (hit < balloons.count - 1) {
      popChannel = sound.PlayEffect("popballoon", 0, -1, -1, 0);
      bursts.Spawn(x, y, NameBurstSpread, balloon->colour % NameBurstKinds);
      LaunchBalloon(balloon);
      // With a full name the balloon still pops and rises again, but no letter is added. Starting
      // from "PLAYER", one tap on A gives "PLAYERA" and the next adds nothing. The terminator can
      // land at index 7, so the profile's field needs at least 8 characters.
      if (nameLength < NameMaxLength) {
        profile.name[nameLength] = balloon->text[0];
        ++nameLength;
        profile.name[nameLength] = 0;
        ShowName();
      }
    } else if (nameLength > 0) {
      // The delete balloon neither bursts nor moves.
      popChannel = sound.PlayEffect("popballoon", static_cast<int32_t>(RandomRange(1, 2)), -1, -1, 0);
      --nameLength;
      profile.name[nameLength] = 0;
      ShowName();
    }
    return 1;
  }

  if (event == InputPenUp && element != nullptr && std::strcmp(element->name, "BACK") == 0) {
    sound.PlayEffect("popname", 0, -1, -1, 0);
    // An emptied name falls back to the default, so the career does not start without one.
    if (nameLength == 0) {
      std::memset(profile.name, 0, sizeof profile.name);
      std::memcpy(profile.name, NameDefault, std::strlen(NameDefault));
      nameLength = static_cast<int32_t>(std::strlen(NameDefault));
    }
    // From here on OnPointer refuses input, and Update begins to burst the balloons.
    done = 1;
  }
  return 1;
}

int32_t NameScreen::OnKey(int32_t, int32_t, int32_t) { return state == NameStateEntering ? 1 : 0; }

// The pages and the burst layer are not the scene's to delete, so they leave it before
// DeleteScene. Clearing the list frees only the records; their sprites go with the layer, and the
// pointers into the scene are nulled last.
void NameScreen::Leave() {
  gGame->soundController.StopMusic();
  pages.Unload();
  FreeNameFont();
  if (bursts.layer != nullptr) scene->RemoveLayer(bursts.layer);
  bursts.Unload();
  balloons.Clear();
  DeleteScene(scene);
  scene = nullptr;
  spriteLayer = nullptr;
  fader = nullptr;
  nameSprite = nullptr;
}
