#include "device/core/game_directory_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::vector<std::string> CheckGameDirectory(const std::string& dir, bool* writable) {
  std::vector<std::string> problems;
  struct stat info;
  const bool found = stat((dir + "/data.zip").c_str(), &info) == 0;
  const int lookError = found ? 0 : errno;
  const bool unreadable = !found && lookError != ENOENT && lookError != ENOTDIR;
  if (unreadable) {
    // The folder itself may not be looked into (EACCES and the like): that is its one problem, and the
    // archive in it is not called missing.
    problems.push_back("The game directory " + dir + " cannot be read (" + strerror(lookError) +
                       "): the game cannot open its data.zip there, nor save settings, career or high scores, "
                       "and stops at once. --game-dir=PATH names a folder you may read and write.");
  } else if (!found || !S_ISREG(info.st_mode)) {
    problems.push_back("There is no data.zip in the game directory " + dir +
                       ", so the game has no pictures or sounds and stops at once. scripts/run.sh builds it "
                       "there; --game-dir=PATH names the folder that holds it.");
  }
  // A file made and removed again, as a save file is written beside the others.
  std::string probe = dir + "/.write-check-XXXXXX";
  int fd = mkstemp(probe.data());
  bool written = fd >= 0 && write(fd, "?", 1) == 1;
  int error = errno;
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
  }
  if (writable != nullptr) *writable = written;
  // Unwritable for the same reason it is unreadable: said once already.
  if (!written && !(unreadable && error == lookError)) {
    problems.push_back("The game directory " + dir + " cannot be written (" + strerror(error) +
                       "): settings, career and high scores will not be saved, nor a report should the game "
                       "stop on an error. --game-dir=PATH names a folder you may write.");
  }
  return problems;
}
