// Device identification, the built-in key tables per model, arrow-key rotation, game keys and the stylus
// transform.
#include "velmar/platform/win32/ce/input_translation.h"

#include <algorithm>
#include <cstring>

#include "device/time_services.h"
#include "device/window_messages.h"
#include "velmar/core/types.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/key_map.h"

int32_t gDeviceQuirk = 0;
char gUpperOemName[128] = {};

namespace {

struct QuirkName {
  const char* substring;
  int32_t code;
};

// Searched in this order; every match overwrites the code, so the last match wins.
constexpr QuirkName kQuirkNames[] = {
    {"ASUS", 1},
    {"DELL AXIM X5", 2},
    {"DELL AXIM X30", 3},
    {"POCKET LOOX", 4},
    {"HP IPAQ RZ17", 5},
    {"HP IPAQ HX21", 6},
    {"HP IPAQ HX24", 6},
    {"HP IPAQ HX27", 6},
    {"HP IPAQ RX37", 7},
    {"HP IPAQ HX47", 8},
    {"HP IPAQ HW65", 9},
    {"PH20B", 10},
    {"PH10B", 11},
    {"QUANTA", 12},
    {"ACER_D100", 19},
    {"ACER_D100_SERIES", 19},
    {"S3C2410", 20},
    {"MDPNA350", 21},
    {"GPS550", 21},
    {"FUJITSU SIEMENS COMPUTERS POCKET LOOX 720", 13},
    {"MITAC, MIO DIGIWALKER", 14},
    {"PM10A", 15},
    {"HOLUX GPSMILE 60", 16},
    {"ACER N35 HANDHELD", 17},
    {"HTC", 18},
};

// A table's verdict on one code: passed on unchanged (to the final filter), or a result of its own.
constexpr int32_t kUnchanged = -1;

// Code 1 remembers up to two codes that the device sends again after a translated one; the next of either is
// dropped.
int32_t gRemembered[2] = {-1, -1};

// Code 11 drops a second 0x73 that follows a translated 0x73 key-down within 10 ms.
int32_t gLastKind = 0;
int32_t gLastRawKey = 0;
uint32_t gLastTime = 0;

int32_t TranslateAsus(int32_t vk) {
  if (vk == gRemembered[0] || vk == gRemembered[1]) {
    gRemembered[0] = gRemembered[1] = -1;
    return 0;
  }
  switch (vk) {
    case 0xC6: case 0xC7: case 0xC8: case 0xD3: return 0;
    case 0xC9: case 0xCB: return 0xC5;
    case 0xD1: gRemembered[0] = 0xC3; return 0xC3;
    case 0xD2: gRemembered[0] = 0xC4; return 0xC4;
    case 0xD4: gRemembered[0] = 0xC2; return 0xC2;
    case 0xD5: gRemembered[0] = 0xC1; gRemembered[1] = 0xC5; return 0xC1;
    default: return kUnchanged;
  }
}

int32_t TranslateByTable(int32_t quirk, int32_t vk) {
  switch (quirk) {
    case 1:
      return TranslateAsus(vk);
    case 2:
      return vk == 0xCA ? 0xC5 : kUnchanged;
    case 3:
      return vk >= 0xC2 && vk <= 0xC5 ? vk - 1 : kUnchanged;
    case 4:
      switch (vk) {
        case 0xC8: return 0xC2;
        case 0xCA: return 0xC4;
        case 0xCB: return 0xC5;
        default: return kUnchanged;
      }
    case 5:
      switch (vk) {
        case 0x0D: return 0;
        case 0x86: return 0x0D;
        case 0xC5: case 0xC6: case 0xC7: return 0;
        case 0xC8: return 0xC1;
        case 0xC9: case 0xCA: case 0xCB: case 0xCC: return 0;
        default: return kUnchanged;
      }
    case 6:
      if ((vk >= 0xC1 && vk <= 0xC4) || (vk >= 0xC6 && vk <= 0xC9)) return 0;
      switch (vk) {
        case 0xCB: return 0xC1;
        case 0xCC: return 0xC2;
        case 0xCD: return 0xC3;
        case 0xCE: return 0xC4;
        default: return kUnchanged;
      }
    case 7:
      return vk >= 0xC6 && vk <= 0xCA ? vk - 5 : kUnchanged;
    case 8:
      switch (vk) {
        case 0xCA: return 0xC4;
        case 0xCB: return 0xC1;
        case 0xCC: return 0xC2;
        case 0xCD: return 0xC3;
        default: return kUnchanged;
      }
    case 9:
      if (vk >= 0xC1 && vk <= 0xC9) return 0;
      switch (vk) {
        case 0x10: return 0;
        case 0x72: return 0xC1;
        case 0x73: return 0xC4;
        case 0x75: return 0x26;
        case 0x76: return 0x28;
        case 0xCA: return 0xC2;
        case 0xCB: return 0xC3;
        case 0xF1: case 0xF2: return 0;
        default: return kUnchanged;
      }
    case 10:
      switch (vk) {
        case 0x10: return 0;
        case 0x75: return 0x26;
        case 0x76: return 0x28;
        case 0xC3: return 0xC1;
        case 0xC4: return 0xC2;
        case 0xC5: return 0xC3;
        case 0xC6: return 0xC4;
        case 0xC8: return 0xC5;
        default: return kUnchanged;
      }
    case 11:
      switch (vk) {
        case 0x10: return 0;
        case 0x72: return 0xC1;
        case 0x73:
          if (gLastKind == 1 && gLastRawKey == 0x73 && GetTickCount() - gLastTime < 10) return 0;
          return 0xC4;
        case 0x75: return 0x26;
        case 0x76: return 0x28;
        case 0xC1: return 0xC3;
        case 0xC2: return 0xC2;
        case 0xC4: return 0xC5;
        default: return kUnchanged;
      }
    case 12:
      switch (vk) {
        case 0x70: return 0xC1;
        case 0x71: return 0xC4;
        case 0x72: return 0xC2;
        case 0x73: return 0xC3;
        case 0xC1: case 0xC2: return 0xC5;
        default: return kUnchanged;
      }
    case 19:
      switch (vk) {
        case 0xC1: return 0xC2;
        case 0xC2: return 0xC1;
        case 0xC3: return 0x75;
        case 0xC4: return 0x76;
        case 0xC5: return 0xC4;
        case 0xC6: return 0xC3;
        default: return kUnchanged;
      }
    default:
      return kUnchanged;
  }
}

}  // namespace

