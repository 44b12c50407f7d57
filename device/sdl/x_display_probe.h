// Whether the X display that DISPLAY names answers, asked before SDL's video start. The X library waits for
// the server's first reply with no time limit, so a server that takes the connection and never answers (a
// stopped server, a forwarded connection whose other end is gone) would hold the start for as long as it
// lives. The probe reaches the server as the X library does (the local sockets, then TCP port 6000 + the
// display's number), sends the protocol's connection-setup request and waits a bounded time for any reply;
// any reply, a refusal included, means the server answers, and SDL then makes the real connection.
#pragma once

#include <string>

enum class XDisplayAnswer {
  Answers,      // a connection was taken and the server replied (or closed it)
  Silent,       // a connection was taken (or is still being made) and nothing came back in time
  Unreachable,  // no address of the display took a connection: the X library fails at once as well
  NotProbed,    // a display name the probe does not read (DECnet, a socket path): left to the X library
};

// Where the X library looks for a display: its local sockets (unix) or a host's TCP port.
struct XDisplayAddress {
  bool local = false;  // the display's unix sockets (abstract name first, then the file)
  bool tcp = false;    // TCP port 6000 + number on host ("localhost" for a local display's fallback)
  std::string host;
  int number = 0;
};

// Reads an X display name, [protocol/][host]:number[.screen], as the X library does: an empty host or
// "unix" is the local display (reached over TCP to localhost when its sockets are not there), a host in
// brackets is an IPv6 address. Returns false for a name it does not read.
bool ParseXDisplayName(const std::string& name, XDisplayAddress* address);

// Asks the display named `name` for its connection-setup reply, waiting at most timeLimitMs in all.
XDisplayAnswer ProbeXDisplay(const std::string& name, int timeLimitMs);
