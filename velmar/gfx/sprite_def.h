// Sprite descriptions (.spr files, ini text): the picture of a sprite, how it is cut into frames, its
// default flags, angle, zoom, frame and alpha, and its named animations. The sprite-definition cache
// shares one definition between all sprites that use the same file.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/ini/ini_document.h"

struct FileHandle;
struct Image;
template <typename T>
class ResourceCache;

// Plain record; SpriteDef::Destroy frees its strings.
struct SpriteAnimation {
  char* name;   // owned; never null (an empty string when the file gives none)
  int32_t delay;
  // Owned frame sequences or null: each character names one frame, 'A' frame 0, 'B' frame 1, ...
  char* intro;
  char* loop;
  char* outro;
};

struct SpriteDef : MemObject {
  Image* image;  // a reference counted in gImageCache
  GrowArray<SpriteAnimation> animations;  // in file order
  int32_t Stripes;    // frame height in pixels, frames stacked top to bottom; 0: the whole image
  uint32_t DefFlags;  // sprite flags
  Fixed16 DefRotate;  // initial angle in degrees
  int32_t DefZoom;    // initial zoom, ZoomOne = 100 %
  int32_t DefPhase;   // initial frame; -1 asks the sprite for a random frame
  uint8_t DefAlpha;   // initial alpha level 0..32

  SpriteDef();
  // Releases the image to gImageCache and frees the animations; the record itself is freed by its
  // owner.
  void Destroy();
};

// Image load flags that the sprite flag table names too.
constexpr uint32_t SpriteLoadColorCorrect = 0x200000;  // COLORCORRECT
constexpr uint32_t SpriteLoadGrayscale = 0x10000;      // GRAYSCALE
constexpr uint32_t SpriteLoadFlipHorz = 0x10;          // FLIPHORZ
constexpr uint32_t SpriteLoadFlipVert = 0x20;          // FLIPVERT

// The sprite flag keywords, registered on a document before a description is parsed (36 entries and
// the null end).
extern IniConstant gSpriteFlagTable[37];

// Reads the .spr file of an open handle (the handle's name is the file's name as requested) and
// acquires its picture from gImageCache. Called by the sprite-definition cache. Null when the file
// names no picture. A picture that exists but does not decode ends the program like a missing one.
SpriteDef* LoadSpriteDef(ResourceCache<SpriteDef>* cache, FileHandle* handle);
// The same over the description's text; sprName is the .spr file's name, for the picture beside it.
SpriteDef* ParseSpriteDef(const char* text, const char16_t* sprName, ResourceCache<Image>* imageCache);
