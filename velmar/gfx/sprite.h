// A Sprite is one positioned, z-ordered, possibly animated picture: a view of a shared SpriteDef whose
// pixels are an Image. Frames are horizontal stripes of the image, stacked top to bottom; an animation is
// a sequence of frame letters ('A' = frame 0). Every change of a visible property marks the sprite dirty,
// so that its old and new rectangles are redrawn at the next frame.
#pragma once

#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/gfx/draw_target.h"

struct Image;
struct SpriteDef;
class SpriteLayer;

// Animation phases.
enum SpritePhase : int8_t {
  SpritePhaseIntro = 0,
  SpritePhaseLoop = 1,
  SpritePhaseOutro = 2,
  SpritePhaseFinished = 3,
};

// Values of Sprite::animation and Sprite::queuedAnimation besides an index.
constexpr int16_t SpriteNoAnimation = -1;
constexpr int16_t SpriteStopMarker = -2;

class Sprite : public MemObject {
 public:
  // An empty sprite: no description, no layer, not dirty, 0 x 0.
  Sprite();
  // Shares the source's description and copies its look (flags, alpha, zoom, angle, frame); position,
  // z and animation state start afresh and the copy belongs to no layer.
  Sprite(const Sprite& source);
  Sprite& operator=(const Sprite&) = delete;
  // Releases the description. Does not leave the layer: the layer's removal operations do that first.
  virtual ~Sprite();

  // Back to the description's defaults; position, z and animation state are cleared.
  void ResetFromDef();
  // Takes the description of a .spr file through gSpriteDefCache (a missing must-exist file is fatal).
  // The variant argument is accepted for the callers that pass it and has no effect. 1 when loaded,
  // 0 when the file is missing and not required (the sprite then has no description).
  int LoadDef(const char16_t* name, int mustExist, int variant = 0);
  int LoadDefNarrow(const char* name, int mustExist, int variant = 0);
  // Wraps a picture (.bmp or RL) from gImageCache in a new one-frame description.
  int LoadBitmap(const char16_t* name, int mustExist, int variant = 0);
  // Wraps an existing image in a new one-frame description; the image gains a reference.
  void AttachImage(Image* image);
  // A new w x h image with uninitialised pixels, attached as the only frame; the caller fills it.
  void CreateBlank(int32_t width, int32_t height);

  // Shows frame n (0 = first stripe); -1 picks a random frame. Frames out of range are ignored.
  void SetFrame(int32_t n);
  // One animation tick; owners call it once per update step.
  void UpdateAnimation();
  // Starts (or queues behind the running one) the first animation whose name matches ignoring case.
  void PlayAnimation(const char* name);
  // Lets the running loop pass and the outro finish, then stops.
  void StopAnimation();

  // KeepCoord for any argument keeps that coordinate.
  void SetPosition(int32_t newX, int32_t newY, int32_t newZ);
  void SetAngle(Fixed16 newAngle);
  void SetAlpha(int32_t newAlpha);
  void SetZoom(int32_t newZoom);
  // Alpha + delta held to 0..32; 1 when it changed.
  int StepAlpha(int32_t delta);
  void SetVisible(bool show);
  bool IsVisible() const { return (flags & INVISIBLE) == 0; }
  // ORs bits into the flags (there is no way to clear them after loading).
  void AddFlags(uint32_t bits);
  // The first change of a frame adds the current rectangle to the layer's scene.
  void MarkDirty();
  // The rectangle a draw of the sprite covers when its layer's origin is (ox, oy) (scroll - position);
  // returns the right edge.
  int32_t GetDrawRect(Rect* out, int32_t ox, int32_t oy) const;

  // Height of one frame (0 without stripes or without a description) and the number of frames.
  int32_t FrameHeight() const;
  int32_t FrameCount() const;
  Image* GetImage() const;

  uint32_t flags;          // SpriteFlag bits
  int32_t x;               // position in the layer's content; the anchor bits say which point it names
  int32_t y;
  uint32_t z;              // order in the layer, compared unsigned
  int32_t w;               // image width
  int32_t h;               // height of one frame
  SpriteDef* description;  // shared through gSpriteDefCache; null for an empty sprite
  SpriteLayer* layer;      // the layer holding the sprite, or null
  int32_t frame;           // current frame; -1 while none was chosen
  Fixed16 angle;           // degrees, for RZ_ROTOZOOMED
  int32_t zoom;            // ZoomOne = 100 %
  int32_t frameOffset;     // index of the current frame's first pixel in the image
  int16_t animation;       // running animation's index, SpriteNoAnimation, or SpriteStopMarker
  int16_t queuedAnimation; // started when the running one ends: index, SpriteNoAnimation, SpriteStopMarker
  int16_t delayCounter;    // ticks left before the next frame step
  int16_t queuedDelay;     // delay of the queued animation
  int8_t phase;            // SpritePhase
  int32_t position;        // next letter of the current phase's sequence
  uint8_t alpha;           // 0..32
  uint8_t dirty;           // 1 once the sprite changed in this frame (its old rectangle is marked)

 private:
  void ReleaseDescription();
  void ApplyDefaults();
  void ShowNothing();
  void ShowWholeImage(const Image* image);
  void SwitchToQueued();
};
