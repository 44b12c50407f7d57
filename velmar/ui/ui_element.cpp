/*
 * Keeps an element's own position in fixed point and derives the sprite's pixel position from it,
 * so that blends with small steps do not lose their fractions. The Blend methods only store a step
 * and a frame count; Update applies them, one step a call. SetPosition ends in PlaceSprite, which
 * also takes the sprite's zoom into account. Hit tests work on the sprite's rectangle and, for
 * sprites with a transparent colour, on the pixel of the shown frame.
 */
#include "velmar/ui/ui_element.h"

#include <cmath>
#include <cstring>

#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ui/ui_blend_math.h"

namespace {

// Whether the stored picture holds a colour-key (or, for RL pictures, transparent) pixel at (px, py)
// of the whole image. Out-of-range positions count as transparent.
bool IsKeyPixel(const Image* image, int32_t px, int32_t py) {
  if (image == nullptr || image->pixels == nullptr || px < 0 || py < 0 || px >= image->width ||
      py >= image->height) {
    return true;
  }
  if (!image->IsRl()) {
    return image->pixels[static_cast<size_t>(py) * static_cast<size_t>(image->width) + px] == ColorKey;
  }
  // RL rows hold codes: walk the stored row up to the column.
  if (image->rowOffsets == nullptr) return true;
  // A double-size picture stores half the rows and columns, so column 7 of row 5 is looked up as
  // column 3 of row 2.
  if (image->flags & ImageFlagDoubleSize) {
    px /= 2;
    py /= 2;
  }
  const uint8_t* data = image->RlData();
  // A row may cover fewer pixels than the width: its walk ends with its own codes, where the next row's
  // begin.
  const int32_t stored = (image->flags & ImageFlagDoubleSize) ? image->height / 2 : image->height;
  uint32_t at = image->rowOffsets[py];
  const uint32_t end =
      py + 1 < stored && image->rowOffsets[py + 1] < image->dataSize ? image->rowOffsets[py + 1] : image->dataSize;
  int32_t column = 0;
  // Code 0 is one transparent pixel, 255 a transparent run, 254 a run of one palette entry, and
  // any other code one pixel of that entry. In a row 5, 255 3, 254 7 2, the first two codes cover
  // columns 0 to 3, so column 4 takes entry 7.
  while (at < end) {
    uint8_t code = data[at++];
    int32_t run = 1;
    bool transparent = false;
    uint32_t entry = code;
    if (code == 0) {
      transparent = true;
    } else if (code == 255) {
      if (at >= end) return true;
      run = data[at++];
      transparent = true;
    } else if (code == 254) {
      if (at + 1 >= end) return true;
      entry = data[at];
      run = data[at + 1];
      at += 2;
    }
    if (px < column + run) {
      if (transparent || entry >= image->paletteCount) return true;
      return image->RlColor(entry) == ColorKey;
    }
    column += run;
  }
  return true;
}

}  // namespace

UiElement::UiElement()
    : page(nullptr),
      kind(0),
      homeX(0),
      homeY(0),
      scene(nullptr),
      sprite(nullptr),
      x(0),
      y(0),
      focused(0),
      positionBlendActive(0),
      positionFramesLeft(0),
      positionStepX(0),
      positionStepY(0),
      alphaBlendActive(0),
      alphaFramesLeft(0),
      alphaCurrent(0),
      alphaStep(0),
      zoomBlendActive(0),
      zoomFramesLeft(0),
      zoomStep(0),
      zoomCurrent(0) {
  name[0] = 0;
  pageName[0] = 0;
  command[0] = 0;
}

UiElement::~UiElement() {}

