// Guarded execution in the shape of the handheld's structured exception handling: a body runs under a
// guard; when a processor fault (a bad memory access, an integer division by zero, an illegal
// instruction) or a C++ exception escapes it, the guard's filter sees the exception code, the address of
// the faulting instruction and the processor context, and then the guard's handler runs in place of the
// rest of the body.
//
// On Linux the faults arrive as signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL), handled on an alternate stack
// and carried back to the innermost guard of the faulting thread; the stack of the body is abandoned,
// as with an exception handler on the device. A fault on a thread without a guard takes the system's
// default action. The exit of the headless backend (HeadlessExit) is not an exception of the program:
// it passes through every guard.
#pragma once

#include "device/win_types.h"

constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr DWORD EXCEPTION_CPP_EXCEPTION = 0xE06D7363;  // a C++ exception that nothing caught

constexpr int EXCEPTION_EXECUTE_HANDLER = 1;

struct ExceptionInfo {
  DWORD code;
  uintptr_t address;    // the faulting instruction; 0 for a C++ exception
  const void* context;  // the processor context at the fault (a ucontext_t), or null
};

typedef intptr_t (*GuardedBody)(void* argument);
// Sees the exception; every filter of this program selects its handler (EXCEPTION_EXECUTE_HANDLER).
typedef int (*ExceptionFilter)(const ExceptionInfo* info);
typedef intptr_t (*ExceptionHandler)(void* argument);

// Runs body(argument) and returns its result; after an exception, runs filter and then
// handler(argument) and returns the handler's result. Guards nest.
intptr_t RunGuarded(GuardedBody body, void* argument, ExceptionFilter filter, ExceptionHandler handler);
