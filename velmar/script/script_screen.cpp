/*
 * Plays a script: it loads the document, starts the object MAIN, and in each Update runs the lines
 * that are due before it steps and applies the channels. Lines an object does not handle itself
 * reach RunLine, which starts and ends objects, loads pictures and further scripts, plays sound
 * and queues events. Sliders, checks and buttons answer to the pointer and the keys, with one
 * focus frame shown at the widget that has the focus. Objects are addressed by their place in the
 * list, so each removal must keep the focus index and the running pass in line.
 */
#include "velmar/script/script_screen.h"

#include <cstring>

#include "velmar/core/strings.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/script/script_keywords.h"
#include "velmar/script/script_object.h"
#include "velmar/sound/sound_manager.h"
#include "velmar/system/quit_request.h"

namespace {

// Objects alive at once, and objects started within one update. Every object started during an update
// runs its time-0 lines in the same pass, so a script whose objects start (and end) objects at time 0
// would otherwise never finish that pass.
constexpr int32_t ScriptMaxObjects = 256;
constexpr int32_t ScriptMaxStartsPerUpdate = 256;

const char* StringArg(IniKey* key, int32_t index) {
  return key != nullptr ? IniValue::AsString(key->FindValue(index), nullptr) : nullptr;
}

int32_t IntArg(IniKey* key, int32_t index, int32_t def) {
  return key != nullptr ? IniValue::AsInt(key->FindValue(index), def) : def;
}

// Copies at most size - 1 characters and terminates.
void CopyNarrowBounded(char* dst, uint32_t size, const char* src) {
  uint32_t n = 0;
  if (src != nullptr) {
    // Leaves room for the closing zero; a null source gives an empty string.
    for (; src[n] != 0 && n + 1 < size; ++n) dst[n] = src[n];
  }
  dst[n] = 0;
}

// Appends src to the zero-terminated dst of `size` characters, cutting what does not fit.
void AppendWide(char16_t* dst, uint32_t size, const char16_t* src) {
  uint32_t n = WideLength(dst);
  for (; src != nullptr && *src != 0 && n + 1 < size; ++src) dst[n++] = *src;
  dst[n] = 0;
}

// The order ties each kind to its picture: focusFrames[i] belongs to the kind at place i here, so
// whoever fills that array must follow it.
const int32_t FocusKinds[ScriptFocusFrameCount] = {ScriptButton, ScriptButton2, ScriptCheck, ScriptSlider,
                                                   ScriptSlider2};

int32_t FocusFrameOfKind(int32_t kind) {
  for (int32_t i = 0; i < ScriptFocusFrameCount; ++i) {
    if (FocusKinds[i] == kind) return i;
  }
  // FocusWidget uses the result as an index without a test, which holds because IsScriptWidgetKind
  // accepts exactly the five kinds of the table.
  return -1;
}

bool IsButton(const ScriptObject* object) {
  return object->widgetKind == ScriptButton || object->widgetKind == ScriptButton2;
}

bool IsSlider(const ScriptObject* object) {
  return object->widgetKind == ScriptSlider || object->widgetKind == ScriptSlider2;
}

int32_t SliderFrames(const Sprite* sprite) {
  int32_t frames = sprite->FrameCount();
  // At least one frame is reported, so the right key's limit of frames - 1 does not fall below 0.
  return frames > 0 ? frames : 1;
}

// Flips a button between frame 0 and 1; the widget value follows. A button whose picture is missing has
// nothing to flip.
void ToggleButton(ScriptObject* object) {
  if (object->sprite == nullptr) return;
  // Any frame other than 0 flips back to 0.
  int32_t next = object->sprite->frame == 0 ? 1 : 0;
  object->sprite->SetFrame(next);
  object->widgetValue = next;
}

}  // namespace

