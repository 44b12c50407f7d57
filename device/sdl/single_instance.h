// The desktop's single-instance machinery: a lock file per named mutex and a local socket per main window,
// both in the user's runtime directory (XDG_RUNTIME_DIR, else /tmp).
//
// The first instance holds the lock of its mutex name and listens on the socket of its main window's title. A
// second start finds the lock taken (the mutex is not free) and, looking for the window, connects to the
// socket: its SetForegroundWindow, SetFocus and ShowWindow then bring the first window to the front, and its
// PostMessageW posts to the first instance's window.
#pragma once

#include <functional>
#include <string>

#include "device/win_types.h"

// Takes the lock of a mutex name for this process; false when another process holds it.
bool InstanceLockAcquire(const std::u16string& name);
void InstanceLockRelease(const std::u16string& name);

// Starts listening for the window title (once per title). Commands arrive on a thread of their own.
struct InstanceCommands {
  std::function<void()> bringToFront;
  std::function<void(UINT, WPARAM, LPARAM)> post;
};
void InstanceListen(const std::u16string& title, InstanceCommands commands);

// Connects to the running instance whose main window has this title; -1 when none answers.
int InstanceConnect(const std::u16string& title);
// Sends one command line ("front" or "post M W L") on a connection; false when it failed.
bool InstanceSend(int connection, const std::string& line);
