/*
 * Builds the pages of a UI page file and passes update steps and input events to the one being
 * shown. Load turns each page section into a page through BuildPage but shows none, so a page
 * change has to follow before input has an effect. Presses and releases arrive in separate calls
 * and are paired through focusedElement, penDown and keyPressed. A running transition comes before
 * everything else: Update steps only it, and pointer and key events are ignored; a running script
 * holds off new pen presses and keys. Unload takes layers out of the scene before the pages that
 * own them are deleted.
 */
#include "velmar/ui/ui_page_manager.h"

#include <cstring>

#include "velmar/core/strings.h"
#include "velmar/files/file_source.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/system/fatal_error.h"
#include "velmar/ui/ui_button.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_text_element.h"

namespace {

// Layer fades and zooms reach every element's sprite.
constexpr uint32_t UiElementSpriteFlags = ALPHA_LAYER | ALPHA_AUTO | RZ_ZOOMED;

// A picture named in an "obj" line, into the page's layer. A ".bmp" name is a plain bitmap; any other
// name a sprite description. Both must exist, and a file that gives no picture (a description that
// names none, a bitmap that does not decode) is reported like a missing one: the elements rely on it.
Sprite* LoadPicture(UiPage* page, const char* fileName, int32_t px, int32_t py, int32_t pz, bool bitmapByName) {
  char16_t wide[UiLongTextSize];
  const uint32_t length = NarrowToWideBounded(wide, UiLongTextSize, fileName);
  if (length >= FileNameCapacity) {
    // No file source can hold a name this long.
    delete page;
    FatalFileError(wide);
  }
  Sprite* sprite = nullptr;
  // The test is case-sensitive and looks anywhere in the name: "a.bmp" is loaded as a bitmap,
  // "a.BMP" as a description. MultiButton lines pass false and so always take the description
  // path.
  if (bitmapByName && std::strstr(fileName, ".bmp") != nullptr) {
    sprite = new Sprite();
    sprite->LoadBitmap(wide, 1, 0);
    if (sprite->GetImage() == nullptr) {
      // The sprite has not joined the layer yet, so deleting the page would not free it; it needs
      // its own delete.
      delete sprite;
      delete page;
      FatalFileError(wide);
    }
    page->layer->AddSprite(sprite, px, py, pz, 0, 0, 0);
  } else {
    sprite = page->layer->LoadSprite(wide, px, py, pz, 0, 0, 0);
    if (sprite->GetImage() == nullptr) {
      delete page;  // the layer deletes the sprite
      FatalFileError(wide);
    }
  }
  return sprite;
}

}  // namespace

UiPageManager::UiPageManager()
    : scene(nullptr),
      fadeLayer(nullptr),
      currentPage(nullptr),
      previousPage(nullptr),
      loaded(0),
      focusedElement(nullptr),
      penDown(0),
      keyPressed(0),
      transition(0),
      fadePhase(0),
      firstHalf(nullptr),
      secondHalf(nullptr),
      scriptRunning(0),
      schedulePosition(0),
      scriptFrame(0),
      pageZ(1),
      pageFileRead(0) {
  targetPage[0] = 0;
  scriptName[0] = 0;
  pageFile[0] = 0;
}

// Unload returns early when nothing is loaded, so both arrays are cleared here in either case.
UiPageManager::~UiPageManager() {
  Unload();
  schedule.Clear();
  pages.Clear();
}

void UiPageManager::Load(const char* fileName, Scene* newScene, int32_t newPageZ) {
  if (loaded) Unload();
  scene = newScene;
  // The keywords must be registered before the file is parsed, so this stays ahead of
  // IniReader::Load.
  SetKeywordTable(gUiKeywordTable);
  NarrowToWideBounded(pageFile, FileNameCapacity, fileName != nullptr ? fileName : "");
  pageFileRead = IniReader::Load(fileName);
  if (pageFileRead) {
    for (int32_t i = 0; i < sections.count; ++i) {
      const char* sectionName = sections[i]->name;
      if (!IsPageSectionName(sectionName)) continue;
      UiPage* page = BuildPage(this, sectionName);
      if (page != nullptr) pages.Add(page);
    }
  }
  pageZ = newPageZ;
  fadeLayer = new FadeLayer();
  fadeLayer->SetColor(0);
  // The fade layer sits one above the pages so that it can cover them: with pageZ 5 it enters at
  // 6.
  if (scene != nullptr) scene->AddLayer(fadeLayer, pageZ + 1);
  currentPage = nullptr;
  // Set even when the file was not read, because the fade layer exists by now and Unload frees it
  // only while loaded is set.
  loaded = 1;
}

