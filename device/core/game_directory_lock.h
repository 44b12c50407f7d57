// The lock that keeps two copies of the program off one game directory (and so off one set of save files),
// whatever else tells them apart: an advisory lock on the game directory itself (which cannot be removed while
// it holds the game's files, so deleting the lock file lets no second copy in) and on "<name>.lock" beside it.
// Both backends take it with the named single-instance mutex of a program run.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Advisory locks held by this process, one per mutex name, each on the files it opens once.
class NamedFileLocks {
 public:
  // Holds the lock for `name` on every file `open` returns (-1 for a place with no file: skipped); true when
  // held (now or already) or when no file takes a lock (no place for one: run as if alone), false when another
  // process holds any of them (then none is kept).
  bool Acquire(const std::u16string& name, const std::function<std::vector<int>()>& open);
  void Release(const std::u16string& name);

 private:
  std::mutex mutex;
  std::map<std::u16string, std::vector<int>> files;
};

// The name's letters and digits, the others as '_': a name that is safe in a file name.
std::string PlainFileName(const std::u16string& name);

// Takes the lock for a mutex name in the current game directory; false when another process holds it. Where
// the lock cannot be taken at all (no such directory), the program runs as if alone. A link in the lock file's
// place is never followed: the lock is then held on the directory alone, and stderr says so.
bool GameDirectoryLockAcquire(const std::u16string& name);
void GameDirectoryLockRelease(const std::u16string& name);
