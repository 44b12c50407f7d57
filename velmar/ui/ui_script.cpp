// The frame-keyed scripts of UiPageManager: one script section runs at a time, one frame per update.
#include <cstdio>
#include <cstring>

#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_manager.h"
#include "velmar/ui/ui_text_element.h"
#include "velmar/ui/ui_blend_math.h"

namespace {

// The frame of a script line: the leading decimal digits of its key (0 when it starts with none),
// wrapping like a 32-bit register.
uint32_t FrameOfKey(const char* key) {
  // The loop ends at the first character that is not a digit, so "12b" gives 1 * 10 + 2 = 12 and
  // "b12" gives 0. A null key gives 0 as well.
  uint32_t value = 0;
  for (const char* p = key; p != nullptr && *p >= '0' && *p <= '9'; ++p) value = value * 10u + (*p - '0');
  return value;
}

}  // namespace

// Only the schedule and the running flag are cleared. The position, the frame counter and the name
// keep their old values until StartScript sets them again.
void UiPageManager::StopScript() {
  schedule.ClearKeepStorage();
  scriptRunning = 0;
}

// The old script is stopped before the name is checked, so a null, empty or unknown name still
// ends whatever was running. It also keeps the schedule to the lines of one section.
void UiPageManager::StartScript(const char* sectionName) {
  StopScript();
  if (sectionName == nullptr || sectionName[0] == 0 || !SelectSection(sectionName)) return;
  IniSection* section = selectedSection;
  for (int32_t r = 0; r < section->rows.count; ++r) {
    IniRow* row = section->rows[r];
    for (int32_t k = 0; k < row->keys.count; ++k) {
      int32_t* cell = static_cast<int32_t*>(MemAlloc(sizeof(int32_t)));
      const uint32_t frame = FrameOfKey(row->keys[k]->name);
      *cell = static_cast<int32_t>(frame);
      // The schedule takes over the cell. Keys 0, 30, 0, 15 end up in the order 0, 0, 15, 30,
      // which lets RunScriptFrame walk the list once from front to back.
      schedule.Insert(cell, frame);
    }
  }
  if (schedule.count == 0) return;
  scriptRunning = 1;
  CopyUiName(scriptName, sectionName);
  schedulePosition = 0;
  // Lines keyed 0 run in the first RunScriptFrame call after the start.
  scriptFrame = 0;
}

// With a schedule of 0, 0, 15 the first call runs two commands, the calls for frames 1 to 14 run
// none, and the call for frame 15 runs the last command and stops the script.
void UiPageManager::RunScriptFrame() {
  const int32_t frame = scriptFrame;
  char key[16];
  std::snprintf(key, sizeof(key), "%d", frame);
  // Counts the commands within this frame and starts at 0 for each frame. RunCommand uses it as
  // the row together with the frame's number as key.
  int32_t line = 0;
  while (scriptRunning && schedulePosition < schedule.count &&
         schedule.KeyAt(schedulePosition) == static_cast<uint32_t>(frame)) {
    RunCommand(line, key);
    if (!scriptRunning) break;  // CHANGEPAGE ended the script
    ++schedulePosition;
    ++line;
    // The script ends in the same call as its last command, so scriptRunning is already 0 when
    // that call returns.
    if (schedulePosition >= schedule.count) {
      StopScript();
      break;
    }
  }
  // Counting on past the last 32-bit frame would overflow; the counter wraps like the schedule's keys.
  scriptFrame = static_cast<int32_t>(static_cast<uint32_t>(scriptFrame) + 1u);
}

