// Loopback sockets for tests on POSIX sockets and on Windows Sockets: the
// few calls that differ, and the ports tests ask for.
//
//   int port = burnwise::test::FreeTcpPort();   // free a moment ago
//   int bound = burnwise::test::LocalPort(s);   // the port a socket is bound to
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace burnwise::test {

#if defined(_WIN32)
using SocketHandle = SOCKET;
inline constexpr SocketHandle kNoSocket = INVALID_SOCKET;
// Windows Sockets are started once for the test process.
inline bool SocketsStarted() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
inline void CloseSocket(SocketHandle s) { ::closesocket(s); }
inline constexpr int kSendNoSignal = 0;  // Windows raises no signal for a gone peer
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
inline bool SocketsStarted() { return true; }
inline void CloseSocket(SocketHandle s) { ::close(s); }
inline constexpr int kSendNoSignal = MSG_NOSIGNAL;
#endif

// The loopback port a bound socket has; 0 when it has none.
inline int LocalPort(SocketHandle s) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

// A new TCP socket bound to a free loopback port; kNoSocket on failure.
inline SocketHandle BoundLoopbackSocket() {
  if (!SocketsStarted()) return kNoSocket;
  const SocketHandle s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == kNoSocket) return kNoSocket;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    CloseSocket(s);
    return kNoSocket;
  }
  return s;
}

// A loopback TCP port that no one listened on a moment ago.
inline int FreeTcpPort() {
  const SocketHandle s = BoundLoopbackSocket();
  if (s == kNoSocket) return 0;
  const int port = LocalPort(s);
  CloseSocket(s);
  return port;
}

}  // namespace burnwise::test
