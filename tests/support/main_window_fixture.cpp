/*
 * Opens the main window through the global gMainWindow and closes it and display surfaces again;
 * both closing functions clear the pointer they used, so a repeated call does nothing.
 */
#include "tests/support/main_window_fixture.h"

#include "velmar/system/fatal_error.h"

HWND OpenMainWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Velmar";
  RegisterClassW(&wc);
  gMainWindow = CreateWindowExW(0, u"Velmar", u"Quimbel", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  return gMainWindow;
}

void CloseMainWindow() {
  if (gMainWindow != nullptr) DestroyWindow(gMainWindow);
  gMainWindow = nullptr;
}

void CloseDisplaySurface(DisplaySurface*& surface) {
  if (surface == nullptr) return;
  surface->Close();
  delete surface;
  surface = nullptr;
}
