/*
 * Turns one section of a script into a list of keyframes in time order and carries out the lines
 * that concern a single object. The caller takes a line from NextKeyframe, hands it to
 * RunObjectLine, and moves the index and the time on itself. Lines write to seven fixed-point
 * channels; StepChannels moves them by one step and Apply copies them to the sprite and the text.
 * Keyframes point at the document's own lines, so the document must stay loaded and unchanged
 * while the object runs.
 */
#include "velmar/script/script_object.h"

#include <cstring>

#include "velmar/core/strings.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ini/ini_document.h"
#include "velmar/script/script_keywords.h"

namespace {

// Script values come from files: the arithmetic on them wraps instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Only the low 16 bits of the number survive the shift: 40000 comes back from FromFixed as -25536.
inline Fixed16 ToFixed(int32_t pixels) { return static_cast<Fixed16>(static_cast<uint32_t>(pixels) << 16); }
// Fixed16 to a whole number, truncating toward zero.
inline int32_t FromFixed(Fixed16 value) { return value / 65536; }

// ((target - start) x 65536) / frames, truncating toward zero, kept to 32 bits.
Fixed16 BlendStep(int32_t start, int32_t target, int32_t frames) {
  // Guards the division. The blends started by script lines have at least one frame, because
  // FindNextKeyframe accepts only a different, later time.
  if (frames == 0) return 0;
  // From 0 to 100 in 30 frames the step is 6553600 / 30 = 218453. Thirty steps add up to 6553590,
  // which reads as 99; the exact 100 is written when the target line itself runs.
  int64_t delta = (static_cast<int64_t>(target) - start) * 65536;
  return static_cast<Fixed16>(static_cast<uint32_t>(static_cast<uint64_t>(delta / frames)));
}

int32_t IntArg(IniKey* key, int32_t index, int32_t def) {
  return key != nullptr ? IniValue::AsInt(key->FindValue(index), def) : def;
}

const char* StringArg(IniKey* key, int32_t index) {
  return key != nullptr ? IniValue::AsString(key->FindValue(index), nullptr) : nullptr;
}

// The time of a line: the key name read as a signed decimal number (blanks before it are skipped).
int32_t ParseTime(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = (*text++ == '-');
  // Unsigned, so a long row of digits wraps around. Reading stops at the first character that is
  // no digit, and a name without digits gives 0.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// Clearing the step and the count ends a running blend, which would otherwise go on moving the
// value just set.
void SetChannel(ScriptChannel* channel, int32_t whole) {
  channel->value = ToFixed(whole);
  channel->step = 0;
  channel->framesLeft = 0;
}

void StepChannel(ScriptChannel* channel) {
  if (channel->framesLeft > 0) {
    --channel->framesLeft;
    channel->value = WrapAdd(channel->value, channel->step);
  }
}

}  // namespace

// The section is looked up by the copied name, so the name must be set before LoadKeyframes runs.
// The kind ScriptScript is outside the range of IsScriptWidgetKind, so the object cannot take the
// focus until a line makes it a widget. Layer, fonts and document are borrowed and are not deleted
// with the object.
ScriptObject::ScriptObject(const char* objectName, SpriteLayer* spriteLayer, Font* objectFont,
                           IniDocument* document, Font* objectSecondFont)
    : name(MemStrDup(objectName != nullptr ? objectName : "")),
      widgetValue(0),
      font(objectFont),
      secondFont(objectSecondFont),
      sprite(nullptr),
      text(nullptr),
      textDx(0),
      textDy(0),
      layer(spriteLayer),
      time(0),
      nextKeyframe(0),
      x{0, 0, 0},
      y{0, 0, 0},
      z{0, 0, 0},
      zoom{ToFixed(ZoomOne), 0, 0},
      alpha{ToFixed(AlphaOpaque), 0, 0},
      angle{0, 0, 0},
      phase{0, 0, 0},
      autoZ(0),
      widgetKind(ScriptScript) {
  widgetId[0] = 0;
  LoadKeyframes(document);
}

// A sprite of the object goes through its layer when it has one (the layer holds it in its list).
void ScriptObject::DeleteOwnSprite(Sprite*& own) {
  if (own == nullptr) return;
  if (layer != nullptr) {
    layer->DeleteSprite(own);
  } else {
    delete own;
  }
  // Clears the member itself through the reference: LoadSprite and ShowText call this first and
  // may return without a replacement.
  own = nullptr;
}

// The sprites are deleted through the layer, so the layer must still exist at this point.
ScriptObject::~ScriptObject() {
  MemFree(name);
  name = nullptr;
  DeleteOwnSprite(sprite);
  DeleteOwnSprite(text);
}

void ScriptObject::SetWidgetId(const char* id) {
  size_t n = 0;
  if (id != nullptr) {
    // Stops one short of the array size to leave room for the closing zero; a null id gives an
    // empty one.
    for (; id[n] != 0 && n + 1 < sizeof(widgetId); ++n) widgetId[n] = id[n];
  }
  widgetId[n] = 0;
}

void ScriptObject::LoadKeyframes(IniDocument* document) {
  keyframes.Clear();
  nextKeyframe = 0;
  // Without a document or a section of that name the time line stays empty and NextKeyframe
  // returns null from the start.
  if (document == nullptr) return;
  IniSection* section = document->FindSection(name);
  if (section == nullptr) return;
  for (IniRow* row : section->rows) {
    for (IniKey* key : row->keys) {
      ScriptKeyframe frame;
      frame.time = ParseTime(key->name);
      // With rows below 100, time orders first and row second: time 3, row 7 gives 307, ahead of
      // 400 for time 4, row 0.
      frame.sortKey = static_cast<int32_t>(static_cast<uint32_t>(frame.time) * 100u +
                                           static_cast<uint32_t>(row->row));
      // A missing column gives 0, which no keyword has, so such a line takes its turn without any
      // effect.
      frame.verb = IntArg(key, 0, 0);
      frame.noun = IntArg(key, 1, 0);
      frame.key = key;
      keyframes.Add(frame);
    }
  }
  // A stable insertion sort: lines of equal key keep the order in which the document holds them.
  for (int32_t i = 1; i < keyframes.count; ++i) {
    ScriptKeyframe moving = keyframes.data[i];
    int32_t j = i;
    // The strict comparison stops at an equal key; with >= lines of equal key would change places.
    while (j > 0 && keyframes.data[j - 1].sortKey > moving.sortKey) {
      keyframes.data[j] = keyframes.data[j - 1];
      --j;
    }
    keyframes.data[j] = moving;
  }
}

IniKey* ScriptObject::FindNextKeyframe(int32_t noun, int32_t* outTime) const {
  // The index moves on only after a line has run, so during a line it still names that line and
  // the search starts behind it.
  for (int32_t i = nextKeyframe + 1; i < keyframes.count; ++i) {
    const ScriptKeyframe& frame = keyframes.data[i];
    // Lines of the present time are passed over, so a blend always gets a duration other than
    // zero.
    if (static_cast<uint32_t>(frame.time) > static_cast<uint32_t>(time) &&
        (frame.verb == ScriptSet || frame.verb == ScriptBlend) && frame.noun == noun) {
      if (outTime != nullptr) *outTime = frame.time;
      return frame.key;
    }
  }
  return nullptr;
}

void ScriptObject::SetPosition(int32_t newX, int32_t newY, int32_t newZ) {
  SetChannel(&x, newX);
  SetChannel(&y, newY);
  SetChannel(&z, newZ);
}

void ScriptObject::BlendPosition(int32_t targetX, int32_t targetY, int32_t targetZ, int32_t frames) {
  ScriptChannel* channels[3] = {&x, &y, &z};
  int32_t targets[3] = {targetX, targetY, targetZ};
  for (int32_t i = 0; i < 3; ++i) {
    // The step is worked out from the whole part of the current value. RunObjectLine calls
    // SetPosition first, which leaves no fraction, so step and value agree.
    channels[i]->step = BlendStep(FromFixed(channels[i]->value), targets[i], frames);
    channels[i]->framesLeft = frames;
  }
}

void ScriptObject::StepChannels() {
  StepChannel(&x);
  StepChannel(&y);
  StepChannel(&z);
  StepChannel(&zoom);
  StepChannel(&alpha);
  StepChannel(&angle);
  StepChannel(&phase);
}

void ScriptObject::Seek(IniKey* line) {
  time = IntArg(line, 2, 0);
  // Without a later line the time line is over: the index goes to the last line, so the advance after
  // this one ends it. (Going back to the start instead would let a GOTO whose time equals the first
  // lines' time run itself again and again within one update.)
  nextKeyframe = keyframes.count - 1;
  for (int32_t i = 0; i < keyframes.count; ++i) {
    // The list is in time order, so the first match is the nearest later line. With lines at 0, 5,
    // 8 and 12, a GOTO to 5 stops at the line of 8, and the caller's increment then moves on to
    // that of 12.
    if (static_cast<uint32_t>(keyframes.data[i].time) > static_cast<uint32_t>(time)) {
      nextKeyframe = i;
      break;
    }
  }
}

void ScriptObject::Apply() {
  // Without a sprite nothing is applied, and the text is not placed either.
  if (sprite == nullptr) return;
  sprite->UpdateAnimation();
  // The alpha channel's low byte, held to the levels the blitters know.
  int32_t level = FromFixed(alpha.value) & 0xFF;
  sprite->SetAlpha(level > AlphaOpaque ? AlphaOpaque : level);
  sprite->SetZoom(FromFixed(zoom.value));
  // The angle is passed on in fixed point, fraction included, whereas alpha and zoom are cut to
  // whole numbers.
  sprite->SetAngle(angle.value);
  int32_t px = FromFixed(x.value);
  int32_t py = FromFixed(y.value);
  // Has to follow the zoom set above, which it replaces: at half of BackBufferHeight the zoom is
  // half of ZoomOne.
  if (autoZ != 0) {
    // Lower in the picture: larger and in front.
    sprite->SetZoom(static_cast<int32_t>((static_cast<int64_t>(py) * ZoomOne) / BackBufferHeight));
    // Written before SetPosition reads z; a blend running on z ends here.
    SetChannel(&z, py);
  }
  sprite->SetPosition(px, py, FromFixed(z.value));
  if (text != nullptr) text->SetPosition(WrapAdd(px, textDx), WrapAdd(py, textDy), ScriptTextZ);
}

int32_t ScriptObject::LoadSprite(const char* narrowFileName) {
  // The old sprite goes first, so a failed load leaves the object without a picture.
  DeleteOwnSprite(sprite);
  if (layer == nullptr || narrowFileName == nullptr) return 0;
  Sprite* loaded = new Sprite();
  if (!loaded->LoadDefNarrow(narrowFileName, 0, 0)) {
    // Not yet in the layer, so it is deleted directly and not through DeleteOwnSprite.
    delete loaded;
    return 0;
  }
  layer->AddSprite(loaded, 0, 0, 0, 0, 0, 0);
  sprite = loaded;
  return 1;
}

void ScriptObject::ShowText(const char16_t* textValue, int32_t colour, int32_t dx, int32_t dy, Font* textFont) {
  DeleteOwnSprite(text);
  // dx alone decides: when it is ScriptKeepOffset, dy is ignored as well.
  if (dx != ScriptKeepOffset) {
    textDx = dx;
    textDy = dy;
  }
  Font* use = textFont;
  // Sliders and checks use the second font, if there is one, whichever font the caller passed.
  // Otherwise the passed font counts, and a null one falls back to the object's first font.
  if (secondFont != nullptr &&
      (widgetKind == ScriptSlider || widgetKind == ScriptSlider2 || widgetKind == ScriptCheck)) {
    use = secondFont;
  }
  if (use == nullptr) use = font;
  // The previous text is already deleted here, so giving up leaves the object without a text.
  if (use == nullptr || layer == nullptr) return;
  // The renderer takes a writable text; it is handed a copy.
  uint32_t length = WideLength(textValue != nullptr ? textValue : u"");
  char16_t* copy = static_cast<char16_t*>(MemAlloc((length + 1) * sizeof(char16_t)));
  WideCopyBounded(copy, length + 1, textValue != nullptr ? textValue : u"");
  Sprite* rendered = use->RenderText(copy, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
  MemFree(copy);
  if (rendered == nullptr) return;
  uint32_t setFlags = 0;
  if (colour != ScriptTextOpaque && colour != ScriptTextWhite) {
    // A colour makes a text translucent; it does not colour it.
    setFlags = ALPHA_LAYER;
    rendered->SetAlpha(ScriptTextAlpha);
  }
  // The text waits at y -100 until Apply moves it beside the sprite and to its own depth.
  layer->AddSprite(rendered, 0, -100, 0, 0, setFlags, 0);
  text = rendered;
}

// Null for other nouns; the callers pass only the four listed, so they use the result unchecked.
ScriptChannel* ScriptObject::ChannelOf(int32_t noun) {
  switch (noun) {
    case ScriptAlpha: return &alpha;
    case ScriptZoom: return &zoom;
    case ScriptRotate: return &angle;
    case ScriptPhase: return &phase;
    default: return nullptr;
  }
}

void ScriptObject::BlendChannel(ScriptChannel* channel, int32_t noun, int32_t start) {
  int32_t targetTime = 0;
  IniKey* target = FindNextKeyframe(noun, &targetTime);
  // With no later line of this noun the channel keeps its value, and the start value is not set
  // either.
  if (target == nullptr) return;
  int32_t frames = static_cast<int32_t>(static_cast<uint32_t>(targetTime) - static_cast<uint32_t>(time));
  channel->value = ToFixed(start);
  // A blend from 0 at time 10 towards a line of 16 at time 18 has 8 frames and a step of 2 x
  // 65536, so the channel reads 2 after the first step and 16 after the eighth.
  channel->step = BlendStep(start, IntArg(target, 2, 0), frames);
  channel->framesLeft = frames;
}

int32_t ScriptObject::RunObjectLine(const ScriptKeyframe& frame) {
  IniKey* key = frame.key;
  switch (frame.verb) {
    case ScriptSet:
      switch (frame.noun) {
        case ScriptPos:
          SetPosition(IntArg(key, 2, 0), IntArg(key, 3, 0), IntArg(key, 4, 0));
          return 1;
        case ScriptRelPos:
          // Starts from the whole part of the current position, so a fraction left by a blend is
          // dropped.
          SetPosition(WrapAdd(FromFixed(x.value), IntArg(key, 2, 0)), WrapAdd(FromFixed(y.value), IntArg(key, 3, 0)),
                      WrapAdd(FromFixed(z.value), IntArg(key, 4, 0)));
          return 1;
        case ScriptAlpha:
        case ScriptZoom:
        case ScriptRotate:
        case ScriptPhase:
          SetChannel(ChannelOf(frame.noun), IntArg(key, 2, 0));
          return 1;
        case ScriptAutoZ:
          autoZ = IntArg(key, 2, 0);
          return 1;
        case ScriptColor:
        case ScriptMouse:
          return 1;
        default:
          return 0;
      }
    case ScriptBlend:
      switch (frame.noun) {
        case ScriptPos:
        case ScriptRelPos: {
          int32_t targetTime = 0;
          IniKey* target = FindNextKeyframe(frame.noun, &targetTime);
          // Counts as handled although nothing was set: the start position is used only when there
          // is a target.
          if (target == nullptr) return 1;
          int32_t frames = static_cast<int32_t>(static_cast<uint32_t>(targetTime) - static_cast<uint32_t>(time));
          int32_t tx = IntArg(target, 2, 0), ty = IntArg(target, 3, 0), tz = IntArg(target, 4, 0);
          if (frame.noun == ScriptPos) {
            SetPosition(IntArg(key, 2, 0), IntArg(key, 3, 0), IntArg(key, 4, 0));
          } else {
            SetPosition(WrapAdd(FromFixed(x.value), IntArg(key, 2, 0)),
                        WrapAdd(FromFixed(y.value), IntArg(key, 3, 0)),
                        WrapAdd(FromFixed(z.value), IntArg(key, 4, 0)));
            // The target is relative to the new start. At x 100, a line with 10 and a later one
            // with 30 blend from 110 to 140.
            tx = WrapAdd(tx, FromFixed(x.value));
            ty = WrapAdd(ty, FromFixed(y.value));
            tz = WrapAdd(tz, FromFixed(z.value));
          }
          BlendPosition(tx, ty, tz, frames);
          return 1;
        }
        case ScriptAlpha:
        case ScriptZoom:
        case ScriptRotate:
        case ScriptPhase:
          BlendChannel(ChannelOf(frame.noun), frame.noun, IntArg(key, 2, 0));
          return 1;
        default:
          // A blend of another noun is reported as done, so the screen is not asked about it.
          return 1;
      }
    case ScriptStart:
      switch (frame.noun) {
        case ScriptAnim: {
          const char* animation = StringArg(key, 2);
          if (sprite != nullptr && animation != nullptr) sprite->PlayAnimation(animation);
          return 1;
        }
        case ScriptText:
        case ScriptText2: {
          IniValue* value = key->FindValue(2);
          const char16_t* wide = IniValue::AsWideString(value, u"");
          // Omitted columns mean an opaque text and unchanged offsets.
          ShowText(wide, IntArg(key, 3, ScriptTextOpaque), IntArg(key, 4, ScriptKeepOffset),
                   IntArg(key, 5, ScriptKeepOffset), frame.noun == ScriptText2 ? secondFont : font);
          return 1;
        }
        default:
          return 0;
      }
    case ScriptEnd:
      switch (frame.noun) {
        case ScriptAnim:
          if (sprite != nullptr) sprite->StopAnimation();
          return 1;
        case ScriptText:
          // TEXT and TEXT2 share this one sprite, so whichever was shown last is removed.
          DeleteOwnSprite(text);
          return 1;
        default:
          return 0;
      }
    case ScriptGoto:
      Seek(key);
      return 1;
    default:
      return 0;
  }
}
