// A UiPage is one "PAGE_" section of a UI page file: its elements in file order, the SpriteLayer holding
// their sprites, and the keyboard focus among its focusable elements (the buttons).
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/ui/ui_page_file.h"

class SpriteLayer;
class UiElement;

class UiPage : public MemObject {
 public:
  UiPage();
  UiPage(const UiPage&) = delete;
  UiPage& operator=(const UiPage&) = delete;
  // Deletes the elements, then the layer (and with it the sprites).
  ~UiPage();

  void AddElement(UiElement* element);
  // 1 for Button, PushButton, MultiButton and StepButton.
  static int32_t IsFocusable(const UiElement* element);
  // Appends the focusable elements in element order; the focus index becomes 0 when the page has any
  // element.
  void BuildFocusList();
  // The first element in file order (not z order) that the point hits and that has a command or takes
  // the focus; null for none.
  UiElement* ElementAt(int32_t px, int32_t py);
  // Resets every element, focuses the first focusable one and returns it (null when there is none).
  // Records "<name>_FOCUS1" as the last focus script without starting it.
  UiElement* Activate();
  // The next (previous) visible focusable element, wrapping; the focused one itself when it is the
  // only visible one; null when none is visible (the index is then unchanged).
  UiElement* NextFocus();
  UiElement* PreviousFocus();
  // By exact name, with case; null for none.
  UiElement* FindElement(const char* elementName);
  // The focus index becomes the element's position among the focusable elements; others are ignored.
  void SetFocus(UiElement* element);

  char name[UiNameSize];
  SpriteLayer* layer;                          // owned
  GrowArray<UiElement*, OwnsObjects> elements; // file order
  GrowArray<UiElement*> focusable;             // not owning, file order
  int32_t focusIndex;                          // -1 until BuildFocusList
  char lastFocusScript[UiNameSize];

 private:
  UiElement* StepFocus(int32_t direction);
};
