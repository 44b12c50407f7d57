// One running object of a .cut script: its time line of keyframes (the lines of its section), the
// sprite and text it shows in the screen's script layer, and seven animated channels that are stepped
// once per update and then applied to the sprite.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Font;
class IniDocument;
class Sprite;
class SpriteLayer;
struct IniKey;

// Widget ids hold up to 63 characters; longer ids from a file are cut.
constexpr int32_t ScriptWidgetIdSize = 64;
// START, TEXT offsets of 999 keep the offsets held before.
constexpr int32_t ScriptKeepOffset = 999;
// Colours -1 and white leave a text opaque; any other makes it translucent.
constexpr int32_t ScriptTextOpaque = -1;
constexpr int32_t ScriptTextWhite = 0xFFFFFF;
constexpr int32_t ScriptTextAlpha = 14;
// Depth of a script text in its layer.
constexpr int32_t ScriptTextZ = 10000;

// One line of an object's section: sorted by time x 100 + row, so lines of one time keep file order.
struct ScriptKeyframe {
  int32_t sortKey;
  int32_t time;
  int32_t verb;
  int32_t noun;
  IniKey* key;  // the line; its values are read when the keyframe runs
};

// An animated value: a blend adds `step` on each of the next `framesLeft` steps.
struct ScriptChannel {
  Fixed16 value;
  Fixed16 step;
  int32_t framesLeft;
};

class ScriptObject : public MemObject {
 public:
  // Copies the name, sets the start values (zoom 100 %, alpha opaque, no widget) and reads the
  // keyframes of the section of that name.
  ScriptObject(const char* objectName, SpriteLayer* spriteLayer, Font* objectFont, IniDocument* document,
               Font* objectSecondFont);
  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;
  // Deletes the sprite and the text from the layer.
  ~ScriptObject();

  void LoadKeyframes(IniDocument* document);
  // The line of the next later SET or BLEND keyframe with that noun and its time, or null.
  IniKey* FindNextKeyframe(int32_t noun, int32_t* outTime) const;
  // Position channels set at once (running blends stop).
  void SetPosition(int32_t newX, int32_t newY, int32_t newZ);
  // Position channels blended to the target over `frames` steps.
  void BlendPosition(int32_t targetX, int32_t targetY, int32_t targetZ, int32_t frames);
  void StepChannels();
  // GOTO: the time becomes the line's column 2 and the index that of the first line later than it (the
  // advance after the GOTO then skips that line), or the last line when none is later.
  void Seek(IniKey* line);
  // Puts the channels onto the sprite (and the text beside it).
  void Apply();
  // 1 loaded (the sprite is in the layer at (0, 0, 0)), 0 not (no sprite afterwards).
  int32_t LoadSprite(const char* narrowFileName);
  // Renders a text with the font and shows it beside the sprite (placed by the next Apply).
  void ShowText(const char16_t* textValue, int32_t colour, int32_t dx, int32_t dy, Font* textFont);

  // Runs one keyframe's share that concerns only this object (positions, blends, channels, animations,
  // texts, GOTO). 1 when the line was one of those, 0 when it is left to the screen.
  int32_t RunObjectLine(const ScriptKeyframe& frame);
  // The keyframe to run next, or null when the time line is done.
  const ScriptKeyframe* NextKeyframe() const {
    return (nextKeyframe >= 0 && nextKeyframe < keyframes.count) ? &keyframes.data[nextKeyframe] : nullptr;
  }
  // Copies an id into the widget id, cut to 63 characters.
  void SetWidgetId(const char* id);

  char* name;
  char widgetId[ScriptWidgetIdSize];
  int32_t widgetValue;
  Font* font;
  Font* secondFont;
  Sprite* sprite;
  Sprite* text;
  int32_t textDx;
  int32_t textDy;
  SpriteLayer* layer;
  int32_t time;
  int32_t nextKeyframe;
  ScriptChannel x;
  ScriptChannel y;
  ScriptChannel z;
  ScriptChannel zoom;
  ScriptChannel alpha;
  ScriptChannel angle;
  ScriptChannel phase;
  int32_t autoZ;
  int32_t widgetKind;
  GrowArray<ScriptKeyframe> keyframes;

 private:
  // Deletes the object's sprite or text sprite and clears the pointer.
  void DeleteOwnSprite(Sprite*& own);
  // A blend of one channel from `start` towards the value of the next later line of the same noun.
  void BlendChannel(ScriptChannel* channel, int32_t noun, int32_t start);
  ScriptChannel* ChannelOf(int32_t noun);
};