UiPage* UiPageManager::BuildPage(IniReader* reader, const char* sectionName) {
  if (reader == nullptr || !reader->SelectSection(sectionName)) return nullptr;
  UiPage* page = new UiPage();
  CopyUiName(page->name, sectionName);
  page->layer = new SpriteLayer();

  char elementName[UiNameSize];
  char commandName[UiNameSize];
  char fileName[UiLongTextSize];
  for (int32_t row = 0; row < reader->rowCount; ++row) {
    const int32_t fileKind = reader->GetInt(row, "obj", 0);
    // A row whose column 0 reads as 0 ends the page; rows after it are not looked at.
    if (fileKind == 0) break;
    reader->GetString(row, "obj", 1, elementName);
    commandName[0] = 0;
    UiElement* element = nullptr;
    Sprite* sprite = nullptr;

    if (fileKind == UiFileMultiButton) {
      UiButton* button = new UiButton(UiKindMultiButton);
      // The visibility in column 2 pushes the later columns along by one compared with the other
      // buttons: the picture is in column 3, the position in 4 to 6 and the command in 7.
      button->initialVisibility = reader->GetInt(row, "obj", 2);
      reader->GetString(row, "obj", 3, fileName);
      const int32_t px = reader->GetInt(row, "obj", 4);
      const int32_t py = reader->GetInt(row, "obj", 5);
      const int32_t pz = reader->GetInt(row, "obj", 6);
      reader->GetString(row, "obj", 7, commandName);
      char group[UiNameSize];
      reader->GetString(row, "obj", 8, group);
      button->SetGroupName(group);
      page->AddElement(button);  // owned from here on, also on the fatal path
      sprite = LoadPicture(page, fileName, px, py, pz, false);
      button->Init(sprite, scene, elementName, page->name);
      element = button;
    } else if (fileKind == UiFileText) {
      UiTextElement* text = new UiTextElement();
      page->AddElement(text);
      text->InitText(scene, elementName, page->name);
      text->visible = reader->GetInt(row, "obj", 2);
      char16_t fontName[UiFontNameSize];
      reader->GetWideString(row, "obj", 3, fontName);
      const int32_t px = reader->GetInt(row, "obj", 4);
      const int32_t py = reader->GetInt(row, "obj", 5);
      const int32_t pz = reader->GetInt(row, "obj", 6);
      const int32_t align = reader->GetInt(row, "obj", 7);
      int32_t wrap = reader->GetInt(row, "obj", 8);
      // A wrap of -1 means the full scene width, so a scene 320 wide gives 320; without a scene it
      // becomes 0.
      if (wrap == -1) wrap = scene != nullptr ? scene->w : 0;
      reader->GetString(row, "obj", 9, commandName);
      char16_t* body = static_cast<char16_t*>(MemAlloc(UiLongTextSize * sizeof(char16_t)));
      reader->GetWideString(row, "obj", 10, body, UiLongTextSize);
      text->Create(body, fontName, wrap, align, px, py);
      MemFree(body);
      sprite = text->sprite;
      // The position is read back from the sprite rather than taken from px and py, since Create
      // replaces a -1 with the centred coordinate.
      if (sprite != nullptr) page->layer->AddSprite(sprite, sprite->x, sprite->y, pz, 0, 0, 0);
      element = text;
    } else {
      reader->GetString(row, "obj", 2, fileName);
      const int32_t px = reader->GetInt(row, "obj", 3);
      const int32_t py = reader->GetInt(row, "obj", 4);
      const int32_t pz = reader->GetInt(row, "obj", 5);
      reader->GetString(row, "obj", 6, commandName);
      // The picture is loaded before the kind is looked at, so on a fatal error there is no
      // element yet that would need freeing.
      sprite = LoadPicture(page, fileName, px, py, pz, true);
      switch (fileKind) {
        case UiFileSprite:
          element = new UiSpriteElement();
          break;
        case UiFileButton:
          element = new UiButton(UiKindButton);
          break;
        case UiFilePushButton:
          element = new UiButton(UiKindPushButton);
          break;
        case UiFileStepButton: {
          // Column 6 names the group here, not a script.
          UiButton* step = new UiButton(UiKindStepButton);
          step->SetGroupName(commandName);
          step->stepDirection = reader->GetInt(row, "obj", 7);
          commandName[0] = 0;
          element = step;
          break;
        }
        default:
          // SLIDER and unknown kinds: the picture stays as a plain picture.
          break;
      }
      // The sprite is already in the layer, which keeps it and frees it with the page. Skipping
      // the rest also means it gets neither a command nor the element sprite flags.
      if (element == nullptr) continue;
      page->AddElement(element);
      // Init takes the sprite's present position as the home position, so the sprite must have
      // been placed in the layer first.
      element->Init(sprite, scene, elementName, page->name);
    }

    element->page = page;
    element->SetCommand(commandName);
    if (element->sprite != nullptr) element->sprite->AddFlags(UiElementSpriteFlags);
  }
  // Recording the first focus script as already run keeps it from starting for the element that
  // has the focus at the outset. A page "PAGE_MAIN" starts with "PAGE_MAIN_FOCUS1".
  FormatFocusScriptName(page->lastFocusScript, page->name, 1);
  page->BuildFocusList();
  return page;
}

