// A stand-in X display server on loopback, for tests of how the program reaches its display. It listens at a
// free display number N: TCP port 6000 + N on 127.0.0.1, or the abstract unix socket name that the X library
// tries first for ":N" (in no folder, so nothing is left behind). The first `answered` connections are
// answered with the X protocol's refusal, after their connection-setup request (or hung up on at once); every
// later one is taken and held without a word, as by a stopped server.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackDisplay {
 public:
  enum class Reply { Refusal, HangUp };

  LoopbackDisplay(bool tcp, int answered, Reply reply = Reply::Refusal);
  ~LoopbackDisplay();
  LoopbackDisplay(const LoopbackDisplay&) = delete;
  LoopbackDisplay& operator=(const LoopbackDisplay&) = delete;

  bool Listening() const { return fd_ >= 0; }
  int Number() const { return number_; }
  // The display's name for DISPLAY: "127.0.0.1:N" or ":N".
  std::string Name() const;
  // The bytes the last answered connection sent before its answer.
  std::string LastRequest();
  // Waits until a connection is held unanswered, at most limitMs; true when one is.
  bool WaitForHeldConnection(int limitMs);

 private:
  void Serve();

  bool tcp_;
  int answered_;
  Reply reply_;
  int fd_ = -1;
  int number_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> held_{0};
  std::vector<int> heldFds_;
  std::mutex mutex_;
  std::string request_;
  std::thread thread_;
};
