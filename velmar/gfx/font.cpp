#include "velmar/gfx/font.h"

#include <cstring>

#include "velmar/core/grow_array.h"
#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/system/fatal_error.h"

namespace {

// Longest file name a description may give for the strip or the character list; longer names are cut
// and then simply fail to be found.
constexpr uint32_t FontFileNameMax = 256;
// The formatted description path.
constexpr uint32_t FontPathMax = 1024;

constexpr char16_t LineFeed = 10;
constexpr char16_t CarriageReturn = 13;
constexpr char16_t Space = 32;

// "fonts/<name>.fnt", cut to the buffer.
void FormatFontPath(char16_t* out, const char16_t* name) {
  static const char16_t prefix[] = u"fonts/";
  static const char16_t suffix[] = u".fnt";
  uint32_t n = 0;
  auto append = [&](const char16_t* s) {
    for (; s != nullptr && *s != 0 && n + 1 < FontPathMax; ++s) out[n++] = *s;
  };
  append(prefix);
  append(name);
  append(suffix);
  out[n] = 0;
}

Rgb565 PackRgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<Rgb565>(((r & 31) << 11) | ((g & 63) << 5) | (b & 31));
}

// One laid-out line: where its characters begin and end in the work text, its measured width and the
// spaces that justification spreads the remainder over.
struct TextLine {
  int32_t start;
  int32_t end;  // exclusive; the line end character (if any) is not part of the line
  int64_t width;
  int32_t spaces;
};

// Character distance and line spacing are held to 4096 pixels, and the layout is measured in 64 bits, so no
// text or description can overflow it. The picture is cut to the largest picture side and to 16M pixels
// (its lowest lines are dropped), so the one allocation stays bounded too.
constexpr int32_t TextSpacingMax = 4096;
constexpr int64_t TextImageMaxPixels = 16 * 1024 * 1024;

int32_t HoldToPictureSide(int32_t value) {
  return value < -TextSpacingMax ? -TextSpacingMax : value > TextSpacingMax ? TextSpacingMax : value;
}

int32_t ImageSide(int64_t extent) {
  return static_cast<int32_t>(extent < 1 ? 1 : extent > ImageMaxSide ? ImageMaxSide : extent);
}

// Frees the character list however the glyph table ends, also when a missing strip ends the program.
struct CharacterListHolder {
  uint8_t* data = nullptr;
  ~CharacterListHolder() { MemFree(data); }
};

// Gives a new image to a new one-frame sprite; the sprite's description then holds the only reference.
Sprite* SpriteForImage(Image* image) {
  Sprite* sprite = new Sprite();
  if (gImageCache != nullptr) {
    gImageCache->Register(image);
    sprite->AttachImage(image);
    gImageCache->Release(image);
  } else {
    sprite->AttachImage(image);
  }
  return sprite;
}

}  // namespace

Font::Font()
    : mode(0), color(0), separatorColor(0), doColor(0), glyphSprite(nullptr), charDistance(0) {
  std::memset(glyphs, 0, sizeof(glyphs));
}

Font::~Font() { Release(); }

void Font::Release() {
  delete glyphSprite;
  glyphSprite = nullptr;
}

int32_t Font::Load(const char16_t* name, int32_t variant) {
  Release();
  IniReader reader;
  reader.AddConstant("NORMAL", FontModeNormal);
  reader.AddConstant("LIGHTS", FontModeLights);
  reader.AddConstant("MAGENTA", FontModeMagenta);
  reader.AddConstant("ALPHA", FontModeAlpha);
  char16_t path[FontPathMax];
  FormatFontPath(path, name);
  if (!reader.IniDocument::Load(path)) FatalFileError(path);
  reader.SelectSection(nullptr);

  char16_t charsName[FontFileNameMax];
  reader.GetWideString(0, "Chars", 0, charsName);
  if (charsName[0] == 0) FatalFileError(path);
  CharacterListHolder characters;
  uint32_t size = 0;
  if (gFileSystem == nullptr || gFileSystem->ReadWholeFile(charsName, &characters.data, &size) != FileResultOk ||
      characters.data == nullptr) {
    FatalFileError(charsName);
  }

  mode = reader.GetInt(0, "Mode", 0);
  doColor = reader.GetInt(0, "DoColor", 0);
  color = static_cast<uint32_t>(reader.GetInt(0, "Color", 0));
  charDistance = HoldToPictureSide(reader.GetInt(0, "CharDist", 0));
  char16_t spriteName[FontFileNameMax];
  reader.GetWideString(0, "Sprite", 0, spriteName);
  reader.Close();

  return BuildGlyphTable(spriteName, reinterpret_cast<const char*>(characters.data), variant);
}

