// Running a piece of a test as a plain user: the superuser reads and writes anywhere, so a test of a file or
// folder the player may not use switches a child process to the user nobody first (when the suite runs as
// root, as the test command on CI does).
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

// The user and group the child becomes.
constexpr uid_t PlainUserId = 65534;
constexpr gid_t PlainGroupId = 65534;

// Drops the superuser's rights for good (its supplementary groups included); a plain user stays as it is.
// Returns false when the switch failed. Call it in a child process only.
inline bool BecomePlainUser() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(PlainGroupId) == 0 && setuid(PlainUserId) == 0;
}
