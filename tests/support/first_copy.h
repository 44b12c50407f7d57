// A first copy of the game for single-instance tests: another process that holds the instance lock for a
// title in a runtime folder and answers on that title's window socket, as a running copy does. Each call it
// hears is written to a pipe: "F" for one to come to the front, "P<message>,<wparam>,<lparam>;" for a post.
#pragma once

#include <sys/types.h>

#include <string>

struct FirstCopy {
  pid_t pid = -1;
  int heard = -1;  // the read end of what it heard
};

// Starts it with XDG_RUNTIME_DIR = runtime and waits until it holds the lock and listens. False (and the
// process stopped) when it could not start or did not take the lock.
bool StartFirstCopy(const std::string& runtime, const std::u16string& title, FirstCopy* copy);

// Kills it and closes the pipe.
void StopFirstCopy(FirstCopy* copy);
