// ScriptScreen: a screen that plays .cut scripts. It loads a script file, starts its object "MAIN",
// steps every running object once per update, lets scripts start and end further objects, play sounds
// and music, chain to another script, quit the program and raise named events for the owner, and offers
// simple widgets (buttons, check boxes, sliders) to the stylus. It draws nothing itself: the owner gives
// it the sprite layer its objects live in, and optionally a sound manager and two fonts.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/ini/ini_document.h"
#include "velmar/screen/screen.h"

class Font;
class ScriptObject;
class SoundManager;
class Sprite;
class SpriteLayer;
struct ScriptKeyframe;

// Script and event names kept by the screen hold up to 63 characters.
constexpr int32_t ScriptNameSize = 64;
constexpr int32_t ScriptEventNameSize = 64;
// File names built by LoadScript are limited to 255 characters; extensions to 7.
constexpr int32_t ScriptFileNameSize = 256;
constexpr int32_t ScriptExtensionSize = 8;
// Focus frames, one per widget kind, in this order.
enum ScriptFocusFrame : int32_t {
  ScriptFocusButton = 0,
  ScriptFocusButton2 = 1,
  ScriptFocusCheck = 2,
  ScriptFocusSlider = 3,
  ScriptFocusSlider2 = 4,
  ScriptFocusFrameCount = 5,
};
// Depth of the focus frame in the script layer.
constexpr int32_t ScriptFocusZ = 1000;

class ScriptScreen : public Screen {
 public:
  ScriptScreen(DisplaySurface* display, const char* screenName);
  ~ScriptScreen() override;

  // Deletes every object and event; the document and the running flag stay.
  void Leave() override;
  // One step of every object.
  void Update() override;
  // Widgets by stylus and keys; always 1.
  int32_t OnPointer(int32_t event, int32_t px, int32_t py) override;
  int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) override;

  // Loads "<base>_<language><ext>" or else the name itself (null: "test.cut") and starts "MAIN".
  // 1 loaded, 0 not found (nothing runs then).
  int32_t LoadScript(const char16_t* fileName);
  // 1 when an event of exactly that name was raised (the first such is then taken), else 0.
  int32_t TakeEvent(const char* eventName);
  // A new object from the section of that name, appended to the list.
  ScriptObject* StartObject(const char* objectName);
  // Removes and deletes the first object of that name (without regard to case); 1 found, 0 not.
  int32_t EndObject(const char* objectName);
  ScriptObject* FindObjectById(const char* id) const;
  // Passes every SET, SPRITE file once through the caches.
  void PreloadSprites();

  // 1 when the point is on the sprite of the widget with that id (edges included).
  int32_t HitObject(const char* id, int32_t px, int32_t py);
  // New check value, or -1 when the point misses.
  int32_t ToggleCheck(const char* id, int32_t px, int32_t py);
  // New slider value, or -1 when the point misses.
  int32_t SetSliderFromPoint(const char* id, int32_t px, int32_t py);
  int32_t FocusWidget(int32_t index);
  void FocusNextWidget();
  void FocusPreviousWidget();
  void HideFocusFrame();

  IniDocument scriptDocument;
  SpriteLayer* scriptLayer;                       // not owned
  GrowArray<ScriptObject*, OwnsObjects> objects;  // in start order
  SoundManager* soundManager;                     // not owned; null: no sound
  Font* font;                                     // not owned
  Font* secondFont;                               // not owned
  char scriptName[ScriptNameSize];
  GrowArray<char*, OwnsBlocks> events;            // in the order raised
  Sprite* focusFrame;
  Sprite* focusFrames[ScriptFocusFrameCount];     // supplied by an owner that wants key focus
  int32_t focusIndex;
  int32_t running;
  char16_t languageCode[3];
  int32_t buttonHeld;

 protected:
  // Called by LoadScript right after it cleared the script layer: every sprite in it is gone, also
  // those the owner put there, so an owner that keeps pointers to its own sprites forgets them here.
  virtual void OnScriptLayerCleared();

 private:
  // What a line asks of the pass over the objects.
  enum LineResult {
    LineNext,          // go on with the object's next line
    LineObjectEnded,   // the running object was removed: the pass goes on with the one that followed
    LineEarlierEnded,  // an object before the running one was removed: the list moved up by one
    LineStopPass,      // the rest of this update is skipped
  };
  LineResult RunLine(int32_t objectIndex, const ScriptKeyframe& frame);
  void LoadObjectSprite(ScriptObject* object, const char* fileName, int32_t kind, const char* id,
                        int32_t searchFolder);
  void DeleteFocusFrames();
  // Objects started during the running update; bounded, as every one started joins the same pass.
  int32_t passStarts = 0;
  void RemoveObjectAt(int32_t index);
  int32_t IndexOfObject(const ScriptObject* object) const;
};
