// Client side of the Burnwise link: one TCP connection that sends messages
// ending in 0x03 and reads greeting and answers with bounded waits.
// Header-only so that tests can use it without linking anything. The few
// socket calls that differ between POSIX and Windows Sockets are in
// namespace sockets below; the rest is the same on both.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace burnwise::client {

namespace sockets {
#if defined(_WIN32)
using Handle = SOCKET;
inline constexpr Handle kNone = INVALID_SOCKET;
inline constexpr int kInterrupted = WSAEINTR;
inline constexpr int kWouldBlock = WSAEWOULDBLOCK;
inline constexpr int kInProgress = WSAEWOULDBLOCK;
inline constexpr int kTimedOut = WSAETIMEDOUT;
inline constexpr int kNoSignal = 0;  // Windows raises no signal for a gone peer
inline int LastError() { return WSAGetLastError(); }
inline std::string ErrorText(int code) { return "socket error " + std::to_string(code); }
// Windows Sockets must be started once per process before the first call.
inline bool Start() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
inline Handle OpenNonBlocking(const addrinfo& ai) {
  Handle s = ::socket(ai.ai_family, ai.ai_socktype, ai.ai_protocol);
  u_long on = 1;
  if (s != kNone && ::ioctlsocket(s, FIONBIO, &on) != 0) {
    ::closesocket(s);
    return kNone;
  }
  return s;
}
inline void Close(Handle s) { ::closesocket(s); }
inline int Poll(pollfd* p, int timeoutMs) { return ::WSAPoll(p, 1, timeoutMs); }
inline constexpr int kShutSending = SD_SEND;
#else
using Handle = int;
inline constexpr Handle kNone = -1;
inline constexpr int kInterrupted = EINTR;
inline constexpr int kWouldBlock = EWOULDBLOCK;
inline constexpr int kInProgress = EINPROGRESS;
inline constexpr int kTimedOut = ETIMEDOUT;
inline constexpr int kNoSignal = MSG_NOSIGNAL;
inline int LastError() { return errno; }
inline std::string ErrorText(int code) { return std::strerror(code); }
inline bool Start() { return true; }
inline Handle OpenNonBlocking(const addrinfo& ai) {
  return ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
}
inline void Close(Handle s) { ::close(s); }
inline int Poll(pollfd* p, int timeoutMs) { return ::poll(p, 1, timeoutMs); }
inline constexpr int kShutSending = SHUT_WR;
#endif
}  // namespace sockets

// Byte that ends every message in both directions.
inline constexpr char kTerminator = '\x03';
// What the server sends first: "Burnwise v", the protocol version, 0x03.
inline constexpr std::string_view kGreeting{"Burnwise v01.00\x03", 16};
inline constexpr int kDefaultPort = 39399;
// Longest message ReadMessage takes: a server that sends on without a
// terminator is given up here instead of filling memory. Far above what the
// module answers: what a client uploads is cut at 16,000 bytes and comes
// back at most about four times as long (target names of ">", printed as
// "&gt;": 64 KB), a vessel is about 600 bytes, a body tree about 530 bytes
// a body (12 KB for the default system of 23). Only a plan loaded from a
// scenario file has no bound of its own: at about 460 bytes a maneuver,
// this holds some 145,000 of them.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;

class LinkConnection {
 public:
  using Clock = std::chrono::steady_clock;
  // Stands for the connection's own time-out (SetTimeout).
  static constexpr std::chrono::milliseconds kUseTimeout{-1};

