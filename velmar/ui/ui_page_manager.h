// UiPageManager is what a screen uses a UI page file through. It loads the file, builds a UiPage for
// every page section, shows one page at a time by putting its layer into the screen's scene, changes
// pages at once or with one of ten transitions, updates the current page's elements every update step,
// runs the file's frame-keyed scripts (one at a time), and turns stylus and key events into element
// actions. Each input call returns the element the event concerned; the screen decides by its name
// what that means.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/files/file_source.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_page_file.h"

class FadeLayer;
class Scene;
class Sprite;
class UiElement;
class UiPage;

class UiPageManager : public IniReader {
 public:
  UiPageManager();
  // Unloads; frees the pages and the schedule.
  ~UiPageManager() override;

  // Reads the UI file (8-bit name) and builds its pages; the fade layer enters the scene at pageZ + 1.
  // A missing file leaves the manager loaded with no pages. No page is shown until ChangePage.
  void Load(const char* fileName, Scene* newScene, int32_t newPageZ);
  // Takes the pages, the fade layer and any transition's pieces out of the scene, deletes the pages,
  // stops a running script and empties the document.
  void Unload();
  // One page from a page section, or null when the section cannot be selected.
  UiPage* BuildPage(IniReader* reader, const char* sectionName);

  // Nothing when no page has the name. transition: a UiTransition; 0 or a number outside 1..10
  // changes at once.
  void ChangePage(const char* pageName, int32_t newTransition);
  // ChangePage to a page the screen cannot go on without (the first page it shows, a page its own code
  // switches to): a name that no page has ends the program with the missing-file report, as a missing
  // page file does. The report names the page file, and the page when the file was read but lacks it.
  void ChangeToRequiredPage(const char* pageName, int32_t newTransition);
  UiPage* FindPage(const char* pageName);
  // In the current page; null without one.
  UiElement* FindElement(const char* elementName);
  UiElement* FindElementInPage(const char* pageName, const char* elementName);

  // One update step: a transition step, or else a script frame and the current page's elements.
  void Update();
  void FocusNext();
  void FocusPrevious();
  // InputPenMove: the element the stylus slid off (released); InputPenDown: the element pressed;
  // InputPenUp: the element clicked (released inside its picture). Null otherwise.
  UiElement* OnPointer(int32_t event, int32_t px, int32_t py);
  // InputKeyDown with GameKeyReturn: the focused element, pressed. Null otherwise.
  UiElement* OnKey(int32_t event, int32_t gameKey);

  // Scripts. Stops any running script, then starts the named section if it has lines.
  void StartScript(const char* sectionName);
  void StopScript();
  // Runs the lines of the current script frame and advances the frame counter.
  void RunScriptFrame();
  // Starts the current page's focus script "<page>_FOCUS<n>" unless it is the one last recorded.
  void RunFocusScript();

  Scene* scene;                           // not owned
  FadeLayer* fadeLayer;                   // owned; in the scene at page z + 1 while loaded
  GrowArray<UiPage*, OwnsObjects> pages;  // section order
  UiPage* currentPage;
  UiPage* previousPage;                   // the outgoing page during a transition
  int32_t loaded;
  UiElement* focusedElement;
  int32_t penDown;
  int32_t keyPressed;
  int32_t transition;                     // UiTransition running, 0 for none
  int32_t fadePhase;                      // 1 fading out, 2 fading in
  char targetPage[UiNameSize];
  Sprite* firstHalf;                      // half-pictures of the connect and break transitions
  Sprite* secondHalf;

  int32_t scriptRunning;
  char scriptName[UiNameSize];
  int32_t schedulePosition;
  int32_t scriptFrame;
  SortedGrowArray<int32_t*, OwnsBlocks> schedule;  // (frame cell, frame), by frame, file order within one

  int32_t pageZ;
  char16_t pageFile[FileNameCapacity];    // the file of the last Load, for the missing-page report
  int32_t pageFileRead;                   // that file was found and read

 private:
  void ChangeAtOnce(UiPage* page);
  void StartTransition(UiPage* page, int32_t effect);
  void StepTransition();
  // Ends a running transition where it stands: the outgoing page leaves the scene, the halves are
  // deleted, the fade is cleared and the current page is shown.
  void AbortTransition();
  // Renders the page's sprites into a new scene-sized sprite and cuts it into the two halves.
  void CaptureHalves(UiPage* page, int32_t mode);
  void DeleteHalves();
  void RunCommand(int32_t row, const char* key);
};