// The layer, the fonts and the sound manager start out null. Lines that need a missing layer or
// sound manager have no visible or audible effect, but the time lines still run.
ScriptScreen::ScriptScreen(DisplaySurface* display, const char* screenName)
    : Screen(display, screenName),
      scriptLayer(nullptr),
      soundManager(nullptr),
      font(nullptr),
      secondFont(nullptr),
      focusFrame(nullptr),
      focusIndex(-1),
      running(0),
      buttonHeld(0) {
  scriptName[0] = 0;
  for (Sprite*& frame : focusFrames) frame = nullptr;
  // The code LoadScript puts into the file name until another one is set.
  languageCode[0] = u'e';
  languageCode[1] = u'n';
  languageCode[2] = 0;
}

ScriptScreen::~ScriptScreen() {
  // An object deletes its sprites through the layer, so the layer must still exist here.
  objects.Clear();
  events.Clear();
  DeleteFocusFrames();
}

void ScriptScreen::Leave() {
  // The running flag is left alone; with an empty list an Update has nothing to visit.
  objects.Clear();
  events.Clear();
  // The frame shown leaves the layer, which its owner may delete now; the frames stay the owner's.
  if (focusFrame != nullptr && focusFrame->layer != nullptr) focusFrame->layer->RemoveSprite(focusFrame);
  focusFrame = nullptr;
  focusIndex = -1;
}

void ScriptScreen::OnScriptLayerCleared() {}

void ScriptScreen::DeleteFocusFrames() {
  for (Sprite*& frame : focusFrames) {
    if (frame == nullptr) continue;
    // Taken out first, or the layer would keep a pointer to a deleted sprite.
    if (frame->layer != nullptr) frame->layer->RemoveSprite(frame);
    delete frame;
    frame = nullptr;
  }
  // This pointed at one of the frames just deleted. The focus index is left to the caller, and
  // FocusWidget refuses every widget until all frames are set again.
  focusFrame = nullptr;
}

int32_t ScriptScreen::LoadScript(const char16_t* fileName) {
  running = 0;
  // Done while the frames' layer is still filled, ahead of the Clear below.
  DeleteFocusFrames();
  focusIndex = -1;
  running = 1;
  buttonHeld = 0;

  // The name is copied first: it may point into the document that is cleared below.
  char16_t requested[ScriptFileNameSize];
  WideCopyBounded(requested, ScriptFileNameSize, fileName != nullptr ? fileName : u"test.cut");
  char16_t base[ScriptFileNameSize];
  char16_t extension[ScriptExtensionSize];
  // The split is at the first dot. For "intro.cut" dot is 5, the base is "intro", the extension
  // ".cut", and with the default language the file tried first is "intro_en.cut". A name without a
  // dot gets an empty extension.
  uint32_t dot = 0;
  while (requested[dot] != 0 && requested[dot] != u'.') ++dot;
  WideCopyBounded(base, dot + 1 < ScriptFileNameSize ? dot + 1 : ScriptFileNameSize, requested);
  WideCopyBounded(extension, ScriptExtensionSize, requested + dot);
  char16_t localised[ScriptFileNameSize];
  localised[0] = 0;
  AppendWide(localised, ScriptFileNameSize, base);
  AppendWide(localised, ScriptFileNameSize, u"_");
  AppendWide(localised, ScriptFileNameSize, languageCode);
  AppendWide(localised, ScriptFileNameSize, extension);

  // Objects go before the layer and the document, because their destructors use the one and their
  // keyframes point into the other.
  objects.Clear();
  if (scriptLayer != nullptr) {
    scriptLayer->Clear();
    OnScriptLayerCleared();
  }
  scriptDocument.Clear();
  scriptDocument.SetKeywordTable(gScriptKeywords);
  // The name as requested is the fallback for a missing translation. When both fail, the old
  // objects are already gone and the screen stays empty.
  if (!scriptDocument.Load(localised) && !scriptDocument.Load(requested)) return 0;

  // Keeps the requested name, not the localised one.
  WideToNarrowBounded(requested, scriptName, ScriptNameSize);
  // Events left by the previous script must not be taken for events of this one.
  events.Clear();
  // A script can load another in the middle of an Update; without the reset MAIN might be refused
  // because the old script had used up its starts.
  passStarts = 0;
  StartObject("MAIN");
  PreloadSprites();
  return 1;
}