void UiPageManager::Unload() {
  if (!loaded) return;
  StopScript();
  // This must come before the current layer is removed, because ending a transition puts the
  // current page on show, and that layer then has to leave the scene as well.
  AbortTransition();
  if (currentPage != nullptr && currentPage->layer != nullptr && scene != nullptr) {
    scene->RemoveLayer(currentPage->layer);
  }
  if (fadeLayer != nullptr) {
    // The layer is freed exactly once: by the scene when DeleteLayer succeeds, otherwise here.
    if (scene == nullptr || !scene->DeleteLayer(fadeLayer)) delete fadeLayer;
    fadeLayer = nullptr;
  }
  if (scene != nullptr) scene->InvalidateAll();
  // Deletes the elements and layers too, so currentPage, previousPage and focusedElement dangle
  // until they are cleared below.
  pages.Clear();
  Close();
  currentPage = nullptr;
  previousPage = nullptr;
  focusedElement = nullptr;
  penDown = 0;
  keyPressed = 0;
  loaded = 0;
}

UiPage* UiPageManager::FindPage(const char* pageName) {
  if (pageName == nullptr) return nullptr;
  for (UiPage* page : pages) {
    // With duplicate names the page that comes first in section order wins.
    if (std::strcmp(page->name, pageName) == 0) return page;
  }
  return nullptr;
}

void UiPageManager::ChangeToRequiredPage(const char* pageName, int32_t newTransition) {
  if (FindPage(pageName) != nullptr) {
    ChangePage(pageName, newTransition);
    return;
  }
  // Without the page the screen would show nothing and take no input, for good.
  char16_t report[FileNameCapacity + UiNameSize + 2];
  uint32_t length = WideCopyBounded(report, FileNameCapacity, pageFile);
  if (pageFileRead) {
    // The returned length can exceed what was copied, so it is cut back to the terminator's place.
    // The longest report then takes FileNameCapacity - 1 + 2 + UiNameSize characters, one less
    // than the buffer holds.
    if (length >= FileNameCapacity) length = FileNameCapacity - 1;
    report[length++] = u':';
    report[length++] = u' ';
    NarrowToWideBounded(report + length, UiNameSize, pageName != nullptr ? pageName : "");
  }
  FatalFileError(report);
}

UiElement* UiPageManager::FindElement(const char* elementName) {
  return currentPage != nullptr ? currentPage->FindElement(elementName) : nullptr;
}

UiElement* UiPageManager::FindElementInPage(const char* pageName, const char* elementName) {
  UiPage* page = FindPage(pageName);
  return page != nullptr ? page->FindElement(elementName) : nullptr;
}

