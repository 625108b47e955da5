// Loopback sockets for tests on POSIX sockets and on Windows Sockets: the
// few calls that differ, and the ports tests ask for.
//
//   int port = burnwise::test::FreeTcpPort();   // free, and this test process's alone
//   int bound = burnwise::test::LocalPort(s);   // the port a socket is bound to
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileLock.h"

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

// A new TCP socket bound to this loopback port (0: a free one the system
// picks); kNoSocket on failure.
inline SocketHandle BoundLoopbackSocket(int port = 0) {
  if (!SocketsStarted()) return kNoSocket;
  const SocketHandle s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == kNoSocket) return kNoSocket;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<unsigned short>(port));
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    CloseSocket(s);
    return kNoSocket;
  }
  return s;
}

// Whether a loopback TCP port can be bound now.
inline bool PortBindable(int port) {
  const SocketHandle s = BoundLoopbackSocket(port);
  if (s == kNoSocket) return false;
  CloseSocket(s);
  return true;
}

// The ports FreeTcpPort hands out lie below the range that the system takes
// its own from (a bind to port 0, the local end of a connection), so that no
// port the system picks can be one of them.
inline constexpr int kFirstTestPort = 20000;
inline constexpr int kTestPortCount = 10000;

// A loopback TCP port that no one listens on, for this test process alone:
// each port handed out is locked, for the life of the process, through a
// file that every test process on the machine looks at, so that test
// programs running at the same time (ctest -j, another clone's run) never
// get the same one; a port that cannot be bound now is passed over. 0 when
// none is left.
inline int FreeTcpPort() {
  static std::mutex m;
  static std::vector<std::unique_ptr<platform::FileLock>> held;
  static size_t next = std::hash<std::string>{}(platform::CurrentProcessIdText()) % kTestPortCount;
  std::lock_guard<std::mutex> lock(m);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "burnwise-test-ports";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int tried = 0; tried < kTestPortCount; ++tried) {
    const int port = kFirstTestPort + static_cast<int>(next);
    next = (next + 1) % kTestPortCount;
    auto portLock = std::make_unique<platform::FileLock>();
    std::string holder;
    const auto file = dir / (std::to_string(port) + ".lock");
    if (portLock->Take(file.string(), holder) != platform::FileLock::Result::kTaken) continue;
    if (!PortBindable(port)) continue;
    held.push_back(std::move(portLock));
    return port;
  }
  return 0;
}

}  // namespace burnwise::test
