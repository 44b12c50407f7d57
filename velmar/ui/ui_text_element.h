// A text element: a text rendered by a bitmap font into a sprite of its own. Changing the text renders a
// new sprite in place of the old one, keeping its z and flags; an axis that was centred is centred
// again for the new size.
#pragma once

#include "velmar/ui/ui_element.h"

class Font;

class UiTextElement : public UiElement {
 public:
  UiTextElement();
  // Deletes the font; the sprite belongs to the layer.
  ~UiTextElement() override;

  void Reset() override;
  // Names and scene; no sprite until Create.
  virtual void InitText(Scene* newScene, const char* newName, const char* newPageName);

  // Loads the font "fonts/<fontName>.fnt" (missing: fatal) and renders the text into a new sprite,
  // which becomes the element's sprite (the caller adds it to a layer). x or y of -1 centres that axis
  // in the scene. The sprite's visibility follows `visible`.
  void Create(const char16_t* text, const char16_t* fontName, int32_t wrap, int32_t align, int32_t newX,
              int32_t newY);
  // Renders a new text in place of the sprite (8-bit text, widened; at most UiLongTextSize - 1
  // characters are used).
  void SetText(const char* text);

  Font* font;         // owned
  int32_t wrapWidth;  // pixels
  int32_t alignment;  // TextAlign
  int32_t centredX;
  int32_t centredY;
  int32_t visible;    // 1 from the constructor; column 2 of the TEXT line
};
