// Asks an X display for its connection-setup reply with a time limit (see device/sdl/x_display_probe.h).
#include "device/sdl/x_display_probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd has one of `events` or the deadline passes; a signal that interrupts the wait does not end it.
short WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, RemainingMs(deadline));
    if (ready > 0) return p.revents;
    if (ready == 0 || errno != EINTR) return 0;
  }
}

enum class Reach { Refused, Connected, Waiting };

// A connection made without blocking past the deadline. Waiting: still being made when the deadline came, or
// a local server whose queue of connections is full (the X library's connect would wait for it).
Reach Connect(int fd, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  if (connect(fd, address, length) == 0) return Reach::Connected;
  if (errno == EAGAIN) return Reach::Waiting;
  if (errno != EINPROGRESS && errno != EINTR) return Reach::Refused;
  if (WaitFor(fd, POLLOUT, deadline) == 0) return Reach::Waiting;
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return Reach::Refused;
  return Reach::Connected;
}

// The connection-setup request: little-endian byte order, protocol 11.0, no authorisation. A server answers
// it with Success, Failed or Authenticate; the probe only needs to see that something comes.
XDisplayAnswer AskForSetup(int fd, Clock::time_point deadline) {
  static const unsigned char kSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (send(fd, kSetup, sizeof kSetup, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof kSetup)) {
    return XDisplayAnswer::Answers;  // the server dropped the connection: the X library fails at once too
  }
  return WaitFor(fd, POLLIN, deadline) != 0 ? XDisplayAnswer::Answers : XDisplayAnswer::Silent;
}

// Tries one address: Unreachable when it takes no connection, so that the next one is tried.
XDisplayAnswer ProbeAddress(int family, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return XDisplayAnswer::Unreachable;
  XDisplayAnswer answer = XDisplayAnswer::Unreachable;
  switch (Connect(fd, address, length, deadline)) {
    case Reach::Refused: break;
    case Reach::Waiting: answer = XDisplayAnswer::Silent; break;
    case Reach::Connected: answer = AskForSetup(fd, deadline); break;
  }
  close(fd);
  return answer;
}

// The display's unix socket, by its abstract name (abstract) or as the file in /tmp/.X11-unix.
XDisplayAnswer ProbeLocal(int number, bool abstract, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  char* name = address.sun_path + (abstract ? 1 : 0);
  if (path.size() + 1 > sizeof address.sun_path - (abstract ? 1 : 0)) return XDisplayAnswer::Unreachable;
  std::memcpy(name, path.c_str(), path.size() + 1);
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size() + (abstract ? 0 : 1));
  return ProbeAddress(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

XDisplayAnswer ProbeTcp(const std::string& host, int number, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) {
    return XDisplayAnswer::Unreachable;
  }
  XDisplayAnswer answer = XDisplayAnswer::Unreachable;
  for (addrinfo* a = found; a != nullptr && answer == XDisplayAnswer::Unreachable; a = a->ai_next) {
    answer = ProbeAddress(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
  }
  freeaddrinfo(found);
  return answer;
}

}  // namespace

bool ParseXDisplayName(const std::string& name, XDisplayAddress* address) {
  *address = XDisplayAddress{};
  std::string protocol, rest = name;
  const size_t slash = rest.rfind('/');
  if (slash != std::string::npos) {
    protocol = rest.substr(0, slash);
    rest.erase(0, slash + 1);
  }
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = rest.substr(0, colon);
  if (!host.empty() && host.back() == ':') return false;  // host::number is DECnet
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

  // The number, and the screen after a dot: digits only.
  const std::string tail = rest.substr(colon + 1);
  size_t digits = 0;
  while (digits < tail.size() && tail[digits] >= '0' && tail[digits] <= '9') ++digits;
  if (digits == 0 || digits > 5) return false;
  if (digits < tail.size()) {
    if (tail[digits] != '.' || digits + 1 == tail.size()) return false;
    for (size_t i = digits + 1; i < tail.size(); ++i) {
      if (tail[i] < '0' || tail[i] > '9') return false;
    }
  }
  address->number = std::stoi(tail.substr(0, digits));
  if (6000 + address->number > 65535) return false;

  if (protocol.empty()) {
    address->local = host.empty() || host == "unix";
    address->tcp = host != "unix";
  } else if (protocol == "unix" || protocol == "local") {
    address->local = true;
  } else if (protocol == "tcp" || protocol == "inet" || protocol == "inet6") {
    address->tcp = true;
  } else {
    return false;
  }
  if (address->tcp) address->host = host.empty() ? std::string("localhost") : host;
  return true;
}

XDisplayAnswer ProbeXDisplay(const std::string& name, int timeLimitMs) {
  XDisplayAddress address;
  if (!ParseXDisplayName(name, &address)) return XDisplayAnswer::NotProbed;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
  XDisplayAnswer answer = XDisplayAnswer::Unreachable;
  if (address.local) {
    // The X library tries the abstract name first on Linux, then the file.
    for (bool abstract : {true, false}) {
      if (answer == XDisplayAnswer::Unreachable) answer = ProbeLocal(address.number, abstract, deadline);
    }
  }
  if (answer == XDisplayAnswer::Unreachable && address.tcp) answer = ProbeTcp(address.host, address.number, deadline);
  return answer;
}
