/*
 * Holds the elements of one page and finds the one under a point, the one with a given name or the
 * next one for the focus. Stepping and SetFocus move only the focus index, and the caller has to
 * call Focus and Unfocus; Activate alone focuses a button itself. BuildFocusList has to run after
 * the last AddElement and before any of the focus methods.
 */
#include "velmar/ui/ui_page.h"

#include <cstring>

#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ui/ui_element.h"

UiPage::UiPage() : layer(nullptr), focusIndex(-1) {
  name[0] = 0;
  lastFocusScript[0] = 0;
}

UiPage::~UiPage() {
  // The elements go first: they point at sprites of the layer.
  elements.Clear();
  focusable.Clear();
  delete layer;
}

void UiPage::AddElement(UiElement* element) { elements.Add(element); }

int32_t UiPage::IsFocusable(const UiElement* element) {
  if (element == nullptr) return 0;
  return element->kind == UiKindButton || element->kind == UiKindPushButton ||
                 element->kind == UiKindMultiButton || element->kind == UiKindStepButton
             ? 1
             : 0;
}

void UiPage::BuildFocusList() {
  for (UiElement* element : elements) {
    if (IsFocusable(element)) focusable.Add(element);
  }
  if (elements.count > 0) focusIndex = 0;
}

UiElement* UiPage::ElementAt(int32_t px, int32_t py) {
  for (UiElement* element : elements) {
    // An element with neither a command nor the focus lets the point through to a later one that
    // it overlaps.
    if (element->HitTest(px, py, 1) && (element->command[0] != 0 || IsFocusable(element))) return element;
  }
  return nullptr;
}

UiElement* UiPage::Activate() {
  // Resetting comes first, since it can put a focused button back to its unfocused frame.
  for (UiElement* element : elements) element->Reset();
  focusIndex = 0;
  FormatFocusScriptName(lastFocusScript, name, 1);
  if (focusable.count == 0) return nullptr;
  focusable[0]->Focus();
  return focusable[0];
}

UiElement* UiPage::StepFocus(int32_t direction) {
  const int32_t count = focusable.count;
  if (count == 0) return nullptr;
  const int32_t start = focusIndex >= 0 && focusIndex < count ? focusIndex : 0;
  int32_t index = start;
  for (int32_t tried = 0; tried < count; ++tried) {
    // Adding count keeps the sum from going negative: from index 0 of 3, a step of -1 gives (0 - 1
    // + 3) % 3 = 2. The last try comes back to start itself.
    index = (index + direction + count) % count;
    UiElement* element = focusable[index];
    if (element->sprite != nullptr && element->sprite->IsVisible()) {
      focusIndex = index;
      return element;
    }
  }
  return nullptr;
}

UiElement* UiPage::NextFocus() { return StepFocus(1); }

UiElement* UiPage::PreviousFocus() { return StepFocus(-1); }

UiElement* UiPage::FindElement(const char* elementName) {
  if (elementName == nullptr) return nullptr;
  for (UiElement* element : elements) {
    if (std::strcmp(element->name, elementName) == 0) return element;
  }
  return nullptr;
}

void UiPage::SetFocus(UiElement* element) {
  for (int32_t i = 0; i < focusable.count; ++i) {
    if (focusable[i] == element) {
      focusIndex = i;
      return;
    }
  }
}
