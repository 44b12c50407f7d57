/*
 * Claims the first free display number from 700 to 899 and plays a display there on its own
 * thread. The constructor binds and listens before starting that thread; Serve then takes
 * connections until the destructor sets the stop flag and joins. Tests follow progress through the
 * atomic held count and the mutex-guarded request text.
 */
#include "tests/support/loopback_display.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>

namespace {

// Binds fd to display number n; false when the address is taken.
bool BindDisplay(int fd, bool tcp, int n) {
  if (tcp) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(6000 + n));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
  // Byte 0 of sun_path stays zero, which makes the name abstract. The length counts just the bytes
  // used, since trailing zeros would become part of the name.
  std::memcpy(a.sun_path + 1, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
  // A file socket of that display would be the next one tried: a number that has one is not free.
  return access(path.c_str(), F_OK) != 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), length) == 0;
}

}  // namespace

LoopbackDisplay::LoopbackDisplay(bool tcp, int answered, Reply reply)
    : tcp_(tcp), answered_(answered), reply_(reply) {
  for (int n = 700; n < 900 && fd_ < 0; ++n) {
    fd_ = socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && BindDisplay(fd_, tcp, n) && listen(fd_, 8) == 0) {
      number_ = n;
    } else if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ >= 0) thread_ = std::thread([this] { Serve(); });
}

LoopbackDisplay::~LoopbackDisplay() {
  stop_ = true;
  // Joined before the closes below, because Serve uses fd_ and the unguarded heldFds_.
  if (thread_.joinable()) thread_.join();
  for (int c : heldFds_) close(c);
  if (fd_ >= 0) close(fd_);
}

std::string LoopbackDisplay::Name() const { return (tcp_ ? "127.0.0.1:" : ":") + std::to_string(number_); }

std::string LoopbackDisplay::LastRequest() {
  std::lock_guard<std::mutex> lock(mutex_);
  return request_;
}

bool LoopbackDisplay::WaitForHeldConnection(int limitMs) {
  for (int waited = 0; held_ == 0 && waited < limitMs; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return held_ > 0;
}

void LoopbackDisplay::Serve() {
  int taken = 0;
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // The 20 ms limit lets the loop see stop_ even when no client comes.
    if (poll(&p, 1, 20) <= 0) continue;
    const int c = accept(fd_, nullptr, nullptr);
    if (c < 0) continue;
    // With answered_ at 1, the first connection tests 0 >= 1 and is answered; the second tests 1
    // >= 1 and is held.
    if (taken++ >= answered_) {
      heldFds_.push_back(c);
      ++held_;
      continue;
    }
    if (reply_ == Reply::Refusal) {
      // The whole request first (its 12 bytes), then the refusal: Failed, no reason, protocol 11.0.
      std::string got;
      char buffer[64];
      // A stream may deliver the request in pieces. Ten seconds of silence or a closed peer ends
      // the wait early.
      while (got.size() < 12) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 10000) <= 0) break;
        const ssize_t n = read(c, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
      }
      {
        // Stored before the write, so a client that has its refusal finds the request in
        // LastRequest.
        std::lock_guard<std::mutex> lock(mutex_);
        request_ = got;
      }
      const unsigned char failed[8] = {0, 0, 11, 0, 0, 0, 0, 0};
      (void)!write(c, failed, sizeof failed);
    }
    close(c);
  }
}
