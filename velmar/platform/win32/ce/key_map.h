// The key-map file "VLkeymap.txt": per device family (a section named by an upper-case part of the OEM
// name), up to 64 rows that translate raw key codes, optionally only right after a given key (chords).
// When a section applies it replaces the built-in key tables.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"

// One "key" line: previousKind, previousKey, virtualKey, result, spare.
struct KeyMapEntry {
  int32_t previousKind;  // 0 any; 1 the previous key message was a key down, 2 a key up (within 10 ms)
  int32_t previousKey;   // 0 any; else the raw code of the previous translated key
  int32_t virtualKey;    // the raw code this row translates
  int32_t result;        // the code it becomes; 0 drops the key
  int32_t spare;         // read, not used
};

// The most rows one section may give.
constexpr int32_t KeyMapMaxRows = 64;
// A row with a previous kind matches only this many milliseconds after that message.
constexpr uint32_t KeyChordWindow = 10;

extern GrowArray<KeyMapEntry> gKeyMap;

// Empties gKeyMap and fills it from the first section of "VLkeymap.txt" whose name occurs in the upper-cased
// OEM name (IdentifyDevice must have run). A missing file or section leaves the map empty.
void LoadKeyMap();

// The key-map part of TranslateKey: the first matching row's result, or the code itself.
int32_t KeyMapTranslate(uint32_t message, int32_t virtualKey);

int32_t KeyMapRowCount();

// Forgets the remembered previous key, its kind and time (the state is otherwise kept for the process).
void ResetKeyMapState();
