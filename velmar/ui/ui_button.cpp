/*
 * Turns focus, press and release into sprite frames for the button kinds, and lets two of the
 * kinds switch which element of a group is visible. The frame itself is the state of a push
 * button, while a multi button keeps its state in stateBase and derives its frames from that. For
 * a multi button a press only changes the picture; the state and the group move on in Release,
 * which ends in Focus.
 */
#include "velmar/ui/ui_button.h"

#include <cstdio>
#include <cstring>

#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ui/ui_page.h"

UiButton::UiButton(int32_t buttonKind)
    : stateBase(0), lastStateIndex(1), initialVisibility(1), stepDirection(0) {
  kind = buttonKind;
  groupName[0] = 0;
}

void UiButton::SetGroupName(const char* group) { CopyUiName(groupName, group); }

void UiButton::Init(Sprite* newSprite, Scene* newScene, const char* newName, const char* newPageName) {
  UiElement::Init(newSprite, newScene, newName, newPageName);
  if (kind == UiKindMultiButton && sprite != nullptr) {
    // With 9 frames the last index is 8, and 8 / 3 gives 2: three states with the bases 0, 3 and
    // 6.
    lastStateIndex = LastFrameIndex(sprite) / 3;
    sprite->SetVisible(initialVisibility != 0);
  }
}

void UiButton::Focus() {
  focused = 1;
  if (sprite == nullptr) return;
  switch (kind) {
    case UiKindPushButton:
      // Keeps the up or down state: 0 becomes 1 and 2 becomes 3. Frames 1 and 3 are left alone, so
      // a second Focus changes nothing.
      if (sprite->frame == 0) sprite->SetFrame(1);
      else if (sprite->frame == 2) sprite->SetFrame(3);
      break;
    case UiKindMultiButton:
      sprite->SetFrame(stateBase + 1);
      break;
    default:
      sprite->SetFrame(1);
      break;
  }
}

void UiButton::Unfocus() {
  focused = 0;
  if (sprite != nullptr) {
    switch (kind) {
      case UiKindPushButton:
        if (sprite->frame == 1) sprite->SetFrame(0);
        else if (sprite->frame == 3) sprite->SetFrame(2);
        break;
      case UiKindMultiButton:
        sprite->SetFrame(stateBase);
        break;
      default:
        sprite->SetFrame(0);
        break;
    }
  }
  StopBlends();
}

void UiButton::Press() {
  if (sprite == nullptr) return;
  switch (kind) {
    case UiKindPushButton:
      // Every press toggles between up and down.
      if (sprite->frame == 0 || sprite->frame == 1) sprite->SetFrame(3);
      else if (sprite->frame == 2 || sprite->frame == 3) sprite->SetFrame(1);
      break;
    case UiKindMultiButton:
      sprite->SetFrame(stateBase + 2);
      break;
    default:
      sprite->SetFrame(2);
      break;
  }
}

void UiButton::Release() {
  switch (kind) {
    case UiKindPushButton:
      break;
    case UiKindMultiButton:
      // With lastStateIndex 2 the bases run 0, 3, 6 and then 0 again. This has to come before
      // StepGroup, which reads the new base.
      stateBase = stateBase < 3 * lastStateIndex ? stateBase + 3 : 0;
      if (sprite != nullptr) sprite->SetFrame(stateBase);
      StepGroup();
      break;
    case UiKindStepButton:
      if (sprite != nullptr) sprite->SetFrame(focused ? 1 : 0);
      StepGroup();
      break;
    default:
      if (sprite != nullptr) sprite->SetFrame(focused ? 1 : 0);
      break;
  }
  // Focus has the last word on the frame, so a multi button ends on its new base + 1, not on the
  // base set above.
  Focus();
}

void UiButton::Reset() {
  if (sprite != nullptr) {
    switch (kind) {
      case UiKindButton:
        sprite->SetFrame(0);
        break;
      case UiKindPushButton:
        if (sprite->frame == 1) sprite->SetFrame(0);
        else if (sprite->frame == 3) sprite->SetFrame(2);
        break;
      case UiKindMultiButton:
        stateBase = 0;
        sprite->SetFrame(0);
        sprite->SetVisible(initialVisibility != 0);
        break;
      default:
        break;
    }
  } else if (kind == UiKindMultiButton) {
    stateBase = 0;
  }
  UiElement::Reset();
}

void UiButton::StepGroup() {
  if (page == nullptr || groupName[0] == 0 || page->FindElement(groupName) == nullptr) return;

  // The base name loses at most two trailing digits.
  char base[UiNameSize];
  CopyUiName(base, groupName);
  size_t length = std::strlen(base);
  if (length >= 2) {
    if (base[length - 1] >= '0' && base[length - 1] <= '9') base[--length] = 0;
    if (length > 0 && base[length - 1] >= '0' && base[length - 1] <= '9') base[--length] = 0;
  }

  const int32_t memberKind = kind == UiKindStepButton ? UiKindText : UiKindMultiButton;
  char memberName[UiNameSize];
  UiElement* shown = nullptr;
  int32_t shownNumber = 0;
  // A group cannot have more members than the page has elements.
  for (int32_t n = 1; n <= page->elements.count; ++n) {
    // A member name that does not fit names no element.
    if (std::snprintf(memberName, sizeof(memberName), "%s%d", base, n) >= static_cast<int>(sizeof(memberName))) {
      return;
    }
    UiElement* member = page->FindElement(memberName);
    // Members must be numbered from 1 without a gap and be of one kind: the search gives up at the
    // first number that breaks this, even if a later member is visible.
    if (member == nullptr || member->kind != memberKind) return;
    if (member->sprite != nullptr && member->sprite->IsVisible()) {
      shown = member;
      shownNumber = n;
      break;
    }
  }
  if (shown == nullptr) return;

  int32_t next = shownNumber;
  if (kind == UiKindStepButton) {
    if (stepDirection == UiStepNext) next = shownNumber + 1;
    else if (stepDirection == UiStepPrevious) next = shownNumber - 1;
  } else {
    // A multi button goes by its own state, not by the shown number: after a release to base 3 it
    // asks for member 2.
    next = stateBase / 3 + 1;
  }
  if (std::snprintf(memberName, sizeof(memberName), "%s%d", base, next) >= static_cast<int>(sizeof(memberName))) {
    return;
  }
  UiElement* target = page->FindElement(memberName);
  // The old member is hidden only once the new one is known to exist, so stepping past either end
  // leaves the group as it is.
  if (target == nullptr || target == shown) return;
  shown->SetVisible(false);
  target->SetVisible(true);
}
