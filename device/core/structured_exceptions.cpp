/*
 * Runs a body under a guard and turns a fault signal or a C++ exception into a call of the filter
 * and then the handler. Each RunGuarded call links a frame on its own stack into a per-thread
 * chain. The signal handler fills the innermost frame and jumps back to it, while C++ exceptions
 * arrive by ordinary catch; both ways pop the frame before the filter runs. HeadlessExit passes
 * through unhandled.
 */
#include "device/structured_exceptions.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ucontext.h>

#include "device/process.h"

namespace {

struct GuardFrame {
  sigjmp_buf jump;
  GuardFrame* outer;
  ExceptionInfo info;
  ucontext_t context;
};

thread_local GuardFrame* tInnermostGuard = nullptr;
// The alternate signal stack of each thread that entered a guard, so a stack overflow can be reported.
thread_local void* tAlternateStack = nullptr;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// SIGSEGV and SIGBUS share the default case.
DWORD CodeForSignal(int signal) {
  switch (signal) {
    case SIGFPE:
      return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case SIGILL:
      return EXCEPTION_ILLEGAL_INSTRUCTION;
    default:
      return EXCEPTION_ACCESS_VIOLATION;
  }
}

uintptr_t InstructionAddress(const siginfo_t* info, const ucontext_t* context) {
#if defined(__x86_64__)
  if (context != nullptr) return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  if (context != nullptr) return static_cast<uintptr_t>(context->uc_mcontext.pc);
#elif defined(__i386__)
  if (context != nullptr) return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_EIP]);
#elif defined(__arm__)
  if (context != nullptr) return static_cast<uintptr_t>(context->uc_mcontext.arm_pc);
#else
  (void)context;
#endif
  return reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr);
}

void FaultSignalHandler(int signal, siginfo_t* info, void* rawContext) {
  GuardFrame* frame = tInnermostGuard;
  if (frame == nullptr) {
    // Nobody guards this thread: the system's default action.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // SA_NODEFER leaves the signal unblocked here, so raise delivers it at once under the default
    // action just restored.
    raise(signal);
    return;
  }
  const ucontext_t* context = static_cast<const ucontext_t*>(rawContext);
  // The system's context lies on the stack the handler runs on, which the jump abandons. The copy
  // in the frame is still there when the filter reads it.
  if (context != nullptr) std::memcpy(&frame->context, context, sizeof(ucontext_t));
  frame->info.code = CodeForSignal(signal);
  frame->info.address = InstructionAddress(info, context);
  frame->info.context = context != nullptr ? &frame->context : nullptr;
  siglongjmp(frame->jump, 1);
}

void InstallFaultHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : kFaultSignals) {
      struct sigaction action {};
      action.sa_sigaction = FaultSignalHandler;
      sigemptyset(&action.sa_mask);
      // No deferral: the signal stays unblocked after the jump back to the guard.
      action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
      sigaction(signal, &action, nullptr);
    }
  });
  // Signal handlers belong to the process but an alternate stack to one thread, so this part stays
  // outside call_once. If malloc fails, the thread's next guard tries again.
  if (tAlternateStack == nullptr) {
    const size_t size = 64 * 1024;
    tAlternateStack = std::malloc(size);
    if (tAlternateStack != nullptr) {
      stack_t stack{};
      stack.ss_sp = tAlternateStack;
      stack.ss_size = size;
      stack.ss_flags = 0;
      sigaltstack(&stack, nullptr);
    }
  }
}

}  // namespace

intptr_t RunGuarded(GuardedBody body, void* argument, ExceptionFilter filter, ExceptionHandler handler) {
  InstallFaultHandlers();
  GuardFrame frame;
  frame.outer = tInnermostGuard;
  frame.info = ExceptionInfo{0, 0, nullptr};
  // Returns 0 on the direct call and 1 when FaultSignalHandler jumps here. The jump runs no
  // destructors for what the body had on its stack. The 0 means no signal mask is saved, which
  // SA_NODEFER makes unnecessary.
  if (sigsetjmp(frame.jump, 0) == 0) {
    tInnermostGuard = &frame;
    intptr_t result = 0;
    bool faulted = false;
    try {
      result = body(argument);
    } catch (const HeadlessExit&) {
      // The frame dies as the exception leaves, so it must be unlinked first, or a later fault
      // would jump into a dead frame.
      tInnermostGuard = frame.outer;
      throw;
    } catch (...) {
      frame.info = ExceptionInfo{EXCEPTION_CPP_EXCEPTION, 0, nullptr};
      faulted = true;
    }
    tInnermostGuard = frame.outer;
    if (!faulted) return result;
  } else {
    tInnermostGuard = frame.outer;
  }
  // The outer guard is current again, so a fault inside the filter or handler goes there. The
  // filter's result is not used: the handler always follows.
  filter(&frame.info);
  return handler(argument);
}
