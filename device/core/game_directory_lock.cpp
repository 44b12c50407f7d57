#include "device/core/game_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "device/files.h"

namespace {

NamedFileLocks gLocks;

// The lock file "<dir>/<file>", opened (made when missing) without following a link in its place: nothing is
// made or locked where a link leads, and a pipe or device there does not stall the start. When something other
// than a regular file holds the name, the lock is taken on the directory itself, and stderr says why.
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
  // A directory that cannot be written still takes a lock on itself.
  return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

bool NamedFileLocks::Acquire(const std::u16string& name, const std::function<int()>& open) {
  std::lock_guard<std::mutex> lock(mutex);
  if (files.count(name) != 0) return true;
  int fd = open();
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  files[name] = fd;
  return true;
}

void NamedFileLocks::Release(const std::u16string& name) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = files.find(name);
  if (it == files.end()) return;
  flock(it->second, LOCK_UN);
  close(it->second);
  files.erase(it);
}

bool GameDirectoryLockAcquire(const std::u16string& name) {
  const std::string dir = DeviceGameDirectory();
  bool free = gLocks.Acquire(name, [&] { return OpenLockFile(dir, PlainFileName(name) + ".lock"); });
  if (!free) {
    fprintf(stderr, "Another copy of the game is already running on the game directory %s; this one stops.\n",
            dir.c_str());
  }
  return free;
}

void GameDirectoryLockRelease(const std::u16string& name) { gLocks.Release(name); }
