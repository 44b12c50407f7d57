// The lock that keeps two copies of the program off one game directory (and so off one set of save files),
// whatever else tells them apart: an advisory lock on "<name>.lock" in the game directory, or on the
// directory itself where no file can be made there. Both backends take it with the named single-instance
// mutex of a program run.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

// Advisory locks held by this process, one per mutex name, each on a file it opens once.
class NamedFileLocks {
 public:
  // Holds the lock for `name` on the file `open` returns; true when held (now or already) or when `open` gives
  // no file (no place for a lock: run as if alone), false when another process holds it.
  bool Acquire(const std::u16string& name, const std::function<int()>& open);
  void Release(const std::u16string& name);

 private:
  std::mutex mutex;
  std::map<std::u16string, int> files;
};

// The name's letters and digits, the others as '_': a name that is safe in a file name.
std::string PlainFileName(const std::u16string& name);

// Takes the lock for a mutex name in the current game directory; false when another process holds it. Where
// the lock cannot be taken at all (no such directory), the program runs as if alone. A link in the lock file's
// place is never followed: the lock is then taken on the directory itself, and stderr says so.
bool GameDirectoryLockAcquire(const std::u16string& name);
void GameDirectoryLockRelease(const std::u16string& name);
