// UI elements: the items of a UI page. Each wraps one Sprite of its page's SpriteLayer (the layer owns
// the sprite), keeps a home position that every activation of the page returns it to, blends its
// position, alpha and zoom over a number of update steps, answers the stylus hit test and reacts to
// focus, press and release (buttons, ui_button.h). Texts are in ui_text_element.h.
#pragma once

#include <cstdint>

#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/ui/ui_page_file.h"

class Scene;
class Sprite;
class UiPage;

// The kind stored in an element (the file's column 0 uses other numbers, UiFileKind).
enum UiElementKind : int32_t {
  UiKindSprite = 1,
  UiKindButton = 2,
  UiKindText = 4,
  UiKindPushButton = 5,
  UiKindMultiButton = 6,
  UiKindStepButton = 7,
};

class UiElement : public MemObject {
 public:
  UiElement();
  UiElement(const UiElement&) = delete;
  UiElement& operator=(const UiElement&) = delete;
  // The sprite belongs to the layer and is left alone.
  virtual ~UiElement();

  // One update step: the sprite's animation, then the position, alpha and zoom blends.
  virtual void Update();
  // Binds the sprite and the names; the home position is the sprite's position now.
  virtual void Init(Sprite* sprite, Scene* scene, const char* name, const char* pageName);
  // Fixed16 coordinates; a zoomed sprite is placed so that its picture stays centred on its unzoomed
  // rectangle.
  virtual void SetPosition(Fixed16 newX, Fixed16 newY);
  virtual void MoveBy(Fixed16 dx, Fixed16 dy);
  // Full alpha, no zoom, no blends, home position.
  virtual void Reset();
  virtual void Press();
  virtual void Release();
  virtual void Focus();
  virtual void Unfocus();

  void SetCommand(const char* newCommand);
  void SetVisible(bool show);
  // Sets the frame only when 0 <= frame <= the sprite's last frame index.
  void SetPhaseChecked(int32_t newFrame);
  // 1 when the point (back-buffer pixels) lies on the sprite: invisible sprites and enabled = 0 never
  // hit; right and bottom edges are outside; with TRANS_COLOR a colour-key pixel misses.
  int32_t HitTest(int32_t px, int32_t py, int32_t enabled);
  // The sprite's unzoomed rectangle alone, without anchors or colour key.
  int32_t HitTestRect(int32_t px, int32_t py);
  // 1 when the sprite shows a frame above 1 (a pressed button).
  int32_t IsFrameAboveOne();

  // Blends over `frames` updates; x and y in pixels, alpha 0..32, zoom 1024 = 100 %. With 0 or fewer
  // frames nothing moves and the blend ends at the next update.
  void BlendPosition(int32_t toX, int32_t toY, int32_t frames);
  void BlendAlpha(int32_t toAlpha, int32_t frames);
  void BlendZoom(int32_t toZoom, int32_t frames);
  void StopBlends();
  // Places the sprite for the current x, y and the sprite's zoom (the rule of SetPosition).
  void PlaceSprite();

  UiPage* page;        // owning page, set by the builder
  int32_t kind;        // UiElementKind
  char name[UiNameSize];
  char pageName[UiNameSize];
  Fixed16 homeX;
  Fixed16 homeY;
  Scene* scene;        // the manager's scene
  Sprite* sprite;      // owned by the page's layer; may be null
  Fixed16 x;
  Fixed16 y;
  int32_t focused;
  char command[UiNameSize];  // script started by a click; empty for none

  int32_t positionBlendActive;
  int32_t positionFramesLeft;
  Fixed16 positionStepX;
  Fixed16 positionStepY;

  int32_t alphaBlendActive;
  int32_t alphaFramesLeft;
  Fixed16 alphaCurrent;
  Fixed16 alphaStep;

  int32_t zoomBlendActive;
  int32_t zoomFramesLeft;
  Fixed16 zoomStep;
  Fixed16 zoomCurrent;
};

// A plain picture.
class UiSpriteElement : public UiElement {
 public:
  UiSpriteElement();
  void Reset() override;
};
