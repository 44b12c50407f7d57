#include "device/core/game_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "device/files.h"

namespace {

std::mutex gLocksLock;
std::map<std::u16string, int> gLocks;

}  // namespace

std::string PlainFileName(const std::u16string& name) {
  std::string safe;
  for (char16_t c : name) {
    bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    safe += plain ? static_cast<char>(c) : '_';
  }
  return safe;
}

bool GameDirectoryLockAcquire(const std::u16string& name) {
  std::lock_guard<std::mutex> lock(gLocksLock);
  if (gLocks.count(name) != 0) return true;
  const std::string dir = DeviceGameDirectory();
  int fd = open((dir + "/" + PlainFileName(name) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A directory that cannot be written still takes a lock on itself.
  if (fd < 0) fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    fprintf(stderr, "Another copy of the game is already running on the game directory %s; this one stops.\n",
            dir.c_str());
    return false;
  }
  gLocks[name] = fd;
  return true;
}

void GameDirectoryLockRelease(const std::u16string& name) {
  std::lock_guard<std::mutex> lock(gLocksLock);
  auto it = gLocks.find(name);
  if (it == gLocks.end()) return;
  flock(it->second, LOCK_UN);
  close(it->second);
  gLocks.erase(it);
}
