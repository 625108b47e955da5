// Client side of the Burnwise link: one TCP connection that sends messages
// ending in 0x03 and reads greeting and answers with bounded waits.
// Header-only so that tests can use it without linking anything.
#pragma once

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Byte that ends every message in both directions.
inline constexpr char kTerminator = '\x03';
// What the server sends first: "Burnwise v", the protocol version, 0x03.
inline constexpr std::string_view kGreeting{"Burnwise v01.00\x03", 16};
inline constexpr int kDefaultPort = 39399;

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
      fd_ = std::exchange(other.fd_, -1);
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
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
      return Fail("cannot resolve " + host + ": " + ::gai_strerror(rc));
    }
    std::string why = "timed out";
    while (true) {
      const auto attemptUntil = std::max(Deadline(timeout), retryUntil);
      for (addrinfo* ai = found; ai != nullptr && fd_ < 0; ai = ai->ai_next) {
        why = TryConnect(*ai, attemptUntil);
      }
      if (fd_ >= 0 || Clock::now() >= retryUntil) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::freeaddrinfo(found);
    if (fd_ < 0) return Fail(why);
    error_.clear();
    return true;
  }

  bool IsOpen() const { return fd_ >= 0; }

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
    if (fd_ < 0) return Fail("not connected");
    const auto deadline = Deadline(timeout);
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!WaitFor(POLLOUT, deadline)) return Fail("timed out sending");
        continue;
      }
      return Fail(std::string("send failed: ") + std::strerror(errno));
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
    while (fd_ >= 0) {
      pending_.clear();
      if (!Fill(deadline)) return closedByPeer_;
    }
    return true;
  }

  // The reason of the last failure, one line.
  const std::string& LastError() const { return error_; }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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
      const int r = ::poll(&p, 1, MillisLeft(deadline));
      if (r > 0) return true;
      if (r == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  // Non-blocking connect bounded by the deadline; "" on success.
  std::string TryConnect(const addrinfo& ai, Clock::time_point deadline) {
    const int fd =
        ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0) return std::strerror(errno);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return why;
      }
      pollfd p{fd, POLLOUT, 0};
      int r;
      do {
        r = ::poll(&p, 1, MillisLeft(deadline));
      } while (r < 0 && errno == EINTR);
      int soError = 0;
      socklen_t len = sizeof soError;
      if (r <= 0)
        soError = ETIMEDOUT;
      else
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
      if (soError != 0) {
        ::close(fd);
        return std::strerror(soError);
      }
    }
    fd_ = fd;
    closedByPeer_ = false;
    return "";
  }

  // Appends what arrives before the deadline to pending_.
  bool Fill(Clock::time_point deadline) {
    if (fd_ < 0) return Fail("not connected");
    char buf[16384];
    while (true) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        pending_.append(buf, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0) {
        closedByPeer_ = true;
        return Fail("connection closed by the server");
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        closedByPeer_ = true;
        return Fail(std::string("receive failed: ") + std::strerror(errno));
      }
      if (!WaitFor(POLLIN, deadline)) return Fail("timed out waiting for the server");
    }
  }

  int fd_ = -1;
  std::chrono::milliseconds timeout_{std::chrono::seconds(10)};
  bool closedByPeer_ = false;
  std::string pending_;  // received bytes not yet returned
  std::string error_;
};

}  // namespace burnwise::client
