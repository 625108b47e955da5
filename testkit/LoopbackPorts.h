// Loopback ports for the link tests: the port a listening socket got, and a
// port held by "another program".
#pragma once

#include "testkit/TestSockets.h"  // LocalPort

namespace burnwise::test {

// A loopback port that a socket of this process listens on.
class TakenPort {
 public:
  TakenPort() : socket_(BoundLoopbackSocket()) {
    if (socket_ != kNoSocket && ::listen(socket_, 1) == 0) port_ = LocalPort(socket_);
  }
  ~TakenPort() {
    if (socket_ != kNoSocket) CloseSocket(socket_);
  }
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;
  int Port() const { return port_; }

 private:
  SocketHandle socket_;
  int port_ = 0;
};

}  // namespace burnwise::test