void UiElement::Update() {
  if (sprite != nullptr && sprite->animation != SpriteNoAnimation) sprite->UpdateAnimation();
  // The active flag outlives the last step by one update: a blend over 3 frames moves in three
  // calls and clears its flag in the fourth.
  if (positionBlendActive) {
    if (positionFramesLeft > 0) {
      MoveBy(positionStepX, positionStepY);
      --positionFramesLeft;
    } else {
      positionBlendActive = 0;
    }
  }
  if (alphaBlendActive) {
    if (alphaFramesLeft > 0) {
      alphaCurrent = UiWrapAdd(alphaCurrent, alphaStep);
      if (sprite != nullptr) sprite->SetAlpha((alphaCurrent / FixedOne) & 0xFF);
      --alphaFramesLeft;
    } else {
      alphaBlendActive = 0;
    }
  }
  if (zoomBlendActive) {
    if (zoomFramesLeft > 0) {
      zoomCurrent = UiWrapAdd(zoomCurrent, zoomStep);
      if (sprite != nullptr) sprite->SetZoom(zoomCurrent / FixedOne);
      --zoomFramesLeft;
      // The new zoom changes the picture's size, so the sprite is placed again to keep its centre
      // still.
      PlaceSprite();
    } else {
      zoomBlendActive = 0;
    }
  }
}

void UiElement::Init(Sprite* newSprite, Scene* newScene, const char* newName, const char* newPageName) {
  CopyUiName(name, newName);
  CopyUiName(pageName, newPageName);
  scene = newScene;
  sprite = newSprite;
  // The home position is read from the sprite, so the picture has to be in its place before Init
  // is called.
  homeX = sprite != nullptr ? UiWrapMul65536(sprite->x) : 0;
  homeY = sprite != nullptr ? UiWrapMul65536(sprite->y) : 0;
  SetPosition(homeX, homeY);
}

void UiElement::SetPosition(Fixed16 newX, Fixed16 newY) {
  x = newX;
  y = newY;
  PlaceSprite();
}

void UiElement::PlaceSprite() {
  if (sprite == nullptr) return;
  if (sprite->zoom == ZoomOne) {
    sprite->SetPosition(x / FixedOne, y / FixedOne, KeepCoord);
    return;
  }
  int32_t zoomedW = 0, zoomedH = 0;
  UiZoomedSize(sprite, &zoomedW, &zoomedH);
  // With w = 100, zoomedW = 50 and x at 10 pixels, left is 50 + 10 - 25 = 35, which keeps the
  // centre at 60. The sums are 64-bit so that they do not overflow on the way.
  int64_t left = static_cast<int64_t>(sprite->w / 2) + x / FixedOne - zoomedW / 2;
  int64_t top = static_cast<int64_t>(sprite->h / 2) + y / FixedOne - zoomedH / 2;
  sprite->SetPosition(static_cast<int32_t>(left), static_cast<int32_t>(top), KeepCoord);
}

void UiElement::MoveBy(Fixed16 dx, Fixed16 dy) { SetPosition(UiWrapAdd(x, dx), UiWrapAdd(y, dy)); }

void UiElement::Reset() {
  // Zoom goes back to normal before SetPosition, because PlaceSprite reads it. The blends stop so
  // that the next Update does not move the element off its home again.
  if (sprite != nullptr) {
    sprite->SetAlpha(AlphaOpaque);
    sprite->SetZoom(ZoomOne);
  }
  StopBlends();
  SetPosition(homeX, homeY);
}

void UiElement::Press() {}
void UiElement::Release() {}
void UiElement::Focus() {}
void UiElement::Unfocus() {}

void UiElement::SetCommand(const char* newCommand) { CopyUiName(command, newCommand); }

void UiElement::SetVisible(bool show) {
  if (sprite != nullptr) sprite->SetVisible(show);
}

void UiElement::SetPhaseChecked(int32_t newFrame) {
  if (sprite == nullptr) return;
  if (newFrame >= 0 && newFrame <= LastFrameIndex(sprite)) sprite->SetFrame(newFrame);
}

