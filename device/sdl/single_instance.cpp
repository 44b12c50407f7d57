/*
 * Gives instances of the program a per-user meeting point: a lock file claimed by name and a Unix
 * socket that carries text commands to the instance already running. InstanceListen binds the
 * socket and hands it to a detached accept thread, which starts one Serve thread per connection.
 * The sending side calls InstanceConnect, passes the descriptor to InstanceSend, and Serve turns
 * each line back into a callback. Both sides derive the path through SocketAddress, so they meet
 * only with the same title and runtime directory.
 */
#include "device/sdl/single_instance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "device/core/game_directory_lock.h"
#include "device/core/utf16.h"

namespace {

std::mutex gInstanceLock;
NamedFileLocks gLockFiles;
// Titles already passed to InstanceListen, guarded by gInstanceLock because calls may come from
// different threads.
std::set<std::u16string> gListening;

std::string RuntimeDirectory() {
  const char* dir = getenv("XDG_RUNTIME_DIR");
  if (dir != nullptr && dir[0] != 0) return dir;
  return "/tmp";
}

// A file name made of the name's letters and digits (others as '_'), unique per user.
std::string RuntimePath(const char* kind, const std::u16string& name) {
  return RuntimeDirectory() + "/velmar-" + std::to_string(getuid()) + "-" + kind + "-" + PlainFileName(name);
}

bool SocketAddress(const std::u16string& title, sockaddr_un* address) {
  std::string path = RuntimePath("window", title) + ".sock";
  // The terminating zero must fit too: with Linux's 108-byte sun_path, the longest accepted path
  // is 107 bytes.
  if (path.size() >= sizeof address->sun_path) return false;
  memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Owns the client descriptor and closes it on exit. Callbacks run on this connection's thread, so
// those from two connections can overlap.
void Serve(int client, InstanceCommands commands) {
  std::string pending;
  char buf[256];
  ssize_t n;
  while ((n = read(client, buf, sizeof buf)) > 0) {
    pending.append(buf, static_cast<size_t>(n));
    size_t eol;
    // A read can end mid-line: "front\npo" runs front and keeps "po" until the rest arrives.
    while ((eol = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      unsigned long long m = 0, w = 0;
      long long l = 0;
      if (line == "front") {
        if (commands.bringToFront) commands.bringToFront();
      } else if (sscanf(line.c_str(), "post %llu %llu %lld", &m, &w, &l) == 3) {
        // All three numbers must parse; L is read as signed, so "post 5 1 -2" passes -2.
        if (commands.post) commands.post(static_cast<UINT>(m), static_cast<WPARAM>(w), static_cast<LPARAM>(l));
      }
    }
    if (pending.size() > 4096) break;  // no line is that long: not one of ours
  }
  close(client);
}

}  // namespace

bool InstanceLockAcquire(const std::u16string& name) {
  return gLockFiles.Acquire(name, [&] {
    // Never made or locked through a link (the runtime folder may be the shared /tmp).
    const std::string path = RuntimePath("mutex", name) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW makes open fail with ELOOP when the final path component is a symbolic link.
    if (fd < 0 && errno == ELOOP) {
      fprintf(stderr,
              "The lock file %s is a link, which is not followed; only the game directory's lock keeps copies "
              "apart.\n",
              path.c_str());
    }
    return std::vector<int>{fd};
  });
}

void InstanceLockRelease(const std::u16string& name) { gLockFiles.Release(name); }

void InstanceListen(const std::u16string& title, InstanceCommands commands) {
  {
    std::lock_guard<std::mutex> lock(gInstanceLock);
    if (!gListening.insert(title).second) return;
  }
  sockaddr_un address;
  if (!SocketAddress(title, &address)) return;
  int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0) return;
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // A socket file left by an instance that ended: nobody answers on it, so it may go.
    int probe = InstanceConnect(title);
    if (probe >= 0) {
      close(probe);
      close(server);
      return;
    }
    unlink(address.sun_path);
    if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(server);
      return;
    }
  }
  if (listen(server, 4) != 0) {
    close(server);
    return;
  }
  // The descriptor and callbacks are captured by value because this thread outlives the call.
  std::thread([server, commands] {
    for (;;) {
      int client = accept(server, nullptr, nullptr);
      if (client < 0) {
        // These errors concern one interrupted or dropped connection, so accepting goes on; others
        // end the listener.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        close(server);
        return;
      }
      std::thread(Serve, client, commands).detach();
    }
  }).detach();
}

// The caller owns the returned descriptor and must close it.
int InstanceConnect(const std::u16string& title) {
  sockaddr_un address;
  if (!SocketAddress(title, &address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool InstanceSend(int connection, const std::string& line) {
  std::string text = line + "\n";
  // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
  // the process; a partial send also counts as failure.
  return send(connection, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}
