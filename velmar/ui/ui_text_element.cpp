/*
 * Renders a string into a sprite and swaps that sprite for a new one whenever the text changes.
 * Create must run first, because it loads the font and records the wrap width, alignment, home
 * position and centring that SetText reuses. The sprite's layer, z and flags are carried over from
 * the old sprite to the new one.
 */
#include "velmar/ui/ui_text_element.h"

#include "velmar/core/strings.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ui/ui_blend_math.h"
#include "velmar/ui/ui_page.h"

UiTextElement::UiTextElement()
    : font(nullptr), wrapWidth(0), alignment(0), centredX(0), centredY(0), visible(1) {
  kind = UiKindText;
}

UiTextElement::~UiTextElement() { delete font; }

void UiTextElement::InitText(Scene* newScene, const char* newName, const char* newPageName) {
  CopyUiName(name, newName);
  CopyUiName(pageName, newPageName);
  scene = newScene;
}

void UiTextElement::Reset() {
  UiElement::Reset();
  // Applied after the base reset so that the element's own visible flag has the last word.
  if (sprite != nullptr) sprite->SetVisible(visible != 0);
}

void UiTextElement::Create(const char16_t* text, const char16_t* fontName, int32_t wrap, int32_t align,
                           int32_t newX, int32_t newY) {
  delete font;
  font = new Font();
  font->Load(fontName, 0);
  wrapWidth = wrap;
  alignment = align;
  // The renderer may write line breaks into its text; it gets a copy.
  char16_t* work = MemWStrDup(text != nullptr ? text : u"");
  sprite = font->RenderText(work, wrapWidth, 0, 0, TextOutlineNone, alignment, -1, 0);
  MemFree(work);
  if (sprite == nullptr) return;
  const int32_t sceneW = scene != nullptr ? scene->w : 0;
  const int32_t sceneH = scene != nullptr ? scene->h : 0;
  // In a scene 640 wide, a sprite 101 wide is placed at 320 - 50 = 270.
  if (newX == -1) {
    newX = sceneW / 2 - sprite->w / 2;
    centredX = 1;
  }
  if (newY == -1) {
    newY = sceneH / 2 - sprite->h / 2;
    centredY = 1;
  }
  sprite->SetPosition(newX, newY, 0);
  homeX = UiWrapMul65536(newX);
  homeY = UiWrapMul65536(newY);
  x = homeX;
  y = homeY;
  sprite->SetVisible(visible != 0);
}

void UiTextElement::SetText(const char* text) {
  // After a failed rendering there is no sprite, and later calls end here.
  if (font == nullptr || sprite == nullptr) return;
  char16_t wide[UiLongTextSize];
  NarrowToWideBounded(wide, UiLongTextSize, text != nullptr ? text : "");
  // Read before the old sprite is deleted below.
  const uint32_t oldZ = sprite->z;
  const uint32_t oldFlags = sprite->flags;
  // A sprite that is in no layer falls back to the page's layer, which the new sprite then joins.
  SpriteLayer* layer = sprite->layer != nullptr ? sprite->layer : (page != nullptr ? page->layer : nullptr);
  // A layer's sprite is deleted through its layer; a loose one is deleted directly.
  if (layer != nullptr && sprite->layer == layer) {
    layer->DeleteSprite(sprite);
  } else {
    delete sprite;
  }
  sprite = font->RenderText(wide, wrapWidth, 0, 0, TextOutlineNone, alignment, -1, 0);
  if (sprite == nullptr) return;
  sprite->AddFlags(oldFlags);
  const int32_t sceneW = scene != nullptr ? scene->w : 0;
  const int32_t sceneH = scene != nullptr ? scene->h : 0;
  int32_t newX = centredX ? sceneW / 2 - sprite->w / 2 : homeX / FixedOne;
  int32_t newY = centredY ? sceneH / 2 - sprite->h / 2 : homeY / FixedOne;
  if (layer != nullptr) {
    layer->AddSprite(sprite, newX, newY, static_cast<int32_t>(oldZ), 0, 0, 0);
  } else {
    sprite->SetPosition(newX, newY, static_cast<int32_t>(oldZ));
  }
}