int32_t ScriptScreen::TakeEvent(const char* eventName) {
  if (eventName == nullptr) return 0;
  for (int32_t i = 0; i < events.count; ++i) {
    if (std::strcmp(events.data[i], eventName) == 0) {
      // One entry is taken per call, so an event raised twice can be taken twice. Case matters
      // here, unlike in object names.
      events.RemoveAt(i);
      return 1;
    }
  }
  return 0;
}

ScriptObject* ScriptScreen::StartObject(const char* objectName) {
  // Names are not checked for duplicates, so several objects may run the same section.
  if (objectName == nullptr || objects.count >= ScriptMaxObjects || passStarts >= ScriptMaxStartsPerUpdate) {
    return nullptr;
  }
  // Counts starts, not living objects: one that ends at once still uses up its share until the
  // next Update or LoadScript.
  ++passStarts;
  ScriptObject* object = new ScriptObject(objectName, scriptLayer, font, &scriptDocument, secondFont);
  // Added at the end, where a pass in progress still reaches it.
  objects.Add(object);
  return object;
}

int32_t ScriptScreen::EndObject(const char* objectName) {
  if (objectName == nullptr) return 0;
  for (int32_t i = 0; i < objects.count; ++i) {
    // With several objects of one name, the first in the list ends.
    if (NarrowCompareNoCase(objects.data[i]->name, objectName) == 0) {
      RemoveObjectAt(i);
      return 1;
    }
  }
  return 0;
}

void ScriptScreen::RemoveObjectAt(int32_t index) {
  if (index == focusIndex) {
    HideFocusFrame();
  } else if (focusIndex > index) {
    // Keeps the focus on the same object: with the focus at 5, removing object 2 moves it to 4.
    --focusIndex;
  }
  objects.RemoveAt(index);
}

int32_t ScriptScreen::IndexOfObject(const ScriptObject* object) const {
  for (int32_t i = 0; i < objects.count; ++i) {
    if (objects.data[i] == object) return i;
  }
  return -1;
}

ScriptObject* ScriptScreen::FindObjectById(const char* id) const {
  if (id == nullptr) return nullptr;
  for (ScriptObject* object : objects) {
    // The first match wins, so an id shared by several objects reaches only the earliest.
    if (std::strcmp(object->widgetId, id) == 0) return object;
  }
  return nullptr;
}

void ScriptScreen::PreloadSprites() {
  if (scriptLayer == nullptr) return;
  // Goes through every section, including those whose objects may not start until later or at all.
  // Only SET SPRITE lines count; widget pictures are loaded when their line runs.
  for (IniSection* section : scriptDocument.sections) {
    for (IniRow* row : section->rows) {
      for (IniKey* key : row->keys) {
        if (IntArg(key, 0, 0) != ScriptSet || IntArg(key, 1, 0) != ScriptSprite) continue;
        const char* file = StringArg(key, 2);
        if (file == nullptr) continue;
        char16_t wide[ScriptFileNameSize];
        NarrowToWideBounded(wide, ScriptFileNameSize, file);
        scriptLayer->PreloadSprite(wide);
      }
    }
  }
}

