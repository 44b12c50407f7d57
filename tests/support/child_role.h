// A second process for a test: the test program started again (through the emulator in an emulated run)
// to play one role before any test runs, instead of a fork. A fork of a program that already has threads
// (the SDL backend's, the single-instance listener's) leaves the child with locks nobody will release, and
// qemu-user cannot fork such a program at all.
//
// A test file registers its roles when it is loaded and starts one by name; the role gets the arguments
// given to StartChildRole (file descriptors travel as numbers: pipes made without O_CLOEXEC stay open
// across the start) and this process's environment, and the child ends when the role returns.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

using ChildRole = void (*)(const std::vector<std::string>& args);

// Registers role under name (a name registered twice in one program stops it); returns true, so that a file
// can register with a namespace-scope constant.
bool RegisterChildRole(const char* name, ChildRole role);

// Starts the test program again to play the registered role name with args. Returns the child's process
// id, or -1 when it could not start.
pid_t StartChildRole(const char* name, const std::vector<std::string>& args);
