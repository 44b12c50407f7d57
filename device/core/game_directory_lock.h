// The lock that keeps two copies of the program off one game directory (and so off one set of save files),
// whatever else tells them apart: an advisory lock on "<name>.lock" in the game directory, or on the
// directory itself where no file can be made there. Both backends take it with the named single-instance
// mutex of a program run.
#pragma once

#include <string>

// The name's letters and digits, the others as '_': a name that is safe in a file name.
std::string PlainFileName(const std::u16string& name);

// Takes the lock for a mutex name in the current game directory; false when another process holds it. Where
// the lock cannot be taken at all (no such directory), the program runs as if alone.
bool GameDirectoryLockAcquire(const std::u16string& name);
void GameDirectoryLockRelease(const std::u16string& name);