void ScriptScreen::LoadObjectSprite(ScriptObject* object, const char* fileName, int32_t kind, const char* id,
                                    int32_t searchFolder) {
  if (!object->LoadSprite(fileName) && searchFolder && fileName != nullptr &&
      scriptDocument.fileName != nullptr) {
    // A bare name in a script loaded from a folder: try once more in that folder.
    const char16_t* path = scriptDocument.fileName;
    int32_t folderEnd = -1;
    for (int32_t i = 0; path[i] != 0; ++i) {
      if (path[i] == u'\\' || path[i] == u'/') folderEnd = i;
    }
    // Still -1 when the script's own name has no folder, and then there is no second place to
    // look.
    if (folderEnd >= 0) {
      char16_t wide[ScriptFileNameSize];
      // The size covers the separator and the closing zero: for "data/a.cut" folderEnd is 4 and a
      // size of 6 copies "data/".
      WideCopyBounded(wide, static_cast<uint32_t>(folderEnd) + 2 < ScriptFileNameSize ? folderEnd + 2
                                                                                       : ScriptFileNameSize,
                      path);
      char16_t name[ScriptFileNameSize];
      NarrowToWideBounded(name, ScriptFileNameSize, fileName);
      AppendWide(wide, ScriptFileNameSize, name);
      char narrow[ScriptFileNameSize];
      WideToNarrowBounded(wide, narrow, ScriptFileNameSize);
      object->LoadSprite(narrow);
    }
  }
  // Id and kind are set even when no picture could be loaded, so code that handles widgets has to
  // test the sprite for null.
  object->SetWidgetId(id);
  object->widgetKind = kind;
}

// The result tells Update what the line did to the object list, so that the pass can correct its
// index or stop.
ScriptScreen::LineResult ScriptScreen::RunLine(int32_t objectIndex, const ScriptKeyframe& frame) {
  ScriptObject* object = objects.data[objectIndex];
  if (object->RunObjectLine(frame)) return LineNext;
  IniKey* key = frame.key;
  switch (frame.verb) {
    case ScriptSet:
      switch (frame.noun) {
        case ScriptSprite:
          LoadObjectSprite(object, StringArg(key, 2), ScriptSprite, StringArg(key, 3), 1);
          return LineNext;
        case ScriptSlider:
        case ScriptSlider2:
        case ScriptCheck:
        case ScriptButton:
        case ScriptButton2:
          // Unlike a plain sprite, a widget picture is not looked for in the script's folder.
          LoadObjectSprite(object, StringArg(key, 2), frame.noun, StringArg(key, 3), 0);
          return LineNext;
        case ScriptEvent: {
          char* copy = static_cast<char*>(MemAlloc(ScriptEventNameSize));
          // A missing name queues an empty one.
          CopyNarrowBounded(copy, ScriptEventNameSize, StringArg(key, 2));
          events.Add(copy);
          return LineNext;
        }
        default:
          return LineNext;
      }
    case ScriptStart:
      switch (frame.noun) {
        case ScriptScript:
          StartObject(StringArg(key, 2));
          return LineNext;
        case ScriptFile: {
          char16_t file[ScriptFileNameSize];
          NarrowToWideBounded(file, ScriptFileNameSize, StringArg(key, 2) != nullptr ? StringArg(key, 2) : "");
          HideFocusFrame();
          LoadScript(file);
          // LoadScript has cleared the objects and the document, so neither this object nor its
          // line may be touched again, even when the new script failed to load.
          return LineStopPass;
        }
        case ScriptSound:
        case ScriptMusic: {
          const char* file = StringArg(key, 2);
          if (soundManager == nullptr || file == nullptr) return LineNext;
          char16_t wide[ScriptFileNameSize];
          NarrowToWideBounded(wide, ScriptFileNameSize, file);
          if (frame.noun == ScriptSound) {
            soundManager->PlayOneShot(wide, IntArg(key, 3, 255));
          } else {
            soundManager->PlayMusic(wide, IntArg(key, 3, 255));
          }
          return LineNext;
        }
        default:
          return LineNext;
      }
    case ScriptEnd:
      switch (frame.noun) {
        case ScriptScript: {
          const char* target = StringArg(key, 2);
          if (target == nullptr) return LineNext;
          for (int32_t i = 0; i < objects.count; ++i) {
            if (NarrowCompareNoCase(objects.data[i]->name, target) != 0) continue;
            RemoveObjectAt(i);
            // If object 3 ends object 1, it moves to place 2 itself and Update must step back by
            // one. The end of a later object moves nothing the pass has already reached.
            return i == objectIndex ? LineObjectEnded : (i < objectIndex ? LineEarlierEnded : LineNext);
          }
          return LineNext;
        }
        case ScriptFile:
          // The program is asked once to close; nothing of the script runs after that.
          ++object->nextKeyframe;
          // Update returns at its first test until LoadScript sets this again. The index was moved
          // on by hand just above, because LineStopPass leaves Update before its own increment.
          running = 0;
          RequestQuit();
          return LineStopPass;
        case ScriptMusic:
          if (soundManager != nullptr) soundManager->StopMusic();
          return LineNext;
        default:
          return LineNext;
      }
    case ScriptFinish:
      RemoveObjectAt(objectIndex);
      return LineObjectEnded;
    case ScriptKillFocus:
      // With the frames gone no widget can gain the focus.
      DeleteFocusFrames();
      return LineNext;
    default:
      return LineNext;
  }
}

