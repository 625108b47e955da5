// Sockets through the platform layer, the same on Linux and under Wine: the
// error numbers the link's log lines show, the wake-up of blocked calls
// that ends a link, and the peer's close behind unread bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Socket.h"
#include "platform/Thread.h"

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#endif

namespace {

// Long enough for any machine; only a call that never returns reaches it.
constexpr auto kHangLimit = std::chrono::seconds(20);

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<unsigned short>(port));
  return a;
}

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data{};
    ASSERT_EQ(platform::WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override {
    for (SOCKET s : open_) platform::closesocket(s);
    platform::WSACleanup();
  }

  SOCKET Keep(SOCKET s) {
    if (s != INVALID_SOCKET) open_.push_back(s);
    return s;
  }
  void Forget(SOCKET s) { std::erase(open_, s); }

  // A socket bound to loopback `port` (0: any), or invalid with the error
  // of the bind in bindError.
  SOCKET BoundTo(int port) {
    SOCKET s = platform::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in a = Loopback(port);
    if (s != INVALID_SOCKET &&
        platform::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == SOCKET_ERROR) {
      bindError = platform::WSAGetLastError();
      platform::closesocket(s);
      return INVALID_SOCKET;
    }
    return Keep(s);
  }

  static int PortOf(SOCKET s) {
    sockaddr_in a{};
    int length = sizeof a;
    if (platform::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) return 0;
    return ntohs(a.sin_port);
  }

  SOCKET Listening() {
    SOCKET s = BoundTo(0);
    if (s != INVALID_SOCKET && platform::listen(s, 1) != 0) return INVALID_SOCKET;
    return s;
  }

  // A client connected to the listening socket, and the server's side.
  std::pair<SOCKET, SOCKET> Connected(SOCKET listening) {
    SOCKET client = Keep(platform::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    const sockaddr_in a = Loopback(PortOf(listening));
    if (::connect(client, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return {};
    return {client, Keep(platform::accept(listening, nullptr, nullptr))};
  }

  // Runs `call` on a thread that is blocked in it, wakes it, and tells
  // whether the call returned. The socket that waking hands back, if any,
  // is closed afterwards: closing it must then still succeed.
  bool ReturnsWhenWoken(SOCKET s, const std::function<void()>& call) {
    std::atomic<bool> entered{false}, returned{false};
    std::thread blocked([&] {
      entered = true;
      call();
      returned = true;
    });
    while (!entered) std::this_thread::yield();
    Forget(s);
    const SOCKET left = platform::WakeBlockedCalls(s);
    const auto limit = std::chrono::steady_clock::now() + kHangLimit;
    while (!returned && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    if (!returned) {
      blocked.detach();  // the process cannot end the call; the test has failed
      return false;
    }
    blocked.join();
    if (left != INVALID_SOCKET) {
      EXPECT_EQ(platform::closesocket(left), 0);
    }
    return true;
  }

  int bindError = 0;

 private:
  std::vector<SOCKET> open_;
};

TEST_F(SocketTest, BindingAPortThatIsListenedOnFailsWithAddressInUse) {
  const SOCKET first = Listening();
  ASSERT_NE(first, INVALID_SOCKET);
  EXPECT_EQ(BoundTo(PortOf(first)), INVALID_SOCKET);
  EXPECT_EQ(bindError, 10048);  // WSAEADDRINUSE, as the bind failure line shows it
}

TEST_F(SocketTest, WakingEndsABlockedAccept) {
  const SOCKET listening = Listening();
  ASSERT_NE(listening, INVALID_SOCKET);
  SOCKET accepted = 0;
  EXPECT_TRUE(ReturnsWhenWoken(listening,
                               [&] { accepted = platform::accept(listening, nullptr, nullptr); }));
  EXPECT_EQ(accepted, INVALID_SOCKET);
}

TEST_F(SocketTest, WakingEndsABlockedReceive) {
  const SOCKET listening = Listening();
  ASSERT_NE(listening, INVALID_SOCKET);
  const auto [client, server] = Connected(listening);
  ASSERT_NE(server, INVALID_SOCKET);
  int received = 1;
  char byte;
  EXPECT_TRUE(
      ReturnsWhenWoken(server, [&, s = server] { received = platform::recv(s, &byte, 1, 0); }));
  EXPECT_LE(received, 0);
}

// Polls PeerClosed until it says so or the limit has passed.
bool SeenClosed(SOCKET s) {
  const auto limit = std::chrono::steady_clock::now() + kHangLimit;
  while (!platform::PeerClosed(s)) {
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST_F(SocketTest, PeerCloseIsSeenOnceNothingIsLeftUnread) {
  const SOCKET listening = Listening();
  ASSERT_NE(listening, INVALID_SOCKET);
  const auto [client, server] = Connected(listening);
  ASSERT_NE(server, INVALID_SOCKET);
  ASSERT_EQ(platform::send(client, "abc", 3, 0), 3);
  EXPECT_FALSE(platform::PeerClosed(server));

  Forget(client);
  platform::closesocket(client);
#if !defined(_WIN32)
  // POSIX tells the close apart from the bytes before it; Windows Sockets
  // show it only once they have been read.
  EXPECT_TRUE(SeenClosed(server));
#endif
  char bytes[4] = {};
  EXPECT_EQ(platform::recv(server, bytes, sizeof bytes, 0), 3);
  EXPECT_STREQ(bytes, "abc");
  EXPECT_TRUE(SeenClosed(server));
}

TEST_F(SocketTest, ALinksCleanUpLeavesTheLibraryToOthers) {
  // One start and clean-up, as a simulation run makes them, inside the
  // fixture's own start: sockets still work afterwards.
  WSADATA data{};
  ASSERT_EQ(platform::WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  platform::WSACleanup();
  EXPECT_NE(Listening(), INVALID_SOCKET);
}

}  // namespace
