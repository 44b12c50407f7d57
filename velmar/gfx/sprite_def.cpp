#include "velmar/gfx/sprite_def.h"

#include <cstring>

#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/system/fatal_error.h"

IniConstant gSpriteFlagTable[37] = {
    {"ALPHA_NONE", ALPHA_NONE, IniHashUnset},
    {"ALPHA_LAYER", ALPHA_LAYER, IniHashUnset},
    {"ALPHA_PIXEL", ALPHA_PIXEL, IniHashUnset},
    {"ALPHA_SEMI", ALPHA_SEMI, IniHashUnset},
    {"ALPHA_AUTO", ALPHA_AUTO, IniHashUnset},
    {"TRANS_NONE", TRANS_NONE, IniHashUnset},
    {"TRANS_COLOR", TRANS_COLOR, IniHashUnset},
    {"RZ_NONE", RZ_NONE, IniHashUnset},
    {"RZ_ZOOMED", RZ_ZOOMED, IniHashUnset},
    {"RZ_ROTOZOOMED", RZ_ROTOZOOMED, IniHashUnset},
    {"RZ_HQZOOMED", RZ_HQZOOMED, IniHashUnset},
    {"BLT_NORMAL", BLT_NORMAL, IniHashUnset},
    {"BLT_LIGHTEN", BLT_LIGHTEN, IniHashUnset},
    {"BLT_DYNAMIC", BLT_DYNAMIC, IniHashUnset},
    {"BLT_DARKEN", BLT_DARKEN, IniHashUnset},
    {"FLIP_NONE", FLIP_NONE, IniHashUnset},
    {"FLIP_HORIZONTAL", FLIP_HORIZONTAL, IniHashUnset},
    {"FLIP_VERTICAL", FLIP_VERTICAL, IniHashUnset},
    {"FLIP_BOTH", FLIP_BOTH, IniHashUnset},
    {"ROTATE_NONE", ROTATE_NONE, IniHashUnset},
    {"ROTATE_90", ROTATE_90, IniHashUnset},
    {"ROTATE_180", ROTATE_180, IniHashUnset},
    {"ROTATE_270", ROTATE_270, IniHashUnset},
    {"GRAB_TOP", GRAB_TOP, IniHashUnset},
    {"GRAB_LEFT", GRAB_LEFT, IniHashUnset},
    {"GRAB_BOTTOM", GRAB_BOTTOM, IniHashUnset},
    {"GRAB_RIGHT", GRAB_RIGHT, IniHashUnset},
    {"GRAB_HCENTER", GRAB_HCENTER, IniHashUnset},
    {"GRAB_VCENTER", GRAB_VCENTER, IniHashUnset},
    {"GRAB_TOPLEFT", GRAB_TOPLEFT, IniHashUnset},
    {"GRAB_CENTER", static_cast<int32_t>(GRAB_CENTER), IniHashUnset},
    {"INVISIBLE", static_cast<int32_t>(INVISIBLE), IniHashUnset},
    {"COLORCORRECT", static_cast<int32_t>(SpriteLoadColorCorrect), IniHashUnset},
    {"GRAYSCALE", static_cast<int32_t>(SpriteLoadGrayscale), IniHashUnset},
    {"FLIPHORZ", static_cast<int32_t>(SpriteLoadFlipHorz), IniHashUnset},
    {"FLIPVERT", static_cast<int32_t>(SpriteLoadFlipVert), IniHashUnset},
    {nullptr, 0, 0},
};

SpriteDef::SpriteDef()
    : image(nullptr), Stripes(0), DefFlags(0), DefRotate(0), DefZoom(ZoomOne), DefPhase(0),
      DefAlpha(static_cast<uint8_t>(AlphaOpaque)) {}

void SpriteDef::Destroy() {
  if (image != nullptr) {
    if (gImageCache != nullptr) {
      gImageCache->Release(image);
    } else {
      delete image;
    }
    image = nullptr;
  }
  for (SpriteAnimation& a : animations) {
    MemFree(a.name);
    MemFree(a.intro);
    MemFree(a.loop);
    MemFree(a.outro);
  }
  animations.Clear();
}