// Column 0 holds the command, column 1 the name of its page or element, and the columns from 2 on
// its operands. An unknown command does nothing.
void UiPageManager::RunCommand(int32_t row, const char* key) {
  const int32_t command = GetInt(row, key, 0);
  char argument[UiNameSize];
  GetString(row, key, 1, argument);
  // Handled before the element lookup because the argument is a page name here. The script stops
  // even when no page has that name.
  if (command == UiCommandChangePage) {
    const int32_t effect = GetInt(row, key, 2);
    ChangePage(argument, effect);
    StopScript();
    return;
  }
  UiElement* element = FindElement(argument);
  // An element that the current page lacks skips this one command; the script goes on.
  if (element == nullptr) return;
  Sprite* sprite = element->sprite;
  switch (command) {
    case UiCommandSetPhase: {
      if (element->kind != UiKindSprite || sprite == nullptr) break;
      const int32_t frame = GetInt(row, key, 2);
      // A frame outside 0 to the last index leaves the sprite as it is.
      if (frame >= 0 && frame <= LastFrameIndex(sprite)) sprite->SetFrame(frame);
      break;
    }
    case UiCommandIncPhase: {
      if (element->kind != UiKindSprite || sprite == nullptr) break;
      // The sum is formed in 64 bits so that a large delta cannot overflow. With last frame 4,
      // going from 3 by 2 gives 5, which wraps to 0 and not to a remainder; going from 1 by -2
      // gives -1, which wraps to 4. Without wrap the frame stays unchanged in both cases.
      const int64_t delta = GetInt(row, key, 2);
      const int32_t wrap = GetInt(row, key, 3);
      const int64_t next = sprite->frame + delta;
      const int32_t last = LastFrameIndex(sprite);
      if (delta <= 0) {
        if (next < 0) {
          if (wrap) sprite->SetFrame(last);
        } else {
          sprite->SetFrame(static_cast<int32_t>(next));
        }
      } else if (next > last) {
        if (wrap) sprite->SetFrame(0);
      } else {
        sprite->SetFrame(static_cast<int32_t>(next));
      }
      break;
    }
    case UiCommandPlayAnim: {
      if (sprite == nullptr) break;
      char animation[UiNameSize];
      GetString(row, key, 2, animation);
      sprite->PlayAnimation(animation);
      break;
    }
    case UiCommandStopAnim:
      GetInt(row, key, 2);  // read, without meaning
      if (sprite != nullptr) sprite->StopAnimation();
      break;
    case UiCommandSetAlpha:
      if (sprite != nullptr) sprite->SetAlpha(GetInt(row, key, 2));
      break;
    case UiCommandSetPos:
      // The operands are whole pixels, scaled here to the element's fixed-point units; INCPOS
      // below reads its operands as fixed-point values directly.
      element->SetPosition(UiWrapMul65536(GetInt(row, key, 2)), UiWrapMul65536(GetInt(row, key, 3)));
      break;
    case UiCommandIncPos:
      element->MoveBy(GetFixed(row, key, 2), GetFixed(row, key, 3));
      break;
    case UiCommandBlendPos: {
      int32_t toX = GetInt(row, key, 2);
      int32_t toY = GetInt(row, key, 3);
      const int32_t currentX = element->x / FixedOne;
      const int32_t currentY = element->y / FixedOne;
      if (toX == currentX && toY == currentY) break;
      const int32_t frames = GetInt(row, key, 4);
      // A target of -1 keeps that axis: an element at 40, 25 with targets -1, 100 blends to 40,
      // 100. So -1 cannot serve as a real destination.
      if (toX == -1) toX = currentX;
      if (toY == -1) toY = currentY;
      element->BlendPosition(toX, toY, frames);
      break;
    }
    case UiCommandBlendAlpha: {
      const int32_t alpha = GetInt(row, key, 2);
      const int32_t frames = GetInt(row, key, 3);
      if (sprite != nullptr && alpha != sprite->alpha) element->BlendAlpha(alpha, frames);
      break;
    }
    case UiCommandSetZoom: {
      const int32_t zoom = GetInt(row, key, 2);
      if (sprite != nullptr && zoom != sprite->zoom) {
        sprite->SetZoom(zoom);
        element->PlaceSprite();
      }
      break;
    }
    case UiCommandBlendZoom: {
      const int32_t zoom = GetInt(row, key, 2);
      const int32_t frames = GetInt(row, key, 3);
      if (sprite != nullptr && zoom != sprite->zoom) element->BlendZoom(zoom, frames);
      break;
    }
    case UiCommandSetText:
      // The kind check is what makes the cast valid, since the UiTextElement constructor sets this
      // kind.
      if (element->kind == UiKindText) {
        char text[UiNameSize];
        GetString(row, key, 2, text);
        static_cast<UiTextElement*>(element)->SetText(text);
      }
      break;
    default:
      break;
  }
}

void UiPageManager::RunFocusScript() {
  UiPage* page = currentPage;
  if (page == nullptr || page->focusIndex == -1) return;
  char focusName[UiNameSize];
  // The index counts from 0 and the script names from 1, so focus index 0 on page MENU gives
  // "MENU_FOCUS1".
  FormatFocusScriptName(focusName, page->name, page->focusIndex + 1);
  if (std::strcmp(focusName, page->lastFocusScript) != 0) StartScript(focusName);
  // The name is recorded even if no such section exists, so a missing script is tried once per
  // focus change and not on every call.
  CopyUiName(page->lastFocusScript, focusName);
}
