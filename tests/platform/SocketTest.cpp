// Sockets through the platform layer: the calls and error numbers that the
// link's log lines show must be the Windows Sockets ones on every system.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Socket.h"

namespace {

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data{};
    ASSERT_EQ(platform::WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { platform::WSACleanup(); }

  // A loopback TCP socket bound to `port`, or the invalid socket.
  static SOCKET BoundTo(int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* result = nullptr;
    if (platform::getaddrinfo("127.0.0.1", std::to_string(port).c_str(), &hints, &result) != 0) {
      return INVALID_SOCKET;
    }
    SOCKET s = platform::socket(result->ai_family, result->ai_socktype, result->ai_protocol);
    if (s != INVALID_SOCKET &&
        platform::bind(s, result->ai_addr, static_cast<int>(result->ai_addrlen)) == SOCKET_ERROR) {
      lastBindError = platform::WSAGetLastError();
      platform::closesocket(s);
      s = INVALID_SOCKET;
    }
    platform::freeaddrinfo(result);
    return s;
  }
  static inline int lastBindError = 0;
};

TEST_F(SocketTest, BindingAPortThatIsListenedOnFailsWithAddressInUse) {
  // The first free port of a range nobody here uses on purpose.
  SOCKET first = INVALID_SOCKET;
  int port = 0;
  for (int p = 47000; p < 47200 && first == INVALID_SOCKET; ++p) {
    first = BoundTo(p);
    port = p;
  }
  ASSERT_NE(first, INVALID_SOCKET);
  ASSERT_EQ(platform::listen(first, 1), 0);

  lastBindError = 0;
  EXPECT_EQ(BoundTo(port), INVALID_SOCKET);
  EXPECT_EQ(lastBindError, 10048);  // WSAEADDRINUSE, as the bind failure line shows it
  platform::closesocket(first);
}

}  // namespace
