// The keywords of .cut script files. Every line of a script is "time = verb, noun, arguments..."; the
// verbs and nouns are named constants registered on the script document before it is parsed, so a
// keyword is accepted in any value position and an unknown identifier reads as 0.
#pragma once

#include <cstdint>

#include "velmar/ini/ini_document.h"

enum ScriptKeyword : int32_t {
  ScriptSet = 1,        // verb
  ScriptStart = 2,      // verb
  ScriptEnd = 3,        // verb
  ScriptFinish = 4,     // verb
  ScriptSprite = 5,     // noun; also the widget kind of a plain sprite
  ScriptColor = 6,      // noun, no effect
  ScriptPos = 7,
  ScriptAnim = 8,
  ScriptText = 9,
  ScriptText2 = 10,
  ScriptAlpha = 11,
  ScriptScript = 12,    // noun; also the widget kind "no widget"
  ScriptZoom = 13,
  ScriptRotate = 14,
  ScriptPhase = 15,     // set, blended and stepped but never shown
  ScriptBlend = 16,     // verb
  ScriptSparks = 17,    // no effect
  ScriptBg = 18,        // no effect
  ScriptBgColor = 19,   // no effect
  ScriptRelPos = 21,
  ScriptFile = 22,
  ScriptSound = 23,
  ScriptMusic = 24,
  ScriptAutoZ = 25,
  ScriptMouse = 26,     // no effect
  ScriptEvent = 27,
  ScriptGoto = 28,      // verb
  ScriptSlider = 29,    // widget kinds 29..33
  ScriptSlider2 = 30,
  ScriptCheck = 31,
  ScriptButton = 32,
  ScriptButton2 = 33,
  ScriptKillFocus = 34, // verb
  ScriptInputOn = 35,   // verb, no effect
  ScriptInputOff = 36,  // verb, no effect
};

// Number of keywords in the table (without its closing entry).
constexpr int32_t ScriptKeywordCount = 35;

// The keyword table, ending with a null name; hashes are filled in on first registration.
extern IniConstant gScriptKeywords[ScriptKeywordCount + 1];

// True for the five widget kinds a stylus or key can act on.
inline bool IsScriptWidgetKind(int32_t kind) { return kind >= ScriptSlider && kind <= ScriptButton2; }
