#include "tests/support/first_copy.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "device/core/utf16.h"
#include "device/sdl/single_instance.h"
#include "tests/support/child_role.h"

namespace {

// Args: the runtime folder, the title (UTF-8), the pipe to say whether it took the lock, the pipe for what
// it heard. It runs until it is killed.
const bool kFirstCopy = RegisterChildRole("first-instance", [](const std::vector<std::string>& args) {
  setenv("XDG_RUNTIME_DIR", args[0].c_str(), 1);
  const std::u16string title = Utf8ToUtf16(args[1]);
  const bool locked = InstanceLockAcquire(title);
  const int out = std::stoi(args[3]);
  InstanceListen(title, InstanceCommands{[out] { (void)!write(out, "F", 1); },
                                         [out](UINT m, WPARAM w, LPARAM l) {
                                           char line[64];
                                           const int n = snprintf(line, sizeof line, "P%u,%lu,%ld;", m,
                                                                  static_cast<unsigned long>(w),
                                                                  static_cast<long>(l));
                                           (void)!write(out, line, n);
                                         }});
  (void)!write(std::stoi(args[2]), locked ? "1" : "0", 1);
  for (;;) pause();
});

}  // namespace

bool StartFirstCopy(const std::string& runtime, const std::u16string& title, FirstCopy* copy) {
  int ready[2], heard[2];
  if (pipe(ready) != 0) return false;
  if (pipe(heard) != 0) {
    close(ready[0]);
    close(ready[1]);
    return false;
  }
  copy->pid = StartChildRole("first-instance", {runtime, Utf16ToUtf8Lossy(title.c_str()), std::to_string(ready[1]),
                                            std::to_string(heard[1])});
  // The child's ends only: a child that ends early gives an end of file instead of a wait for ever.
  close(ready[1]);
  close(heard[1]);
  copy->heard = heard[0];
  char c = 0;
  const bool locked = copy->pid >= 0 && read(ready[0], &c, 1) == 1 && c == '1';
  close(ready[0]);
  if (!locked) StopFirstCopy(copy);
  return locked;
}

void StopFirstCopy(FirstCopy* copy) {
  if (copy->pid >= 0) {
    kill(copy->pid, SIGKILL);
    waitpid(copy->pid, nullptr, 0);
    copy->pid = -1;
  }
  if (copy->heard >= 0) close(copy->heard);
  copy->heard = -1;
}