int32_t Font::BuildGlyphTable(const char16_t* spriteName, const char* characters, int32_t variant) {
  delete glyphSprite;
  glyphSprite = new Sprite();
  glyphSprite->LoadDef(spriteName, 1, variant);
  std::memset(glyphs, 0, sizeof(glyphs));
  Image* image = glyphSprite->GetImage();
  // Glyphs are read as plain pixels; a run-length strip holds codes there.
  if (image == nullptr || image->IsRl() || image->pixels == nullptr) FatalFileError(spriteName);
  const int32_t width = glyphSprite->w;
  const int32_t rows = glyphSprite->h;
  const Rgb565* strip = image->pixels + glyphSprite->frameOffset;
  separatorColor = strip[0];
  if (width < 2) return 0;

  auto isSeparator = [&](int32_t column) {
    for (int32_t r = 0; r < rows; ++r) {
      if (strip[r * width + column] != separatorColor) return false;
    }
    return true;
  };

  const uint8_t* next = reinterpret_cast<const uint8_t*>(characters);
  int32_t lastSeparator = -1;
  bool seenGlyphColumn = false;
  for (int32_t c = 1; c < width; ++c) {
    if (!isSeparator(c)) {
      seenGlyphColumn = true;
      continue;
    }
    if (lastSeparator != c - 1 && seenGlyphColumn) {
      if (*next == 0) return 1;
      uint8_t ch = *next++;
      uint32_t span = (static_cast<uint32_t>(lastSeparator + 1) << 16) | static_cast<uint32_t>(c);
      if (ch == 'e' || ch == '1') {
        glyphs[Space] = span;
      } else if (ch == 'A' && glyphs[Space] == 0) {
        glyphs[Space] = span;
      }
      glyphs[ch] = span;
    }
    if (*next == 0) return 1;
    lastSeparator = c;
  }
  return 0;
}

