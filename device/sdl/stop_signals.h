// SIGINT and SIGTERM while the desktop backend reaches the display. SDL's own handlers, put in place when its
// events start, only note the signal for an event loop to turn into a close of the game; while SDL connects to
// the display and opens the window, a wait the X library cannot cut short, nothing reads that note. For as long
// as a StopSignalsEndProgram lives the two signals end the program at once, by the signal, as their default
// does; the handlers found (SDL's) are put back when it ends. A signal the program was started with ignored (a
// job in the background of a shell) stays ignored.
#pragma once

#include <signal.h>

class StopSignalsEndProgram {
 public:
  StopSignalsEndProgram();
  ~StopSignalsEndProgram();
  StopSignalsEndProgram(const StopSignalsEndProgram&) = delete;
  StopSignalsEndProgram& operator=(const StopSignalsEndProgram&) = delete;

 private:
  struct sigaction saved_[2];
  bool replaced_[2] = {false, false};
};
