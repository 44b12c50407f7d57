// The X display probe: display names read as the X library reads them, and servers on loopback that answer,
// hang up, never answer or are not there.
#include "device/sdl/x_display_probe.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/loopback_display.h"

namespace {

TEST(XDisplayName, IsReadAsTheXLibraryReadsIt) {
  struct Case {
    const char* name;
    bool read;
    bool local, tcp;
    const char* host;
    int number;
  };
  const Case cases[] = {
      {":0", true, true, true, "localhost", 0},
      {":12.1", true, true, true, "localhost", 12},
      {"unix:3", true, true, false, "", 3},
      {"unix/:4", true, true, false, "", 4},
      {"127.0.0.1:47", true, false, true, "127.0.0.1", 47},
      {"tcp/box.example:2.0", true, false, true, "box.example", 2},
      {"[::1]:5", true, false, true, "::1", 5},
      {"tcp/:6", true, false, true, "localhost", 6},
      {"box::0", false, false, false, "", 0},  // DECnet
      {"ftp/box:0", false, false, false, "", 0},
      {":", false, false, false, "", 0},
      {":x", false, false, false, "", 0},
      {":1.", false, false, false, "", 0},
      {":1.a", false, false, false, "", 0},
      {":1a", false, false, false, "", 0},
      {"box", false, false, false, "", 0},
      {":59535", true, true, true, "localhost", 59535},
      {":59536", false, false, false, "", 0},  // no TCP port for it
      {"", false, false, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XDisplayAddress address;
    ASSERT_EQ(ParseXDisplayName(c.name, &address), c.read);
    if (!c.read) {
      EXPECT_EQ(ProbeXDisplay(c.name, 100), XDisplayAnswer::NotProbed);
      continue;
    }
    EXPECT_EQ(address.local, c.local);
    EXPECT_EQ(address.tcp, c.tcp);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.number, c.number);
  }
}

// A connection that is taken and never answered is Silent once the time limit passes; one that is answered,
// even with a refusal, or dropped, is not; an address that takes no connection is Unreachable. Over TCP by
// address, and through the local socket for ":N".
TEST(XDisplayProbe, ASilentServerIsToldFromOneThatAnswersOrHangsUpOrIsNotThere) {
  constexpr int kAlways = 1000;
  struct Case {
    const char* what;
    bool tcp;
    int answered;
    LoopbackDisplay::Reply reply;
    XDisplayAnswer answer;
  };
  const Case cases[] = {
      {"tcp, silent", true, 0, LoopbackDisplay::Reply::Refusal, XDisplayAnswer::Silent},
      {"tcp, refuses", true, kAlways, LoopbackDisplay::Reply::Refusal, XDisplayAnswer::Answers},
      {"tcp, hangs up", true, kAlways, LoopbackDisplay::Reply::HangUp, XDisplayAnswer::Answers},
      {"local, silent", false, 0, LoopbackDisplay::Reply::Refusal, XDisplayAnswer::Silent},
      {"local, refuses", false, kAlways, LoopbackDisplay::Reply::Refusal, XDisplayAnswer::Answers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackDisplay server(c.tcp, c.answered, c.reply);
    ASSERT_TRUE(server.Listening());
    EXPECT_EQ(ProbeXDisplay(server.Name(), 300), c.answer);
    if (c.answered > 0 && c.reply == LoopbackDisplay::Reply::Refusal) {
      // The connection-setup request: little-endian, protocol 11.0, no authorisation.
      EXPECT_EQ(server.LastRequest(), std::string("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
    }
  }
  // A port that is bound and not listened on refuses every connection.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length), 0);
  ASSERT_GE(ntohs(a.sin_port), 6000);
  EXPECT_EQ(ProbeXDisplay("127.0.0.1:" + std::to_string(ntohs(a.sin_port) - 6000), 300),
            XDisplayAnswer::Unreachable);
  close(fd);
}

}  // namespace