void ScriptScreen::Update() {
  if (!running) return;
  passStarts = 0;
  // Objects started during the pass are visited in it, so a new object runs its time-0 lines at once.
  for (int32_t i = 0; i < objects.count;) {
    ScriptObject* object = objects.data[i];
    bool ended = false;
    // Runs all lines due at the object's present time; the first line of another time ends the
    // loop.
    for (const ScriptKeyframe* next = object->NextKeyframe(); next != nullptr && next->time == object->time;
         next = object->NextKeyframe()) {
      // A copy, because the line may end the object and its keyframe list with it.
      ScriptKeyframe frame = *next;
      LineResult result = RunLine(i, frame);
      // Leaves without stepping or applying: the list may now belong to a new script that has not
      // run a line yet.
      if (result == LineStopPass) return;
      if (result == LineObjectEnded) {
        ended = true;
        break;
      }
      if (result == LineEarlierEnded) --i;  // the list moved up under the pass
      ++object->nextKeyframe;
    }
    if (ended) continue;  // the object that followed now stands at i
    // Time moves by one per Update, so script times count updates and not milliseconds.
    object->time = static_cast<int32_t>(static_cast<uint32_t>(object->time) + 1u);
    ++i;
  }
  // Steps follow the lines, so a blend started in this Update shows its first step at once.
  for (ScriptObject* object : objects) object->StepChannels();
  for (ScriptObject* object : objects) object->Apply();
}

int32_t ScriptScreen::HitObject(const char* id, int32_t px, int32_t py) {
  ScriptObject* object = FindObjectById(id);
  if (object == nullptr || object->sprite == nullptr) return 0;
  int64_t left = object->x.value / 65536;
  int64_t top = object->y.value / 65536;
  int64_t w = object->sprite->w;
  int64_t h = object->sprite->h;
  // Either flag centres the box in both directions: a sprite 20 wide at x 100 is hit from 90 to
  // 110, both ends included.
  if (object->sprite->flags & (GRAB_HCENTER | GRAB_VCENTER)) {
    left -= w / 2;
    top -= h / 2;
  }
  return (left <= px && px <= left + w && top <= py && py <= top + h) ? 1 : 0;
}

int32_t ScriptScreen::ToggleCheck(const char* id, int32_t px, int32_t py) {
  // -1 stands for a miss, since 0 and 1 are valid results. A hit also means that the object and
  // its sprite exist, so neither is tested below.
  if (!HitObject(id, px, py)) return -1;
  ScriptObject* object = FindObjectById(id);
  int32_t next = object->sprite->frame == 0 ? 1 : 0;
  object->sprite->SetFrame(next);
  object->widgetValue = next;
  return next;
}

