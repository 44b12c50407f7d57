// What a program start checks of its game directory, in words a player understands: whether the game's
// archive is there and whether the save files can be written.
#pragma once

#include <string>
#include <vector>

// One line (no line end) per problem of the game directory `dir`: it cannot be read at all (with the system's
// reason, and then no other line for that same reason), no "data.zip" in it, or no file can be written there.
// Empty when all is fine. `writable`, when given, is set to whether a file could be made there.
std::vector<std::string> CheckGameDirectory(const std::string& dir, bool* writable = nullptr);
