// Sprites: loading, frames, the dirty protocol, the animation machine and the draw rectangle.
#include "velmar/gfx/sprite.h"

#include <cstring>

#include "device/random.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/strings.h"
#include "velmar/gfx/fixed_sin.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite_def.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// A description made in memory around an image: one frame (frameHeight = image height) or no stripes
// (0), neutral defaults, registered in the cache with one reference.
SpriteDef* MakeMemoryDef(Image* image, int32_t frameHeight) {
  SpriteDef* def = new SpriteDef();
  def->image = image;
  def->Stripes = frameHeight;
  def->DefFlags = 0;
  def->DefRotate = 0;
  def->DefZoom = ZoomOne;
  def->DefPhase = 0;
  def->DefAlpha = static_cast<uint8_t>(AlphaOpaque);
  if (gSpriteDefCache != nullptr) gSpriteDefCache->Register(def);
  return def;
}

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t ClampToInt(int64_t v) { return static_cast<int32_t>(Clamp64(v, INT32_MIN, INT32_MAX)); }

// Zoomed extent, rounded: (zoom * size + 512) >> 10.
int64_t ZoomedExtent(int32_t zoom, int32_t size) {
  return (static_cast<int64_t>(zoom) * size + 512) >> 10;
}

// The box of a W x H picture placed by the anchor bits; a centred box is one pixel larger.
void AnchoredBox(uint32_t flags, int64_t left0, int64_t top0, int64_t W, int64_t H, int64_t* left, int64_t* top,
                 int64_t* right, int64_t* bottom) {
  uint32_t horizontal = flags & (GRAB_RIGHT | GRAB_HCENTER);
  if (horizontal == GRAB_RIGHT) {
    *left = left0 - W;
  } else if (horizontal == GRAB_HCENTER) {
    W = W + 1;
    *left = left0 - W / 2;
  } else {
    *left = left0;
  }
  uint32_t vertical = flags & (GRAB_BOTTOM | GRAB_VCENTER);
  if (vertical == GRAB_BOTTOM) {
    *top = top0 - H;
  } else if (vertical == GRAB_VCENTER) {
    H = H + 1;
    *top = top0 - H / 2;
  } else {
    *top = top0;
  }
  *right = *left + W;
  *bottom = *top + H;
}

constexpr Fixed16 Degrees(int32_t d) { return d * 65536; }

}  // namespace

Sprite::Sprite()
    : flags(0), x(0), y(0), z(0), w(0), h(0), description(nullptr), layer(nullptr), frame(0), angle(0),
      zoom(ZoomOne), frameOffset(0), animation(SpriteNoAnimation), queuedAnimation(SpriteNoAnimation),
      delayCounter(0), queuedDelay(0), phase(SpritePhaseIntro), position(0),
      alpha(static_cast<uint8_t>(AlphaOpaque)), dirty(0) {
  ResetFromDef();
}

Sprite::Sprite(const Sprite& source)
    : flags(0), x(0), y(0), z(0), w(source.w), h(source.h), description(source.description), layer(nullptr),
      frame(0), angle(0), zoom(ZoomOne), frameOffset(0), animation(SpriteNoAnimation),
      queuedAnimation(SpriteNoAnimation), delayCounter(0), queuedDelay(0), phase(SpritePhaseIntro), position(0),
      alpha(static_cast<uint8_t>(AlphaOpaque)), dirty(0) {
  if (description != nullptr && gSpriteDefCache != nullptr) gSpriteDefCache->AddRef(description);
  ResetFromDef();
  flags = source.flags;
  alpha = source.alpha;
  zoom = source.zoom;
  angle = source.angle;
  frame = source.frame;
  frameOffset = source.frameOffset;
  dirty = 0;
}

Sprite::~Sprite() {
  // Owners take a sprite out of its layer before deleting it; one deleted while still listed leaves the
  // layer here rather than being drawn after it is gone.
  if (layer != nullptr) layer->RemoveSprite(this);
  ReleaseDescription();
}

void Sprite::ReleaseDescription() {
  if (description == nullptr) return;
  SpriteDef* def = description;
  description = nullptr;
  if (gSpriteDefCache != nullptr) {
    gSpriteDefCache->Release(def);
  } else {
    def->Destroy();
    delete def;
  }
}

Image* Sprite::GetImage() const { return description != nullptr ? description->image : nullptr; }

int32_t Sprite::FrameHeight() const {
  if (description == nullptr || description->Stripes <= 0) return 0;
  return description->Stripes;
}

int32_t Sprite::FrameCount() const {
  int32_t fh = FrameHeight();
  Image* image = GetImage();
  if (fh <= 0 || image == nullptr || image->height <= 0) return 0;
  return image->height / fh;
}