int32_t ScriptScreen::SetSliderFromPoint(const char* id, int32_t px, int32_t py) {
  if (!HitObject(id, px, py)) return -1;
  ScriptObject* object = FindObjectById(id);
  Sprite* sprite = object->sprite;
  // The distance from the left edge picks the frame: with 5 frames, a width of 100 and the left
  // edge at 20, a touch at x 70 gives 50 * 5 / 100 = 2.
  int32_t frames = SliderFrames(sprite);
  int64_t left = object->x.value / 65536;
  if (sprite->flags & (GRAB_HCENTER | GRAB_VCENTER)) left -= sprite->w / 2;
  // A sprite without width has no positions to choose from: it stays at the first.
  int64_t value = sprite->w > 0 ? ((px - left) * frames) / sprite->w : 0;
  if (value < 0) value = 0;
  if (value > frames) value = frames;
  sprite->SetFrame(static_cast<int32_t>(value));
  object->widgetValue = static_cast<int32_t>(value);
  return object->widgetValue;
}

int32_t ScriptScreen::FocusWidget(int32_t index) {
  // The focus works only with a complete set of frames; if one is missing, the focus is given up.
  for (Sprite* frame : focusFrames) {
    if (frame == nullptr) {
      focusIndex = -1;
      focusFrame = nullptr;
      return 0;
    }
  }
  if (index >= 0 && index < objects.count && IsScriptWidgetKind(objects.data[index]->widgetKind)) {
    ScriptObject* object = objects.data[index];
    // The old frame leaves the layer before the next is added. Both may be the same sprite, as
    // when two buttons follow each other.
    if (focusFrame != nullptr && focusFrame->layer != nullptr) focusFrame->layer->RemoveSprite(focusFrame);
    focusIndex = index;
    focusFrame = focusFrames[FocusFrameOfKind(object->widgetKind)];
    if (scriptLayer != nullptr) {
      // The place is read once; Update does not move the frame along with its widget.
      int32_t fx = object->sprite != nullptr ? object->sprite->x : object->x.value / 65536;
      int32_t fy = object->sprite != nullptr ? object->sprite->y : object->y.value / 65536;
      scriptLayer->AddSprite(focusFrame, fx, fy, ScriptFocusZ, 0, 0, 0);
    }
    return 1;
  }
  // A refused index also takes away the focus held so far, which the searches below have to allow
  // for.
  HideFocusFrame();
  return 0;
}

void ScriptScreen::HideFocusFrame() {
  if (focusIndex == -1) return;
  // The index alone says whether a widget has the focus; focusFrame may go on pointing at the
  // frame last used.
  focusIndex = -1;
  if (focusFrame != nullptr && focusFrame->layer != nullptr) focusFrame->layer->RemoveSprite(focusFrame);
}

void ScriptScreen::FocusNextWidget() {
  int32_t last = objects.count - 1;
  if (focusIndex == -1 || focusIndex == 0) {
    // With no focus, or with the first object focused, the search begins at 1 and place 0 is not
    // tried.
    for (int32_t i = 1; i <= last; ++i) {
      if (FocusWidget(i)) return;
    }
    return;
  }
  // Kept aside, because each failed FocusWidget sets focusIndex to -1.
  int32_t start = focusIndex;
  for (int32_t i = start + 1; i <= last; ++i) {
    if (FocusWidget(i)) return;
  }
  // Wraps round and ends at the starting widget, so a lone widget gets its focus back. With four
  // objects and the focus at 2 the order is 3, 0, 1, 2.
  for (int32_t i = 0; i <= start; ++i) {
    if (FocusWidget(i)) return;
  }
}

void ScriptScreen::FocusPreviousWidget() {
  int32_t last = objects.count - 1;
  if (focusIndex == -1) {
    for (int32_t i = last; i >= 0; --i) {
      if (FocusWidget(i)) return;
    }
    return;
  }
  int32_t start = focusIndex;
  for (int32_t i = start - 1; i >= 0; --i) {
    if (FocusWidget(i)) return;
  }
  // The mirror of the forward search: from 2 of four objects the order is 1, 0, 3, 2.
  for (int32_t i = last; i >= start; --i) {
    if (FocusWidget(i)) return;
  }
}

