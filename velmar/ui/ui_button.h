// Buttons: Button, PushButton, MultiButton and StepButton share one class; their frames follow the kind.
//   Button, StepButton: 0 normal, 1 focused, 2 pressed.
//   PushButton: 0 up, 1 up and focused, 2 down, 3 down and focused (toggles on every press).
//   MultiButton: states of three frames (base b = 3s: b normal, b + 1 focused, b + 2 pressed); a release
//   moves to the next state, cycling back to 0 after the last.
// MultiButton and StepButton may name a group: elements "<base>1", "<base>2", ... of the same page of
// which one is shown at a time; a release shows another member (StepGroup).
#pragma once

#include "velmar/ui/ui_element.h"

class UiButton : public UiElement {
 public:
  // kind is UiKindButton, UiKindPushButton, UiKindMultiButton or UiKindStepButton.
  explicit UiButton(int32_t buttonKind);

  void Init(Sprite* newSprite, Scene* newScene, const char* newName, const char* newPageName) override;
  void Reset() override;
  void Press() override;
  void Release() override;
  void Focus() override;
  void Unfocus() override;

  // Shows the next member of the group: the member after the shown one (StepButton, by direction) or
  // the member of the current state (MultiButton). No wrap-around; missing members change nothing.
  void StepGroup();
  void SetGroupName(const char* group);

  int32_t stateBase;         // MultiButton: first frame of the current state (0, 3, 6, ...)
  int32_t lastStateIndex;    // MultiButton: last frame index / 3; 1 otherwise
  int32_t initialVisibility; // MultiButton: column 2; 1 otherwise
  char groupName[UiNameSize];
  int32_t stepDirection;     // StepButton: UiStepNext or UiStepPrevious
};
