// Ends the program on SIGINT or SIGTERM during the desktop backend's start (see device/sdl/stop_signals.h).
#include "device/sdl/stop_signals.h"

namespace {

constexpr int kStopSignals[2] = {SIGINT, SIGTERM};

// Async-signal-safe calls only: the default action is put back and the signal raised again; it is delivered
// when the handler returns (the handler blocks it meanwhile) and ends the process as if never caught.
extern "C" void EndOnStopSignal(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

}  // namespace

StopSignalsEndProgram::StopSignalsEndProgram() {
  for (int i = 0; i < 2; ++i) {
    if (sigaction(kStopSignals[i], nullptr, &saved_[i]) != 0) continue;
    if (!(saved_[i].sa_flags & SA_SIGINFO) && saved_[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = EndOnStopSignal;
    sigemptyset(&action.sa_mask);
    replaced_[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

StopSignalsEndProgram::~StopSignalsEndProgram() {
  for (int i = 0; i < 2; ++i) {
    if (replaced_[i]) sigaction(kStopSignals[i], &saved_[i], nullptr);
  }
}
