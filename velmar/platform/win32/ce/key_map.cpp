// Loading and applying the key-map file.
#include "velmar/platform/win32/ce/key_map.h"

#include <cstring>

#include "device/time_services.h"
#include "device/window_messages.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/platform/win32/ce/input_translation.h"

GrowArray<KeyMapEntry> gKeyMap;

namespace {

bool gStarted = false;          // the first translation sets the time of the "previous" message
int32_t gLastTranslated = 0;    // raw code of the last key translated to a non-zero code
int32_t gLastKind = 0;          // 1 key down, 2 key up
uint32_t gLastTime = 0;         // tick count of the last key message

}  // namespace

void LoadKeyMap() {
  gKeyMap.Clear();
  IniReader reader;
  if (!reader.Load("VLkeymap.txt")) return;
  IniSection* section = nullptr;
  for (IniSection* candidate : reader.sections) {
    // Section names are matched as written: the OEM name they are searched in is upper case.
    if (candidate->name != nullptr && std::strstr(gUpperOemName, candidate->name) != nullptr) {
      section = candidate;
      break;
    }
  }
  if (section == nullptr) return;
  for (int32_t row = 0; row < KeyMapMaxRows && section->FindValue(row, "key", 0) != nullptr; ++row) {
    int32_t v[5];
    for (int32_t i = 0; i < 5; ++i) v[i] = IniValue::AsInt(section->FindValue(row, "key", i), 0);
    gKeyMap.Add(KeyMapEntry{v[0], v[1], v[2], v[3], v[4]});
  }
}

int32_t KeyMapTranslate(uint32_t message, int32_t vk) {
  const uint32_t now = GetTickCount();
  if (!gStarted) {
    gStarted = true;
    gLastTime = now;
  }
  int32_t result = vk;
  for (const KeyMapEntry& e : gKeyMap) {
    if (e.virtualKey != vk) continue;
    if (e.previousKey != 0 && e.previousKey != gLastTranslated) continue;
    if (e.previousKind != 0 && (e.previousKind != gLastKind || now - gLastTime >= KeyChordWindow)) continue;
    result = e.result;
    break;
  }
  if (result != 0) gLastTranslated = vk;
  if (message == WM_KEYDOWN) gLastKind = 1;
  if (message == WM_KEYUP) gLastKind = 2;
  gLastTime = now;
  return result;
}

int32_t KeyMapRowCount() { return gKeyMap.count; }

void ResetKeyMapState() {
  gStarted = false;
  gLastTranslated = 0;
  gLastKind = 0;
  gLastTime = 0;
}