int32_t UiElement::HitTest(int32_t px, int32_t py, int32_t enabled) {
  if (sprite == nullptr || (sprite->flags & INVISIBLE) != 0) return 0;
  int64_t tx = px, ty = py;
  if (sprite->flags & RZ_ROTOZOOMED) {
    // A turned sprite's position is its centre.
    tx += sprite->w / 2;
    ty += sprite->h / 2;
  }
  if (!enabled) return 0;
  int64_t dx = tx - sprite->x;
  int64_t dy = ty - sprite->y;
  if (dx < 0 || dy < 0 || dx >= sprite->w || dy >= sprite->h) return 0;
  if ((sprite->flags & TRANS_COLOR) == 0) return 1;
  // Frames lie one below the other in the image: with h = 20, frame 2 and dy = 5 the pixel is in
  // row 45. A negative frame counts as frame 0.
  int64_t frameRow = static_cast<int64_t>(sprite->frame > 0 ? sprite->frame : 0) * sprite->h + dy;
  if (frameRow > 0x7FFFFFFF) return 0;
  return IsKeyPixel(sprite->GetImage(), static_cast<int32_t>(dx), static_cast<int32_t>(frameRow)) ? 0 : 1;
}

int32_t UiElement::HitTestRect(int32_t px, int32_t py) {
  if (sprite == nullptr) return 0;
  int64_t dx = static_cast<int64_t>(px) - sprite->x;
  int64_t dy = static_cast<int64_t>(py) - sprite->y;
  return dx >= 0 && dy >= 0 && dx < sprite->w && dy < sprite->h ? 1 : 0;
}

int32_t UiElement::IsFrameAboveOne() { return sprite != nullptr && sprite->frame > 1 ? 1 : 0; }

void UiElement::BlendPosition(int32_t toX, int32_t toY, int32_t frames) {
  positionBlendActive = 1;
  if (frames <= 0) {
    // Nothing to spread over: no step, and the next update ends the blend.
    positionFramesLeft = 0;
    positionStepX = 0;
    positionStepY = 0;
    return;
  }
  // The distance is measured from the present position, so a blend started in the middle of
  // another one goes on from there.
  positionStepX = UiBlendStep(static_cast<int64_t>(toX) - x / FixedOne, frames);
  positionStepY = UiBlendStep(static_cast<int64_t>(toY) - y / FixedOne, frames);
  positionFramesLeft = frames;
}

void UiElement::BlendAlpha(int32_t toAlpha, int32_t frames) {
  // The blend starts from the alpha the sprite has now, not from an earlier alphaCurrent; without
  // a sprite it starts from opaque.
  int32_t current = sprite != nullptr ? sprite->alpha : AlphaOpaque;
  alphaBlendActive = 1;
  alphaCurrent = UiWrapMul65536(current);
  if (frames <= 0) {
    alphaFramesLeft = 0;
    alphaStep = 0;
    return;
  }
  alphaStep = UiBlendWholeStep(static_cast<int64_t>(toAlpha) - current, frames);
  alphaFramesLeft = frames;
}

void UiElement::BlendZoom(int32_t toZoom, int32_t frames) {
  int32_t current = sprite != nullptr ? sprite->zoom : ZoomOne;
  zoomBlendActive = 1;
  zoomCurrent = UiWrapMul65536(current);
  if (frames <= 0) {
    zoomFramesLeft = 0;
    zoomStep = 0;
    return;
  }
  zoomStep = UiBlendWholeStep(static_cast<int64_t>(toZoom) - current, frames);
  zoomFramesLeft = frames;
}

void UiElement::StopBlends() {
  // Clearing the flags is enough: Update looks at them first, so leftover counts and steps have no
  // effect.
  positionBlendActive = 0;
  alphaBlendActive = 0;
  zoomBlendActive = 0;
}

UiSpriteElement::UiSpriteElement() { kind = UiKindSprite; }

void UiSpriteElement::Reset() { UiElement::Reset(); }