  LinkConnection() = default;
  ~LinkConnection() { Close(); }
  LinkConnection(LinkConnection&& other) noexcept { *this = std::move(other); }
  LinkConnection& operator=(LinkConnection&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, sockets::kNone);
      timeout_ = other.timeout_;
      pending_ = std::move(other.pending_);
      error_ = std::move(other.error_);
    }
    return *this;
  }
  LinkConnection(const LinkConnection&) = delete;
  LinkConnection& operator=(const LinkConnection&) = delete;

  // Connects to host:port within timeout. A refused connection is retried
  // every 20 ms until the time-out, so that a server that is still starting
  // is found.
  bool Connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
    return Connect(host, port, timeout, timeout);
  }

  // The same, but a refused connection is retried only for retryRefused
  // (zero: it fails at once); each attempt is bounded by timeout.
  bool Connect(const std::string& host, int port, std::chrono::milliseconds timeout,
               std::chrono::milliseconds retryRefused) {
    Close();
    const auto retryUntil = Deadline(retryRefused);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (!sockets::Start()) return Fail("cannot start the socket library");
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
      return Fail("cannot resolve " + host + ": " + ::gai_strerror(rc));
    }
    std::string why = "timed out";
    while (true) {
      const auto attemptUntil = std::max(Deadline(timeout), retryUntil);
      for (addrinfo* ai = found; ai != nullptr && fd_ == sockets::kNone; ai = ai->ai_next) {
        why = TryConnect(*ai, attemptUntil);
      }
      if (fd_ != sockets::kNone || Clock::now() >= retryUntil) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::freeaddrinfo(found);
    if (fd_ == sockets::kNone) return Fail(why);
    error_.clear();
    return true;
  }

  bool IsOpen() const { return fd_ != sockets::kNone; }

  // The time-out of the calls below that are given none; 10 s at first.
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  std::chrono::milliseconds Timeout() const { return timeout_; }

  // Reads exactly n bytes (the greeting is 16 bytes without a frame).
  std::optional<std::string> ReadExact(std::size_t n,
                                       std::chrono::milliseconds timeout = kUseTimeout) {
    const auto deadline = Deadline(timeout);
    while (pending_.size() < n) {
      if (!Fill(deadline)) return std::nullopt;
    }
    std::string out = pending_.substr(0, n);
    pending_.erase(0, n);
    return out;
  }

  // Reads the greeting and checks it.
  bool ReadGreeting(std::chrono::milliseconds timeout = kUseTimeout) {
    auto g = ReadExact(kGreeting.size(), timeout);
    if (!g) return false;
    if (*g != kGreeting) return Fail("unexpected greeting from the server");
    return true;
  }

  // Reads one message up to the terminator; the terminator is not returned.
  std::optional<std::string> ReadMessage(std::chrono::milliseconds timeout = kUseTimeout) {
    const auto deadline = Deadline(timeout);
    std::size_t scanned = 0;
    while (true) {
      const std::size_t end = pending_.find(kTerminator, scanned);
      if (end != std::string::npos) {
        std::string out = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return out;
      }
      scanned = pending_.size();
      if (scanned > kMaxMessageBytes) {
        Fail("the answer goes on beyond " + std::to_string(kMaxMessageBytes >> 20) +
             " MiB without its end (0x03)");
        return std::nullopt;
      }
      if (!Fill(deadline)) return std::nullopt;
    }
  }

  // Sends the message followed by the terminator.
  bool Send(std::string_view message, std::chrono::milliseconds timeout = kUseTimeout) {
    std::string framed(message);
    framed.push_back(kTerminator);
    return SendBytes(framed, timeout);
  }

  // Sends the bytes as they are (for partial or unframed messages).
  bool SendBytes(std::string_view bytes, std::chrono::milliseconds timeout = kUseTimeout) {
    if (fd_ == sockets::kNone) return Fail("not connected");
    const auto deadline = Deadline(timeout);
    while (!bytes.empty()) {
      const auto n = ::send(fd_, bytes.data(), static_cast<int>(bytes.size()), sockets::kNoSignal);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      const int error = sockets::LastError();
      if (n < 0 && error == sockets::kInterrupted) continue;
      if (n < 0 && (error == EAGAIN || error == sockets::kWouldBlock)) {
        if (!WaitFor(POLLOUT, deadline)) return Fail("timed out sending");
        continue;
      }
      return Fail("send failed: " + sockets::ErrorText(error));
    }
    return true;
  }

  // Ends the sending side only, as a tool does at the end of its input: the
  // server sees the end of what was sent and may still answer it.
  bool ShutdownSending() {
    if (fd_ == sockets::kNone) return Fail("not connected");
    if (::shutdown(fd_, sockets::kShutSending) != 0) {
      return Fail("shutdown failed: " + sockets::ErrorText(sockets::LastError()));
    }
    return true;
  }

  // Sends a request and reads its answer.
  std::optional<std::string> Request(std::string_view message,
                                     std::chrono::milliseconds timeout = kUseTimeout) {
    if (!Send(message, timeout)) return std::nullopt;
    return ReadMessage(timeout);
  }

  // True once the server has closed the connection (bytes that arrive
  // before that are discarded); false at the time-out.
  bool WaitClosed(std::chrono::milliseconds timeout = kUseTimeout) {
    const auto deadline = Deadline(timeout);
    while (fd_ != sockets::kNone) {
      pending_.clear();
      if (!Fill(deadline)) return closedByPeer_;
    }
    return true;
  }

  // The reason of the last failure, one line.
  const std::string& LastError() const { return error_; }

  void Close() {
    if (fd_ != sockets::kNone) sockets::Close(fd_);
    fd_ = sockets::kNone;
    pending_.clear();
    closedByPeer_ = false;
  }

 private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  Clock::time_point Deadline(std::chrono::milliseconds timeout) const {
    return Clock::now() + (timeout == kUseTimeout ? timeout_ : timeout);
  }

  static int MillisLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
  }

  bool WaitFor(short events, Clock::time_point deadline) {
    while (true) {
      pollfd p{fd_, events, 0};
      const int r = sockets::Poll(&p, MillisLeft(deadline));
      if (r > 0) return true;
      if (r == 0) return false;
      if (sockets::LastError() != sockets::kInterrupted) return false;
    }
  }

  // Non-blocking connect bounded by the deadline; "" on success.
  std::string TryConnect(const addrinfo& ai, Clock::time_point deadline) {
    const sockets::Handle fd = sockets::OpenNonBlocking(ai);
    if (fd == sockets::kNone) return sockets::ErrorText(sockets::LastError());
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    if (::connect(fd, ai.ai_addr, static_cast<int>(ai.ai_addrlen)) != 0) {
      if (const int error = sockets::LastError(); error != sockets::kInProgress) {
        sockets::Close(fd);
        return sockets::ErrorText(error);
      }
      pollfd p{fd, POLLOUT, 0};
      int r;
      do {
        r = sockets::Poll(&p, MillisLeft(deadline));
      } while (r < 0 && sockets::LastError() == sockets::kInterrupted);
      int soError = 0;
      socklen_t len = sizeof soError;
      if (r <= 0)
        soError = sockets::kTimedOut;
      else
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
      if (soError != 0) {
        sockets::Close(fd);
        return sockets::ErrorText(soError);
      }
    }
    fd_ = fd;
    closedByPeer_ = false;
    return "";
  }

  // Appends what arrives before the deadline to pending_.
  bool Fill(Clock::time_point deadline) {
    if (fd_ == sockets::kNone) return Fail("not connected");
    char buf[16384];
    while (true) {
      const auto n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        pending_.append(buf, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0) {
        closedByPeer_ = true;
        return Fail("connection closed by the server");
      }
      const int error = sockets::LastError();
      if (error == sockets::kInterrupted) continue;
      if (error != EAGAIN && error != sockets::kWouldBlock) {
        closedByPeer_ = true;
        return Fail("receive failed: " + sockets::ErrorText(error));
      }
      if (!WaitFor(POLLIN, deadline)) return Fail("timed out waiting for the server");
    }
  }

  sockets::Handle fd_ = sockets::kNone;
  std::chrono::milliseconds timeout_{std::chrono::seconds(10)};
  bool closedByPeer_ = false;
  std::string pending_;  // received bytes not yet returned
  std::string error_;
};

}  // namespace burnwise::client
