// Bitmap fonts: a strip picture holding the glyphs side by side, separated by columns of one separator
// colour, and a description file ("fonts/<name>.fnt") naming the strip, the characters in strip order,
// the background mode and the colouring. Every text on screen is rendered once into an image of its own
// and shown by a new sprite, which the caller adds to a layer like any other sprite.
#pragma once

#include <cstdint>

#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Sprite;

// Background of rendered text ("Mode").
enum FontMode : int32_t {
  FontModeNormal = 1,   // NORMAL: the separator colour
  FontModeLights = 2,   // LIGHTS: black
  FontModeMagenta = 3,  // MAGENTA: ColorKey, so the text is colour-keyed
  FontModeAlpha = 4,    // ALPHA: the separator colour with an alpha plane taken from the strip
};

enum TextAlign : int32_t {
  TextAlignLeft = 0,
  TextAlignCenter = 1,   // CENTER
  TextAlignJustify = 2,  // JUSTIFY
};

// Border drawn around rendered text (on ColorKey backgrounds only).
enum TextOutline : int32_t {
  TextOutlineNone = 0,
  TextOutlineBlack = 1,
  TextOutlineWhite = 2,
  TextOutlineContrast = 3,  // near white around dark text, near black around light text
};

// Text passed with this wrap width never wraps in practice.
constexpr int32_t TextNoWrap = 1000;

class Font : public MemObject {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads "fonts/<name>.fnt" and builds the glyph table. 1 when every listed character found a glyph,
  // 0 when the strip ran out of glyphs first or is narrower than 2 columns. A missing description, an
  // empty or unreadable character list and a missing strip end the program.
  int32_t Load(const char16_t* name, int32_t variant);
  // Loads the strip sprite and assigns the glyph spans to the characters of the list (8-bit, ending at
  // its zero byte). Returns as Load.
  int32_t BuildGlyphTable(const char16_t* spriteName, const char* characters, int32_t variant);
  // Lays the text out (line feeds and carriage returns end lines; wrapping turns the last space before
  // the wrap width into a carriage return), renders it into a new image and returns a new sprite showing
  // it, owned by the caller. colour is 0x00BBGGRR; spacing -1 means none. With inPlace set the breaks
  // chosen by wrapping are written into the caller's text.
  Sprite* RenderText(char16_t* text, int32_t wrap, int32_t colourise, uint32_t colour, int32_t outline,
                     int32_t align, int32_t spacing, int32_t inPlace);
  // The same for an 8-bit text.
  Sprite* RenderNarrowText(char* text, int32_t wrap, int32_t colourise, uint32_t colour, int32_t outline,
                           int32_t align, int32_t spacing, int32_t inPlace);
  // Deletes the strip sprite; the font can be loaded again.
  void Release();

  // Span of the glyph of a character code: (start column << 16) | end column, end exclusive; 0 = none.
  uint32_t GlyphSpan(uint32_t code) const { return glyphs[code & 0xFF]; }
  int32_t GlyphWidth(uint32_t code) const {
    uint32_t span = glyphs[code & 0xFF];
    return static_cast<int32_t>(span & 0xFFFF) - static_cast<int32_t>(span >> 16);
  }

  uint32_t glyphs[256];
  int32_t mode;
  uint32_t color;          // "Color": an Rgb565 pixel in its low 16 bits
  Rgb565 separatorColor;   // the strip's pixel (0, 0)
  int32_t doColor;         // non-zero: every glyph in `color`
  Sprite* glyphSprite;     // owned; null before loading
  int32_t charDistance;    // pixels after every glyph, may be negative
};
