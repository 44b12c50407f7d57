// The test programs of a cross build run under a user-mode emulator (VELMAR_TEST_EMULATOR, the build's
// CMAKE_CROSSCOMPILING_EMULATOR as words separated by spaces). A program of the target's processor cannot
// be started again from inside it: exec goes to the host's kernel, which does not know the format. Tests that
// start a program of the build, or take a death-test style that starts the test program again, ask here.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The command that starts `command` (a program of this build and its arguments) from a test: as given
// natively, behind the emulator's words in an emulated run. Started with execvp (the emulator is found on
// the PATH).
inline std::vector<std::string> ProgramCommand(std::vector<std::string> command) {
#ifdef VELMAR_TEST_EMULATOR
  std::istringstream words(VELMAR_TEST_EMULATOR);
  std::vector<std::string> emulated;
  for (std::string word; words >> word;) emulated.push_back(word);
  emulated.insert(emulated.end(), command.begin(), command.end());
  return emulated;
#else
  return command;
#endif
}

// The death-test style: "threadsafe" (the test program started again for the death test alone, safe beside
// other threads) natively; in an emulated run, where that start fails, "fast" (a fork of the test program).
// ctest runs every test in a process of its own, so the fork has no other thread to lose there.
inline const char* DeathTestStyle() {
#ifdef VELMAR_TEST_EMULATOR
  return "fast";
#else
  return "threadsafe";
#endif
}