void IdentifyDevice(const char* oemName) {
  size_t n = 0;
  if (oemName != nullptr) {
    for (; oemName[n] != '\0' && n + 1 < sizeof gUpperOemName; ++n) {
      const char c = oemName[n];
      gUpperOemName[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  gUpperOemName[n] = '\0';
  gDeviceQuirk = 0;
  for (const QuirkName& q : kQuirkNames) {
    if (std::strstr(gUpperOemName, q.substring) != nullptr) gDeviceQuirk = q.code;
  }
}

int32_t TranslateKey(uint32_t message, int32_t vk, uint32_t lParam) {
  if (vk == 0x87) return 0;
  if (message == WM_KEYDOWN && (lParam & (1u << 30)) != 0) return 0;  // auto-repeat of a held key
  if (KeyMapRowCount() > 0) return KeyMapTranslate(message, vk);

  int32_t result = TranslateByTable(gDeviceQuirk, vk);
  if (result == kUnchanged) {
    result = (vk == 0x5B || vk == 0x84 || vk == 0x86 || vk == 0x87) ? 0 : vk;
  }
  if (gDeviceQuirk == 11) {
    if (message == WM_KEYDOWN) gLastKind = 1;
    if (message == WM_KEYUP) gLastKind = 2;
    if (result != 0) gLastRawKey = vk;
    gLastTime = GetTickCount();
  }
  return result;
}

int32_t RotateArrowKey(int32_t vk) {
  // Left, up, right, down are consecutive codes; a quarter turn moves each to its neighbour.
  if (vk < 0x25 || vk > 0x28) return vk;
  int32_t turn;
  switch (gDisplayOrientation) {
    case OrientationClockwise: turn = 1; break;
    case OrientationHalfTurn: turn = 2; break;
    case OrientationCounterClockwise: turn = 3; break;
    default: return vk;
  }
  return 0x25 + (vk - 0x25 + turn) % 4;
}

int32_t VirtualKeyToGameKey(int32_t vk) {
  struct Pair {
    int32_t virtualKey;
    int32_t gameKey;
  };
  static constexpr Pair kPairs[] = {
      {0x25, GameKeyLeft},   {0x27, GameKeyRight},     {0x26, GameKeyUp},     {0x28, GameKeyDown},
      {0x20, GameKeySpace},  {0x08, GameKeyBackspace}, {0x1B, GameKeyEscape}, {0x0D, GameKeyReturn},
      {0xC1, GameKeyApp1},   {0xC2, GameKeyApp2},      {0xC3, GameKeyApp3},   {0xC4, GameKeyApp4},
      {0xC5, GameKeyApp5},   {0x08, GameKeyBackspace}, {-1, -1},
  };
  for (const Pair& p : kPairs) {
    if (p.virtualKey == -1) break;
    if (p.virtualKey == vk) return p.gameKey;
  }
  // An unlisted code must not pass for a game key: Tab (0x09) would read as App2 and 0x0B as App4, which ends
  // a mini-game.
  return (vk >= 0 && vk <= 15) ? GameKeyNone : vk;
}

void TransformPen(int32_t* px, int32_t* py) {
  // The window procedure hands over the two 16-bit halves of the message; a drag captured beyond the
  // screen's top or left edge arrives as 65535 and the like, which are small negative positions.
  int32_t x = static_cast<int16_t>(*px), y = static_cast<int16_t>(*py);
  const int32_t orientation = EffectiveOrientation();
  if (gSquareScreen) {
    if (orientation == OrientationClockwise) {
      const int32_t t = x;
      x = y;
      y = 3 * t / 4;
    } else if (orientation == OrientationNone) {
      x = 4 * x / 3;
    }
  } else if (gTreo750Mode) {
    if (orientation == OrientationCounterClockwise) {
      const int32_t t = x;
      x = 4 * y / 3;
      y = BackBufferHeight - 1 - t;
    } else if (orientation == OrientationClockwise) {
      const int32_t t = x;
      x = BackBufferWidth - 1 - 4 * y / 3;
      y = t;
    } else if (orientation == OrientationNone) {
      y = 4 * y / 3;
    }
  } else {
    if (gScreenScale == 1) {
      x /= 2;
      y /= 2;
    }
    if (orientation == OrientationClockwise) {
      const int32_t t = x;
      x = BackBufferWidth - 1 - y;
      y = t;
    } else if (orientation == OrientationCounterClockwise) {
      const int32_t t = x;
      x = y;
      y = BackBufferHeight - 1 - t;
    }
  }
  // No screen may index its pictures with a point outside the back buffer.
  *px = std::clamp(x, 0, BackBufferWidth - 1);
  *py = std::clamp(y, 0, BackBufferHeight - 1);
}

void ResetKeyTranslationState() {
  gRemembered[0] = gRemembered[1] = -1;
  gLastKind = 0;
  gLastRawKey = 0;
  gLastTime = 0;
  ResetKeyMapState();
}