namespace {

const char kUnnamed[] = "";

// A copy of a non-empty string value, else null.
char* SequenceCopy(IniDocument& doc, int32_t row, int32_t index) {
  const char* s = doc.GetString(nullptr, "Animation", nullptr, row, index);
  return (s != nullptr && s[0] != 0) ? MemStrDup(s) : nullptr;
}

// The directory part of the description's name (up to and including its last '\\' or '/') followed
// by name, into out (FileNameCapacity characters). False when it does not fit: no file source has
// such a name.
bool NameBeside(const char16_t* sprName, const char* name, char16_t* out) {
  uint32_t dirLength = 0;
  if (sprName != nullptr) {
    for (uint32_t i = 0; sprName[i] != 0; ++i) {
      if (sprName[i] == u'\\' || sprName[i] == u'/') dirLength = i + 1;
    }
  }
  const uint64_t length = dirLength + static_cast<uint64_t>(std::strlen(name));
  uint32_t n = 0;
  for (; n < dirLength && n + 1 < FileNameCapacity; ++n) out[n] = sprName[n];
  for (const char* p = name; *p != 0 && n + 1 < FileNameCapacity; ++p) out[n++] = static_cast<uint8_t>(*p);
  out[n] = 0;
  return length < FileNameCapacity;
}

// Builds the definition from a parsed description and acquires its picture.
SpriteDef* BuildSpriteDef(IniDocument& doc, const char16_t* sprName, ResourceCache<Image>* imageCache) {
  // Without a picture name there is nothing to show; the description does not decode.
  const char* bmp = doc.GetString(nullptr, "bmp", nullptr, 0, 0);
  if (bmp == nullptr || bmp[0] == 0) return nullptr;

  // Alpha levels outside 0..32 would blend with negative weights.
  int32_t alpha = doc.GetInt(AlphaOpaque, "DefAlpha", nullptr, 0, 0);
  uint32_t defFlags = static_cast<uint32_t>(doc.GetInt(0, "DefFlags", nullptr, 0, 0));
  uint32_t imageFlags = static_cast<uint32_t>(doc.GetInt(0, "bmpflags", nullptr, 0, 0));
  // Lightening and darkening blends use the colours as stored.
  if ((defFlags & (BLT_LIGHTEN | BLT_DARKEN)) == 0) imageFlags |= SpriteLoadColorCorrect;

  // The picture by its name as written, else beside the description (then it must exist). It is
  // acquired before anything else is allocated, since a fatal report does not return.
  char16_t* name = NarrowToWideDup(bmp);
  Image* image = imageCache->Acquire(name, imageFlags, 0);
  MemFree(name);
  if (image == nullptr) {
    char16_t beside[FileNameCapacity];
    if (!NameBeside(sprName, bmp, beside)) FatalFileError(beside);
    image = imageCache->Acquire(beside, imageFlags, 1);
    // A required picture that exists but does not decode is as fatal as a missing one.
    if (image == nullptr) FatalFileError(beside);
  }

  SpriteDef* def = new SpriteDef();
  def->image = image;
  def->DefAlpha = static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > AlphaOpaque ? AlphaOpaque : alpha));
  def->DefFlags = defFlags;
  def->DefPhase = doc.GetInt(0, "DefPhase", nullptr, 0, 0);
  def->DefRotate = doc.GetInt(0, "DefRotate", nullptr, 0, 0);
  def->DefZoom = doc.GetInt(ZoomOne, "DefZoom", nullptr, 0, 0);
  def->Stripes = doc.GetInt(0, "Stripes", nullptr, 0, 0);

  if (!def->image->IsRl() && def->image->alpha == nullptr) def->DefFlags &= ~static_cast<uint32_t>(ALPHA_PIXEL);
  // Frames taller than the picture (or of negative height) would read outside it: one frame then.
  if (def->Stripes < 0 || def->Stripes > def->image->height) def->Stripes = 0;

  for (int32_t row = 0; doc.FindValue(nullptr, row, "Animation", 0) != nullptr; ++row) {
    SpriteAnimation a{};
    // A name that is not a string becomes empty, so that lookups by name never meet null.
    a.name = MemStrDup(doc.GetString(kUnnamed, "Animation", nullptr, row, 0));
    a.delay = doc.GetInt(1, "Animation", nullptr, row, 1);
    a.intro = SequenceCopy(doc, row, 2);
    a.loop = SequenceCopy(doc, row, 3);
    a.outro = SequenceCopy(doc, row, 4);
    def->animations.Add(a);
  }
  return def;
}

}  // namespace

SpriteDef* ParseSpriteDef(const char* text, const char16_t* sprName, ResourceCache<Image>* imageCache) {
  if (text == nullptr || imageCache == nullptr) return nullptr;
  IniDocument doc;
  doc.SetKeywordTable(gSpriteFlagTable);
  doc.Parse(text);
  return BuildSpriteDef(doc, sprName, imageCache);
}

SpriteDef* LoadSpriteDef(ResourceCache<SpriteDef>* cache, FileHandle* handle) {
  if (handle == nullptr || gImageCache == nullptr) return nullptr;
  FileSystem* fs = cache != nullptr && cache->fileSystem != nullptr ? cache->fileSystem : gFileSystem;
  if (fs == nullptr) return nullptr;
  const uint32_t size = handle->position < handle->size ? handle->size - handle->position : 0;
  if (size == UINT32_MAX) return nullptr;
  // The description is read and parsed whole before its picture is opened.
  char* text = static_cast<char*>(MemAlloc(size + 1));
  uint32_t got = fs->Read(handle, text, size);
  text[got] = 0;
  IniDocument doc;
  doc.SetKeywordTable(gSpriteFlagTable);
  doc.Parse(text);
  MemFree(text);
  return BuildSpriteDef(doc, handle->name, gImageCache);
}
