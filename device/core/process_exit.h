// The exit of the process on the headless backend. ExitProcess (device/process.h) throws HeadlessExit from
// the call there; core lets it pass: a thread made by CreateThread ends with its code, and a structured-
// exception guard never takes it for a fault of the program. Tests see it through device/headless/headless.h.
#pragma once

#include "device/win_types.h"

// Thrown by ExitProcess on the headless backend (unless a test installed its own exit handler).
struct HeadlessExit {
  UINT code;
};
