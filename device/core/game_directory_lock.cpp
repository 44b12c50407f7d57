/*
 * Maps a mutex name to an flock held on an open file, so that other processes see it.
 * GameDirectoryLockAcquire supplies the way to open that file and NamedFileLocks keeps the
 * descriptor under the name; the lock lasts until it is released or the descriptor closes, so the
 * system drops it when the process ends. Release needs only the name, whatever the game directory
 * is by then.
 */
#include "device/core/game_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "device/files.h"

namespace {

NamedFileLocks gLocks;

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
  // A second flock through a new descriptor would conflict with our own, so a name already held is
  // answered from the map.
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
  bool free = gLocks.Acquire(name, [&] {
    int fd = open((dir + "/" + PlainFileName(name) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A directory that cannot be written still takes a lock on itself.
    return fd >= 0 ? fd : open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  });
  if (!free) {
    fprintf(stderr, "Another copy of the game is already running on the game directory %s; this one stops.\n",
            dir.c_str());
  }
  return free;
}

void GameDirectoryLockRelease(const std::u16string& name) { gLocks.Release(name); }