// No extent and the first frame: a sprite with nothing to draw.
void Sprite::ShowNothing() {
  w = 0;
  h = 0;
  frame = 0;
  frameOffset = 0;
}

// The whole picture as one frame, opaque, neither turned nor zoomed.
void Sprite::ShowWholeImage(const Image* image) {
  alpha = static_cast<uint8_t>(AlphaOpaque);
  angle = 0;
  zoom = ZoomOne;
  frameOffset = 0;
  frame = 0;
  w = image->width;
  h = image->height;
}

// The description's defaults, as a fresh load applies them; position and animation state stay.
void Sprite::ApplyDefaults() {
  frameOffset = 0;
  Image* image = GetImage();
  if (description == nullptr) {
    flags = 0;
    alpha = static_cast<uint8_t>(AlphaOpaque);
    zoom = ZoomOne;
    angle = 0;
    frame = 0;
    return;
  }
  alpha = description->DefAlpha;
  angle = description->DefRotate;
  flags = description->DefFlags;
  zoom = description->DefZoom;
  w = image != nullptr ? image->width : 0;
  if (description->Stripes > 0) {
    h = description->Stripes;
    frame = -1;
    SetFrame(description->DefPhase);
  } else {
    h = image != nullptr ? image->height : 0;
    frame = 0;
  }
}

void Sprite::ResetFromDef() {
  ApplyDefaults();
  x = 0;
  y = 0;
  z = 0;
  animation = SpriteNoAnimation;
  queuedAnimation = SpriteNoAnimation;
  delayCounter = 0;
}

int Sprite::LoadDef(const char16_t* name, int mustExist, int /*variant*/) {
  // A sprite that is shown changes its look: its old rectangle must be redrawn.
  if (layer != nullptr) MarkDirty();
  ReleaseDescription();
  if (gSpriteDefCache != nullptr) description = gSpriteDefCache->Acquire(name, 0, mustExist);
  if (description == nullptr) {
    // Nothing to draw: an empty sprite has no extent.
    ShowNothing();
    return 0;
  }
  ApplyDefaults();
  return 1;
}

int Sprite::LoadDefNarrow(const char* name, int mustExist, int variant) {
  char16_t wide[256];
  NarrowToWideBounded(wide, 256, name != nullptr ? name : "");
  return LoadDef(wide, mustExist, variant);
}

int Sprite::LoadBitmap(const char16_t* name, int mustExist, int /*variant*/) {
  if (layer != nullptr) MarkDirty();
  ReleaseDescription();
  Image* image = gImageCache != nullptr ? gImageCache->Acquire(name, 0, mustExist) : nullptr;
  if (image == nullptr) {
    ShowNothing();
    return 0;
  }
  description = MakeMemoryDef(image, 0);
  flags = 0;
  ShowWholeImage(image);
  return 1;
}

void Sprite::AttachImage(Image* image) {
  if (layer != nullptr) MarkDirty();
  ReleaseDescription();
  if (image == nullptr) {
    ShowNothing();
    return;
  }
  if (gImageCache != nullptr) gImageCache->AddRef(image);
  description = MakeMemoryDef(image, image->height);
  flags = 0;
  x = 0;
  y = 0;
  if (layer != nullptr && z != 0) layer->MoveSprite(this, 0);
  z = 0;
  ShowWholeImage(image);
}

void Sprite::CreateBlank(int32_t width, int32_t height) {
  // Sizes are held to what a picture may have, so that the pixel count cannot wrap.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width > ImageMaxSide) width = ImageMaxSide;
  if (height > ImageMaxSide) height = ImageMaxSide;
  Image* image = new Image();
  image->width = width;
  image->height = height;
  image->flags = 0;
  uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(Rgb565);
  image->pixels = static_cast<Rgb565*>(MemAlloc(static_cast<uint32_t>(bytes > 0 ? bytes : 2)));
  image->alpha = nullptr;
  if (gImageCache != nullptr) {
    gImageCache->Register(image);
    AttachImage(image);
    gImageCache->Release(image);  // the description holds the only reference
  } else {
    AttachImage(image);
  }
}

void Sprite::SetFrame(int32_t n) {
  int32_t fh = FrameHeight();
  if (fh <= 0) return;
  int32_t count = FrameCount();
  if (n == -1) {
    // A picture shorter than one stripe has no frame to choose from.
    if (count <= 0) return;
    n = static_cast<int32_t>(static_cast<uint32_t>(PlatformRand()) % static_cast<uint32_t>(count));
  }
  if (n == frame || n < 0 || n >= count) return;
  frame = n;
  frameOffset = n * w * fh;
  MarkDirty();
}

