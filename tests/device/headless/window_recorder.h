// A window procedure that records what it receives, for the window-system tests.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "device/headless/headless.h"
#include "device/time_services.h"
#include "device/window_messages.h"

struct RecordedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
};

// Everything the recorder procedure received, in order.
inline std::vector<RecordedMessage>& Received() {
  static std::vector<RecordedMessage> log;
  return log;
}

// Per-message reactions (run after recording); the result of a reaction is the procedure's result.
inline std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& Reactions() {
  static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> reactions;
  return reactions;
}


inline LRESULT RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Received().push_back(RecordedMessage{window, message, wParam, lParam, GetTickCount()});
  auto it = Reactions().find(message);
  if (it != Reactions().end()) return it->second(window, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

inline std::vector<UINT> ReceivedMessages() {
  std::vector<UINT> out;
  for (const RecordedMessage& m : Received()) out.push_back(m.message);
  return out;
}

inline void RegisterRecorderClass(const char16_t* name = u"Velmar") {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

inline HWND CreateRecorderWindow(const char16_t* title = u"Quimbel", DWORD style = WS_POPUP | WS_VISIBLE) {
  return CreateWindowExW(0, u"Velmar", title, style, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A fresh headless device with nothing recorded, no reactions and the recorder class registered.
inline void StartRecorderDevice() {
  HeadlessReset();
  Received().clear();
  Reactions().clear();
  RegisterRecorderClass();
}

// Runs the message loop until GetMessageW returns 0; returns the wParam of the quit.
inline WPARAM RunLoop() {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return m.wParam;
}
