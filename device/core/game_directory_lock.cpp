#include "device/core/game_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "device/files.h"

namespace {

NamedFileLocks gLocks;

// The lock file "<dir>/<file>", opened (made when missing) without following a link in its place: nothing is
// made or locked where a link leads, and a pipe or device there does not stall the start. -1 when something
// other than a regular file holds the name (stderr says why) or none can be made; the directory's own lock
// stands then.
int OpenLockFile(const std::string& dir, const std::string& file) {
  const std::string path = dir + "/" + file;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  struct stat st;
  if (fd >= 0) {
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    close(fd);
  }
  // What holds the name, if anything (a directory that cannot be written has nothing there to tell of).
  const char* refused = nullptr;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      refused = "is a link, which is not followed";
    } else if (!S_ISREG(st.st_mode)) {
      refused = "is not a regular file";
    }
  }
  if (refused != nullptr) {
    fprintf(stderr, "The lock file %s %s; the lock is taken on the game directory itself.\n", path.c_str(),
            refused);
  }
  return -1;
}

// The game directory itself holds the lock first: it cannot be removed while it holds the game's files, so a
// lock file deleted while a copy runs lets no second copy in. The file beside it is locked too, for whatever
// looks there. A directory that cannot be written still takes a lock on itself.
std::vector<int> OpenLockPlaces(const std::string& dir, const std::string& file) {
  std::vector<int> places;
  places.push_back(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  places.push_back(OpenLockFile(dir, file));
  return places;
}

}  // namespace

std::string PlainFileName(const std::u16string& name) {
  std::string safe;
  for (char16_t c : name) {
    bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    safe += plain ? static_cast<char>(c) : '_';
  }
  return safe;
}

bool NamedFileLocks::Acquire(const std::u16string& name, const std::function<std::vector<int>()>& open) {
  std::lock_guard<std::mutex> lock(mutex);
  if (files.count(name) != 0) return true;
  std::vector<int> held;
  bool free = true;
  for (int fd : open()) {
    if (fd < 0) continue;
    if (free && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held.push_back(fd);
      continue;
    }
    // Held by another process; a file that takes no lock at all (EWOULDBLOCK aside) is no place for one.
    if (free && errno == EWOULDBLOCK) free = false;
    close(fd);
  }
  if (!free) {
    for (int fd : held) close(fd);
    return false;
  }
  files[name] = held;
  return true;
}

void NamedFileLocks::Release(const std::u16string& name) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = files.find(name);
  if (it == files.end()) return;
  for (int fd : it->second) {
    flock(fd, LOCK_UN);
    close(fd);
  }
  files.erase(it);
}

bool GameDirectoryLockAcquire(const std::u16string& name) {
  const std::string dir = DeviceGameDirectory();
  bool free = gLocks.Acquire(name, [&] { return OpenLockPlaces(dir, PlainFileName(name) + ".lock"); });
  if (!free) {
    fprintf(stderr, "Another copy of the game is already running on the game directory %s; this one stops.\n",
            dir.c_str());
  }
  return free;
}

void GameDirectoryLockRelease(const std::u16string& name) { gLocks.Release(name); }
