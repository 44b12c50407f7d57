/*
 * Pairs the words of a page file with their numbers and keeps names within UiNameSize. Formatting
 * and copying both cut what does not fit and end in a terminator, so a long name is compared in
 * its cut form later on.
 */
#include "velmar/ui/ui_page_file.h"

#include <cstdio>
#include <cstring>

// Words for different columns share numbers: SPRITE, CENTER, SHOW and CHANGEPAGE are each 1, so a
// value has a meaning only together with its column. UiKeywordCount has to grow with the table,
// which keeps its last row for the null end.
IniConstant gUiKeywordTable[UiKeywordCount + 1] = {
    {"SPRITE", UiFileSprite, IniHashUnset},
    {"BUTTON", UiFileButton, IniHashUnset},
    {"PUSHBUTTON", UiFilePushButton, IniHashUnset},
    {"MULTIBUTTON", UiFileMultiButton, IniHashUnset},
    {"STEPBUTTON", UiFileStepButton, IniHashUnset},
    {"SLIDER", UiFileSlider, IniHashUnset},
    {"TEXT", UiFileText, IniHashUnset},
    {"CENTER", 1, IniHashUnset},
    {"JUSTIFY", 2, IniHashUnset},
    {"NEXTTEXT", UiStepNext, IniHashUnset},
    {"PREVTEXT", UiStepPrevious, IniHashUnset},
    {"SHOW", 1, IniHashUnset},
    {"HIDE", 0, IniHashUnset},
    {"TRUE", 1, IniHashUnset},
    {"FALSE", 0, IniHashUnset},
    {"FADE_EFFECT", UiTransitionFade, IniHashUnset},
    {"ALPHA_EFFECT", UiTransitionAlpha, IniHashUnset},
    {"SCROLLRIGHT_EFFECT", UiTransitionScrollRight, IniHashUnset},
    {"SCROLLLEFT_EFFECT", UiTransitionScrollLeft, IniHashUnset},
    {"SCROLLUP_EFFECT", UiTransitionScrollUp, IniHashUnset},
    {"SCROLLDOWN_EFFECT", UiTransitionScrollDown, IniHashUnset},
    {"HCONNECT_EFFECT", UiTransitionHConnect, IniHashUnset},
    {"VCONNECT_EFFECT", UiTransitionVConnect, IniHashUnset},
    {"HBREAK_EFFECT", UiTransitionHBreak, IniHashUnset},
    {"VBREAK_EFFECT", UiTransitionVBreak, IniHashUnset},
    {"CHANGEPAGE", UiCommandChangePage, IniHashUnset},
    {"SETPHASE", UiCommandSetPhase, IniHashUnset},
    {"INCPHASE", UiCommandIncPhase, IniHashUnset},
    {"PLAYANIM", UiCommandPlayAnim, IniHashUnset},
    {"STOPANIM", UiCommandStopAnim, IniHashUnset},
    {"SETPOS", UiCommandSetPos, IniHashUnset},
    {"INCPOS", UiCommandIncPos, IniHashUnset},
    {"BLENDPOS", UiCommandBlendPos, IniHashUnset},
    {"SETALPHA", UiCommandSetAlpha, IniHashUnset},
    {"BLENDALPHA", UiCommandBlendAlpha, IniHashUnset},
    {"SETZOOM", UiCommandSetZoom, IniHashUnset},
    {"BLENDZOOM", UiCommandBlendZoom, IniHashUnset},
    {"SETTEXT", UiCommandSetText, IniHashUnset},
    {nullptr, 0, 0},
};

// The page name "PAGE_MAIN" and position 2 give "PAGE_MAIN_FOCUS2". With a one-digit position,
// page names of up to 24 characters keep the whole suffix.
void FormatFocusScriptName(char (&out)[UiNameSize], const char* pageName, int32_t position) {
  // snprintf cuts a long page name and always terminates.
  std::snprintf(out, UiNameSize, "%s_FOCUS%d", pageName != nullptr ? pageName : "", position);
}

int32_t IsPageSectionName(const char* sectionName) {
  // The text may stand anywhere in the name: "MY_PAGE_1" passes, "page_1" does not.
  return sectionName != nullptr && sectionName[0] != 0 && std::strstr(sectionName, "PAGE_") != nullptr ? 1 : 0;
}

void CopyUiName(char (&out)[UiNameSize], const char* name) {
  uint32_t i = 0;
  if (name != nullptr) {
    // i stops at 31 at the latest, which leaves out[31] for the terminator.
    for (; i + 1 < UiNameSize && name[i] != 0; ++i) out[i] = name[i];
  }
  out[i] = 0;
}