void Sprite::PlayAnimation(const char* name) {
  int32_t found = -1;
  if (description != nullptr && name != nullptr) {
    const GrowArray<SpriteAnimation>& list = description->animations;
    // Indices are kept in 16 bits.
    int32_t limit = list.count < 0x7FFF ? list.count : 0x7FFF;
    for (int32_t i = 0; i < limit; ++i) {
      if (list.data[i].name != nullptr && NarrowCompareNoCase(list.data[i].name, name) == 0) {
        found = i;
        break;
      }
    }
  }
  if (found < 0) {
    queuedAnimation = SpriteNoAnimation;
    return;
  }
  const SpriteAnimation& a = description->animations.data[found];
  if (animation != SpriteNoAnimation && animation != SpriteStopMarker) {
    queuedAnimation = static_cast<int16_t>(found);
    queuedDelay = static_cast<int16_t>(a.delay);
    return;
  }
  animation = static_cast<int16_t>(found);
  position = 0;
  delayCounter = 0;
  queuedAnimation = SpriteNoAnimation;
  if (a.intro != nullptr && a.intro[0] != 0) {
    phase = SpritePhaseIntro;
  } else if (a.loop != nullptr && a.loop[0] != 0) {
    phase = SpritePhaseLoop;
  } else {
    phase = SpritePhaseOutro;
  }
}

void Sprite::StopAnimation() { queuedAnimation = SpriteStopMarker; }

void Sprite::SwitchToQueued() {
  animation = queuedAnimation;
  delayCounter = queuedDelay;
  position = 0;
  phase = SpritePhaseIntro;
  queuedAnimation = SpriteNoAnimation;
}

void Sprite::UpdateAnimation() {
  if (animation == SpriteNoAnimation) return;
  if (animation == SpriteStopMarker) {
    animation = SpriteNoAnimation;
    return;
  }
  if (delayCounter > 0) {
    --delayCounter;
    return;
  }
  // The index may come from before a new description was loaded.
  if (description == nullptr || animation < 0 || animation >= description->animations.count) {
    animation = SpriteNoAnimation;
    return;
  }
  const SpriteAnimation* a = &description->animations.data[animation];
  auto empty = [](const char* s) { return s == nullptr || s[0] == 0; };
  if (phase == SpritePhaseIntro && empty(a->intro)) phase = SpritePhaseLoop;
  if (phase == SpritePhaseLoop && empty(a->loop)) phase = SpritePhaseOutro;
  if (phase == SpritePhaseOutro && empty(a->outro)) phase = SpritePhaseFinished;
  if (phase != SpritePhaseIntro && phase != SpritePhaseLoop && phase != SpritePhaseOutro) {
    SwitchToQueued();
    return;
  }
  const char* sequence = phase == SpritePhaseIntro ? a->intro : (phase == SpritePhaseLoop ? a->loop : a->outro);
  int32_t length = static_cast<int32_t>(std::strlen(sequence));
  if (position < 0 || position >= length) position = 0;
  SetFrame(static_cast<int32_t>(static_cast<unsigned char>(sequence[position])) - 65);
  ++position;
  if (position >= length) {
    bool queued = queuedAnimation != SpriteNoAnimation;
    bool hasOutro = !empty(a->outro);
    if (phase == SpritePhaseOutro) {
      if (queued) {
        SwitchToQueued();
      } else {
        animation = SpriteNoAnimation;  // finished; the last frame stays
      }
    } else if (!queued) {
      if (phase == SpritePhaseIntro) phase = SpritePhaseLoop;
      position = 0;
    } else if (hasOutro) {
      phase = SpritePhaseOutro;
      position = 0;
    } else {
      SwitchToQueued();
    }
  }
  if (animation >= 0 && animation < description->animations.count) {
    delayCounter = static_cast<int16_t>(description->animations.data[animation].delay);
  }
}

void Sprite::SetPosition(int32_t newX, int32_t newY, int32_t newZ) {
  int32_t nx = newX == KeepCoord ? x : newX;
  int32_t ny = newY == KeepCoord ? y : newY;
  uint32_t nz = newZ == KeepCoord ? z : static_cast<uint32_t>(newZ);
  if (nx == x && ny == y && nz == z) return;
  MarkDirty();
  x = nx;
  y = ny;
  if (nz != z && layer != nullptr) layer->MoveSprite(this, nz);
  z = nz;
}

void Sprite::SetAngle(Fixed16 newAngle) {
  if (newAngle == angle) return;
  MarkDirty();
  angle = newAngle;
}

void Sprite::SetAlpha(int32_t newAlpha) {
  uint8_t low = static_cast<uint8_t>(newAlpha);
  if (low == alpha) return;
  MarkDirty();
  alpha = low;
}

void Sprite::SetZoom(int32_t newZoom) {
  if (newZoom == zoom) return;
  dirty = 0;
  MarkDirty();
  zoom = newZoom;
}

