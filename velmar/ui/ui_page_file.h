// The layout of UI page files: the keyword table registered on the document before a file is parsed,
// the codes that its keywords stand for, and the size of the name buffers that its strings go into.
//
// A UI page file is ini text. Sections whose names contain "PAGE_" are pages: each "obj" line builds
// one element (column 0 the kind, then the columns of that kind). Every other section is a script:
// lines keyed by frame number, column 0 the command. Scripts named "<page>_FOCUS<n>" run when the n-th
// focusable element of the page gains the focus.
#pragma once

#include <cstdint>

#include "velmar/ini/ini_document.h"

// Element kinds as written in column 0 of an "obj" line (not the kinds stored in the elements).
enum UiFileKind : int32_t {
  UiFileSprite = 1,
  UiFileButton = 2,
  UiFilePushButton = 3,
  UiFileMultiButton = 4,
  UiFileStepButton = 5,
  UiFileSlider = 6,  // its picture is loaded as a plain picture; no element
  UiFileText = 7,
};

// Step directions of a STEPBUTTON (column 7).
constexpr int32_t UiStepNext = 1;
constexpr int32_t UiStepPrevious = 2;

// Page changes; 0 (and any number outside 1..10) changes at once.
enum UiTransition : int32_t {
  UiTransitionNone = 0,
  UiTransitionFade = 1,
  UiTransitionAlpha = 2,
  UiTransitionScrollRight = 3,
  UiTransitionScrollLeft = 4,
  UiTransitionScrollUp = 5,
  UiTransitionScrollDown = 6,
  UiTransitionHConnect = 7,
  UiTransitionVConnect = 8,
  UiTransitionHBreak = 9,
  UiTransitionVBreak = 10,
};

// Column 0 of a script line.
enum UiScriptCommand : int32_t {
  UiCommandChangePage = 1,
  UiCommandSetPhase = 2,
  UiCommandIncPhase = 3,
  UiCommandPlayAnim = 4,
  UiCommandStopAnim = 5,
  UiCommandSetAlpha = 6,
  UiCommandSetPos = 7,
  UiCommandIncPos = 8,
  UiCommandBlendPos = 9,
  UiCommandBlendAlpha = 10,
  UiCommandSetZoom = 11,
  UiCommandBlendZoom = 12,
  UiCommandSetText = 13,
};

// Page, element, group, command and script names: 31 characters and the terminator. Longer names
// from a file are cut to this.
constexpr uint32_t UiNameSize = 32;
// Font names of TEXT lines.
constexpr uint32_t UiFontNameSize = 64;
// Picture file names and the texts of TEXT lines.
constexpr uint32_t UiLongTextSize = 2048;

// The 38 keywords in their stored order, then the null end. Registered by UiPageManager::Load.
constexpr int32_t UiKeywordCount = 38;
extern IniConstant gUiKeywordTable[UiKeywordCount + 1];

// The page and focus-script names of the file format, formatted into a UiNameSize buffer (cut when
// too long; always terminated).
void FormatFocusScriptName(char (&out)[UiNameSize], const char* pageName, int32_t position);
// 1 when a section of this name is a page: not empty and holding "PAGE_" (with case).
int32_t IsPageSectionName(const char* sectionName);
// Copies at most UiNameSize - 1 characters and terminates; null copies as empty.
void CopyUiName(char (&out)[UiNameSize], const char* name);
