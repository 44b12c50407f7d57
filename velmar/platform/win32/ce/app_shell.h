// The program's entry on the handheld: it checks that the device can run the game, lets only one
// instance run, creates the one full-screen main window, starts the power thread and runs the message
// loop. It also owns the engine's start-up and shutdown: the file system and the two resource caches,
// then the game's own hooks.
#pragma once

#include <cstdint>

#include "device/win_types.h"
#include "velmar/system/quit_request.h"

// Window class and title; the single-instance mutex is named after the title.
constexpr const char16_t* MainWindowClassName = u"Velmar";
constexpr const char16_t* MainWindowTitle = u"Quimbel";

// Handle of the single-instance mutex, null when none was created.
extern HANDLE gInstanceMutex;
// Set by a restart command; read when the message loop has ended.
extern int32_t gRestartPending;

// Runs the shell; returns 0. Only the instance is used.
int WinMainBody(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
// The exported entry: the same body.
int MyWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

// Creates the file system and the two caches, then returns GameStartup() (non-zero = success).
int32_t EngineStartup();
// Returns GameShutdown(), then destroys what EngineStartup made and clears the globals.
int32_t EngineShutdown();