Sprite* Font::RenderText(char16_t* text, int32_t wrap, int32_t colourise, uint32_t colour, int32_t outline,
                         int32_t align, int32_t spacing, int32_t inPlace) {
  if (glyphSprite == nullptr || glyphSprite->GetImage() == nullptr) return nullptr;
  const Image* stripImage = glyphSprite->GetImage();
  const int32_t stripWidth = glyphSprite->w;
  const Rgb565* strip = stripImage->pixels + glyphSprite->frameOffset;
  const uint8_t* stripAlpha = stripImage->HasAlphaPlane() ? stripImage->alpha + glyphSprite->frameOffset : nullptr;
  if (mode == FontModeMagenta) separatorColor = strip[0];

  char16_t* work = inPlace ? text : MemWStrDup(text != nullptr ? text : u"");
  if (work == nullptr) return nullptr;

  // Outline colour: near white around dark text, near black around light text.
  const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  Rgb565 outlineColor = 0;
  if (outline == TextOutlineContrast && colourise) {
    uint32_t luma = (5 * red + 10 * green + 4 * blue) / 19;
    if (luma * 100 < 5120) {
      outlineColor = PackRgb565(28 + (red >> 6), 56 + (green >> 5), 28 + (blue >> 6));
    } else {
      outlineColor = PackRgb565(red >> 6, green >> 5, blue >> 6);
    }
  }
  Rgb565 textColor = PackRgb565(red >> 3, green >> 2, blue >> 3);
  if (doColor) {
    colourise = 1;
    textColor = static_cast<Rgb565>(color & 0xFFFF);
  }

  // Measure.
  const int32_t glyphHeight = glyphSprite->h;
  const int64_t lineHeight = spacing == -1 ? glyphHeight : glyphHeight + HoldToPictureSide(spacing);
  const int64_t cd = HoldToPictureSide(charDistance);
  const int32_t margin = outline != TextOutlineNone ? 2 : 0;
  GrowArray<TextLine> lines;
  int64_t totalHeight = 0;
  int64_t maxWidth = 0;
  for (bool again = true; again;) {
    again = false;
    lines.count = 0;
    int64_t x = margin - cd;
    int32_t spaces = 0;
    int32_t lastSpace = -1;
    int32_t lineStart = 0;
    totalHeight = lineHeight;
    maxWidth = 0;
    int32_t i = 0;
    for (; work[i] != 0; ++i) {
      char16_t ch = work[i];
      if (ch == LineFeed || ch == CarriageReturn) {
        lines.Add(TextLine{lineStart, i, x, ch == CarriageReturn ? spaces : 0});
        lineStart = i + 1;
        x = margin - cd;
        spaces = 0;
        lastSpace = -1;
        totalHeight += lineHeight;
        continue;
      }
      if (ch == Space) {
        ++spaces;
        lastSpace = i;
      }
      int64_t advance = GlyphWidth(ch) + cd;
      if (advance < 0) advance = 0;
      x += advance;
      if (x >= wrap) {
        if (lastSpace >= 0) {
          work[lastSpace] = CarriageReturn;
          again = true;
          break;
        }
        // The character begins a new line.
        lines.Add(TextLine{lineStart, i, x - advance, spaces});
        lineStart = i;
        spaces = 0;
        totalHeight += lineHeight;
        x = margin - cd + advance;
      }
      if (x > maxWidth) maxWidth = x;
    }
    if (!again) lines.Add(TextLine{lineStart, i, x, 0});
  }
  if (align == TextAlignJustify) maxWidth = (maxWidth > wrap ? maxWidth : static_cast<int64_t>(wrap)) + 1;
  if (outline != TextOutlineNone) {
    maxWidth += 4;
    totalHeight += 4;
  }

  // The image, cleared to the background of the mode.
  const int32_t imageWidth = ImageSide(maxWidth + 2);
  int32_t imageHeight = ImageSide(totalHeight);
  if (static_cast<int64_t>(imageWidth) * imageHeight > TextImageMaxPixels) {
    imageHeight = static_cast<int32_t>(TextImageMaxPixels / imageWidth);
  }
  const uint32_t pixelCount = static_cast<uint32_t>(imageWidth) * static_cast<uint32_t>(imageHeight);
  Image* image = new Image();
  image->width = imageWidth;
  image->height = imageHeight;
  image->flags = 0;
  image->pixels = static_cast<Rgb565*>(MemAlloc(pixelCount * sizeof(Rgb565)));
  Rgb565 background = 0;
  if (mode == FontModeNormal || mode == FontModeAlpha) background = separatorColor;
  if (mode == FontModeMagenta) background = ColorKey;
  for (uint32_t p = 0; p < pixelCount; ++p) image->pixels[p] = background;
  if (mode == FontModeAlpha) {
    image->alpha = static_cast<uint8_t*>(MemAlloc(pixelCount));
    std::memset(image->alpha, 0, pixelCount);
  }

  // Draw, every write clipped to the image.
  for (int32_t l = 0; l < lines.count; ++l) {
    const TextLine& line = lines[l];
    int64_t x = align == TextAlignCenter ? (maxWidth - line.width) / 2 : 0;
    int64_t y = l * lineHeight;
    x += margin;
    y += margin;
    int64_t remainder = 0;
    for (int32_t i = line.start; i < line.end; ++i) {
      char16_t ch = work[i];
      const uint32_t span = GlyphSpan(ch);
      const int32_t start = static_cast<int32_t>(span >> 16);
      const int32_t end = static_cast<int32_t>(span & 0xFFFF);
      int64_t advance = end - start + cd;
      if (advance < 0) advance = 0;
      if (ch == Space) {
        // Justification spreads what the line lacks of the wrap width over its spaces, in hundredths.
        if (align == TextAlignJustify && line.spaces > 0 && wrap > line.width) {
          remainder += ((static_cast<int64_t>(wrap) - line.width) * 100) / line.spaces;
          if (remainder > 0) {
            x += remainder / 100;
            remainder %= 100;
          }
        }
        x += advance;
        continue;
      }
      for (int32_t r = 0; r < glyphHeight; ++r) {
        const int64_t ty = y + r;
        if (ty < 0 || ty >= imageHeight) continue;
        for (int32_t cc = start; cc < end && cc < stripWidth; ++cc) {
          const int64_t tx = x + cc - start;
          if (tx < 0 || tx >= imageWidth) continue;
          const Rgb565 pixel = strip[r * stripWidth + cc];
          const uint32_t at = static_cast<uint32_t>(ty) * static_cast<uint32_t>(imageWidth) + static_cast<uint32_t>(tx);
          const bool glyphPixel = pixel != separatorColor;
          if (glyphPixel) image->pixels[at] = colourise ? textColor : pixel;
          if (mode == FontModeAlpha) {
            // A strip without an alpha plane counts as opaque where it has glyph pixels.
            image->alpha[at] = stripAlpha != nullptr ? stripAlpha[r * stripWidth + cc]
                                                     : (glyphPixel ? static_cast<uint8_t>(AlphaOpaque) : 0);
          }
        }
      }
      x += advance;
    }
  }

  // Outline: two passes paint the key-colour pixels next to the text.
  if (outline == TextOutlineBlack || outline == TextOutlineWhite || outline == TextOutlineContrast) {
    Rgb565 border = outline == TextOutlineBlack ? 0 : outline == TextOutlineWhite ? 0xFFFF : outlineColor;
    MakeOutlineImage(image, border);
    MakeOutlineImage(image, border);
  }

  Sprite* sprite = SpriteForImage(image);
  sprite->flags = glyphSprite->flags;
  if (!inPlace) MemFree(work);
  return sprite;
}

Sprite* Font::RenderNarrowText(char* text, int32_t wrap, int32_t colourise, uint32_t colour, int32_t outline,
                               int32_t align, int32_t spacing, int32_t inPlace) {
  const char* source = text != nullptr ? text : "";
  uint32_t length = static_cast<uint32_t>(std::strlen(source));
  char16_t* wide = static_cast<char16_t*>(MemAlloc((length + 1) * sizeof(char16_t)));
  for (uint32_t i = 0; i <= length; ++i) wide[i] = static_cast<uint8_t>(source[i]);
  Sprite* sprite = RenderText(wide, wrap, colourise, colour, outline, align, spacing, 1);
  if (inPlace && text != nullptr) {
    for (uint32_t i = 0; i <= length; ++i) text[i] = static_cast<char>(wide[i] & 0xFF);
  }
  MemFree(wide);
  return sprite;
}