int Sprite::StepAlpha(int32_t delta) {
  int32_t next = static_cast<int32_t>(alpha) + delta;
  if (next < 0) next = 0;
  if (next > AlphaOpaque) next = AlphaOpaque;
  if (next == alpha) return 0;
  MarkDirty();
  alpha = static_cast<uint8_t>(next);
  return 1;
}

void Sprite::SetVisible(bool show) {
  if (show == IsVisible()) return;
  MarkDirty();
  if (show) {
    flags &= ~static_cast<uint32_t>(INVISIBLE);
  } else {
    flags |= INVISIBLE;
  }
}

void Sprite::AddFlags(uint32_t bits) {
  if ((flags & bits) == bits) return;
  MarkDirty();
  flags |= bits;
}

void Sprite::MarkDirty() {
  if (layer != nullptr && dirty == 0) layer->InvalidateSprite(this);
  dirty = 1;
}

int32_t Sprite::GetDrawRect(Rect* out, int32_t ox, int32_t oy) const {
  const int64_t left0 = static_cast<int64_t>(x) - ox;
  const int64_t top0 = static_cast<int64_t>(y) - oy;
  const uint32_t mode = flags & RzMask;
  int64_t left, top, right, bottom;

  if (mode == 0 || mode == RZ_ZOOMED || mode == RZ_HQZOOMED) {
    int64_t W = w, H = h;
    if (mode != 0) {
      W = ZoomedExtent(zoom, w) + 2;
      H = ZoomedExtent(zoom, h) + 2;
    }
    AnchoredBox(flags, left0, top0, W, H, &left, &top, &right, &bottom);
  } else {
    // Turned: an estimate by how far the angle is from level, always centred on (x, y). The angle is
    // folded into 0..180 degrees first (a box looks the same turned by a half turn), so that negative
    // angles are judged like positive ones.
    int64_t zw = ZoomedExtent(zoom, w);
    int64_t zh = ZoomedExtent(zoom, h);
    int32_t m = angle % Degrees(180);
    if (m < 0) m += Degrees(180);
    int32_t d = m - Degrees(90);
    if (d < 0) d = -d;
    int64_t W, H;
    if (d > Degrees(80)) {
      W = (4 * zw) / 3 + 3;
      H = (4 * zh) / 3 + 2;
    } else if (d > Degrees(70)) {
      W = (3 * zw) / 2 + 3;
      H = (3 * zh) / 2 + 2;
    } else {
      W = (3 * (zw > zh ? zw : zh)) / 2 + 3;
      H = (3 * zh) / 2 + 2;
    }
    left = left0 - W / 2;
    right = left + W;
    H = H + 1;
    top = top0 - H / 2;
    bottom = top + H;

    // The estimate assumes a width and height of similar size; widen it to hold the turned frame's
    // bounding box (with a margin for the blitter's rounding) whatever the proportions.
    if (mode == RZ_ROTOZOOMED) {
      int64_t c = FixedSin(static_cast<int32_t>(static_cast<uint32_t>(angle) + static_cast<uint32_t>(Degrees(90))));
      int64_t s = FixedSin(angle);
      if (c < 0) c = -c;
      if (s < 0) s = -s;
      int64_t z64 = zoom < 0 ? -static_cast<int64_t>(zoom) : zoom;
      // Half extents in pixels, rounded up, plus one for the blitter's rounding: (w |cos| + h |sin|) / 2 *
      // zoom / 1024.
      const int64_t scale = 2 * 1024 * 65536LL;
      int64_t hx = ((static_cast<int64_t>(w) * c + static_cast<int64_t>(h) * s) * z64 + scale - 1) / scale + 1;
      int64_t hy = ((static_cast<int64_t>(w) * s + static_cast<int64_t>(h) * c) * z64 + scale - 1) / scale + 1;
      if (left0 - hx < left) left = left0 - hx;
      if (left0 + hx > right) right = left0 + hx;
      if (top0 - hy < top) top = top0 - hy;
      if (top0 + hy > bottom) bottom = top0 + hy;
    }
    // With RZ_ZOOMED or RZ_HQZOOMED among other RZ bits, a sprite at 100 % is drawn unscaled at its
    // anchor: hold that box too.
    if ((flags & (RZ_ZOOMED | RZ_HQZOOMED)) != 0 && zoom == ZoomOne) {
      int64_t pl, pt, pr, pb;
      AnchoredBox(flags, left0, top0, w, h, &pl, &pt, &pr, &pb);
      if (pl < left) left = pl;
      if (pt < top) top = pt;
      if (pr > right) right = pr;
      if (pb > bottom) bottom = pb;
    }
  }
  out->left = ClampToInt(left);
  out->top = ClampToInt(top);
  out->right = ClampToInt(right);
  out->bottom = ClampToInt(bottom);
  return out->right;
}