int32_t ScriptScreen::OnPointer(int32_t event, int32_t px, int32_t py) {
  if (event == InputPenMove && buttonHeld) {
    ScriptObject* held = nullptr;
    for (ScriptObject* object : objects) {
      // Only a ScriptButton is released by sliding off it; a ScriptButton2 keeps its frame.
      if (object->widgetKind == ScriptButton && object->sprite != nullptr && object->sprite->frame == 1) {
        held = object;
        break;
      }
    }
    if (held == nullptr) {
      // No such button is down, so later moves can skip the search.
      buttonHeld = 0;
    } else if (!HitObject(held->widgetId, px, py)) {
      held->sprite->SetFrame(0);
      held->widgetValue = 0;
      buttonHeld = 0;
    }
  } else if (event == InputPenDown) {
    ScriptObject* hit = nullptr;
    for (ScriptObject* object : objects) {
      if (!HitObject(object->widgetId, px, py)) continue;
      // Ids name the widget to test; the object found by id is the one hit.
      hit = FindObjectById(object->widgetId);
      // A button ends the search; without one, the last object hit in list order is used.
      if (IsButton(hit)) break;
    }
    if (hit == nullptr) return 1;
    int32_t hitIndex = IndexOfObject(hit);
    if (IsButton(hit)) {
      ToggleButton(hit);
      FocusWidget(hitIndex);
      // Lets the following moves watch for the pen leaving the button.
      buttonHeld = 1;
    } else if (hit->widgetKind == ScriptCheck) {
      ToggleCheck(hit->widgetId, px, py);
      FocusWidget(hitIndex);
    } else if (IsSlider(hit)) {
      SetSliderFromPoint(hit->widgetId, px, py);
      FocusWidget(hitIndex);
    }
  } else if (event == InputPenUp) {
    // Pen down flipped the button from 0 to 1; lifting the pen over it flips it back.
    for (ScriptObject* object : objects) {
      if (IsButton(object) && HitObject(object->widgetId, px, py)) ToggleButton(object);
    }
    buttonHeld = 0;
  }
  // Pointer events count as handled even when they hit nothing.
  return 1;
}

int32_t ScriptScreen::OnKey(int32_t event, int32_t gameKey, int32_t) {
  if (event != InputKeyDown) return 1;
  if (gameKey == GameKeyDown) {
    FocusNextWidget();
    return 1;
  }
  if (gameKey == GameKeyUp) {
    FocusPreviousWidget();
    return 1;
  }
  // The arrow keys above work without a focus; the keys below need a focused widget.
  if (focusIndex < 0 || focusIndex >= objects.count) return 1;
  ScriptObject* object = objects.data[focusIndex];
  if (object->sprite == nullptr) return 1;
  if (gameKey == GameKeyReturn && object->widgetKind == ScriptCheck && object->widgetValue >= 0) {
    // Swaps 0 and 1, the two values a check takes.
    object->widgetValue = 1 - object->widgetValue;
    object->sprite->SetFrame(object->widgetValue);
  } else if (gameKey == GameKeyLeft && IsSlider(object) && object->widgetValue > 0) {
    object->sprite->SetFrame(object->widgetValue - 1);
    // Reads back the frame the sprite really has, so value and picture agree whatever SetFrame
    // made of the request.
    object->widgetValue = object->sprite->frame;
  } else if (gameKey == GameKeyRight && IsSlider(object) &&
             object->widgetValue < SliderFrames(object->sprite) - 1) {
    object->sprite->SetFrame(object->widgetValue + 1);
    object->widgetValue = object->sprite->frame;
  }
  return 1;
}