void UiPageManager::Update() {
  // While a transition runs, neither the script nor the elements advance; they resume on the step
  // after it ends.
  if (transition != 0) {
    StepTransition();
    return;
  }
  if (scriptRunning) RunScriptFrame();
  if (currentPage == nullptr) return;
  // A script step may have changed the page: read the list afresh.
  UiPage* page = currentPage;
  for (int32_t i = 0; i < page->elements.count; ++i) page->elements[i]->Update();
}

void UiPageManager::FocusNext() {
  if (currentPage == nullptr) return;
  UiElement* next = currentPage->NextFocus();
  if (next == nullptr) return;
  // Unfocus has to precede Focus: when only one element is visible, next is the focused element
  // itself and must end up focused.
  if (focusedElement != nullptr) focusedElement->Unfocus();
  next->Focus();
  focusedElement = next;
}

void UiPageManager::FocusPrevious() {
  if (currentPage == nullptr) return;
  UiElement* next = currentPage->PreviousFocus();
  if (next == nullptr) return;
  if (focusedElement != nullptr) focusedElement->Unfocus();
  next->Focus();
  focusedElement = next;
}

UiElement* UiPageManager::OnPointer(int32_t event, int32_t px, int32_t py) {
  if (transition != 0 || currentPage == nullptr) return nullptr;
  switch (event) {
    case InputPenMove:
      // Sliding off releases the element without starting its command. Clearing penDown makes the
      // later pen-up do nothing, even if the stylus has moved back; the element keeps the focus.
      if (focusedElement != nullptr && penDown && !focusedElement->HitTest(px, py, 1)) {
        UiElement* element = focusedElement;
        element->Release();
        penDown = 0;
        return element;
      }
      return nullptr;
    case InputPenDown: {
      if (scriptRunning) return nullptr;
      penDown = 1;
      UiElement* element = currentPage->ElementAt(px, py);
      if (element == nullptr) return nullptr;
      if (focusedElement != nullptr && focusedElement != element) focusedElement->Unfocus();
      // The page's focus index must be moved before RunFocusScript, which builds the script name
      // from the focused position.
      currentPage->SetFocus(element);
      element->Focus();
      element->Press();
      focusedElement = element;
      // A focusable element runs its focus script on the press, and its command waits for a pen-up
      // inside the picture. Other elements start their command right away.
      if (UiPage::IsFocusable(element)) {
        RunFocusScript();
      } else if (element->command[0] != 0) {
        StartScript(element->command);
      }
      return element;
    }
    case InputPenUp:
      if (focusedElement != nullptr && penDown && focusedElement->HitTest(px, py, 1)) {
        UiElement* element = focusedElement;
        if (element->command[0] != 0) StartScript(element->command);
        element->Release();
        penDown = 0;
        return element;
      }
      // A pen-up outside the picture still ends the press, so no later event can complete it.
      penDown = 0;
      return nullptr;
    default:
      return nullptr;
  }
}

UiElement* UiPageManager::OnKey(int32_t event, int32_t gameKey) {
  if (transition != 0 || currentPage == nullptr || focusedElement == nullptr || scriptRunning) return nullptr;
  if (event == InputKeyDown) {
    switch (gameKey) {
      case GameKeyRight:
      case GameKeyDown:
        FocusNext();
        // Runs after the focus has moved so that it sees the new position. If the focus stayed
        // where it was, the script name matches the recorded one and nothing starts.
        RunFocusScript();
        return nullptr;
      case GameKeyLeft:
      case GameKeyUp:
        FocusPrevious();
        RunFocusScript();
        return nullptr;
      case GameKeyReturn: {
        UiElement* element = focusedElement;
        keyPressed = 1;
        element->Press();
        if (!UiPage::IsFocusable(element) && element->command[0] != 0) StartScript(element->command);
        return element;
      }
      default:
        return nullptr;
    }
  }
  // A key-up acts only after Return has set keyPressed; the command starts here, and the caller
  // still gets null because the element was already returned on the press.
  if (event == InputKeyUp && keyPressed) {
    UiElement* element = focusedElement;
    if (element->command[0] != 0) StartScript(element->command);
    element->Release();
    keyPressed = 0;
  }
  return nullptr;
}
