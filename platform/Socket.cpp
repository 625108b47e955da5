/*
 * Carries Windows Sockets calls onto POSIX sockets on systems other than Windows. Most wrappers
 * narrow the handle with Fd, make the system call and pass the result through Checked, which on
 * failure stores a translated error for WSAGetLastError to return. accept, send and recv first
 * repeat a call that a signal interrupted, so EINTR does not reach their callers. PeerClosed and
 * WakeBlockedCalls leave the stored error untouched.
 */
#include "platform/Socket.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Windows Sockets number of a POSIX errno; errno itself when there is none.
int WsaCode(int err) {
  struct Pair {
    int posix;
    int wsa;
  };
  // Different errno values may share one number: EMFILE and ENFILE both become 10024.
  static constexpr Pair kCodes[] = {
      {EINTR, WSAEINTR},
      {EACCES, WSAEACCES},
      {EFAULT, WSAEFAULT},
      {EINVAL, WSAEINVAL},
      {EMFILE, WSAEMFILE},
      {ENFILE, WSAEMFILE},
      {EAGAIN, WSAEWOULDBLOCK},
      {ENOTSOCK, WSAENOTSOCK},
      {EBADF, WSAENOTSOCK},
      {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
      {EAFNOSUPPORT, WSAEAFNOSUPPORT},
      {EADDRINUSE, WSAEADDRINUSE},
      {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
      {ENETDOWN, WSAENETDOWN},
      {ECONNABORTED, WSAECONNABORTED},
      {ECONNRESET, WSAECONNRESET},
      {EPIPE, WSAECONNRESET},
      {ENOBUFS, WSAENOBUFS},
      {ENOMEM, WSAENOBUFS},
      {ENOTCONN, WSAENOTCONN},
      {ESHUTDOWN, WSAESHUTDOWN},
      {ETIMEDOUT, WSAETIMEDOUT},
      {ECONNREFUSED, WSAECONNREFUSED},
  };
  for (const Pair& p : kCodes) {
    if (p.posix == err) return p.wsa;
  }
  return err;
}

// Success does not reset this, so the value means something only after a failure on the same
// thread.
thread_local int lastError = 0;

template <typename T>
T Checked(T result) {
  // errno has to be read before another library call can overwrite it.
  if (result < 0) lastError = WsaCode(errno);
  return result;
}

int Fd(SOCKET s) { return static_cast<int>(s); }

}  // namespace

namespace platform {

int WSAStartup(WORD versionRequested, WSADATA* data) {
  if (data == nullptr) return WSAEFAULT;
  data->wVersion = versionRequested;
  data->wHighVersion = MAKEWORD(2, 2);
  return 0;
}

// WSAStartup acquires nothing here, so there is nothing to release or count.
int WSACleanup() { return 0; }

int WSAGetLastError() { return lastError; }

SOCKET socket(int af, int type, int protocol) {
  // Close-on-exec: a program the host starts must not inherit the port.
  return Checked<SOCKET>(::socket(af, type | SOCK_CLOEXEC, protocol));
}

int bind(SOCKET s, const sockaddr* addr, int addrlen) {
  // Windows binds a port again while connections of an earlier listener
  // still linger in TIME_WAIT; POSIX does so only with SO_REUSEADDR, which
  // still refuses a port that another socket listens on.
  int one = 1;
  ::setsockopt(Fd(s), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  return Checked(::bind(Fd(s), addr, static_cast<socklen_t>(addrlen)));
}

int listen(SOCKET s, int backlog) { return Checked(::listen(Fd(s), backlog)); }

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  socklen_t len = addrlen != nullptr ? static_cast<socklen_t>(*addrlen) : 0;
  int fd;
  do {
    // An accepted socket does not inherit close-on-exec from its listener, so accept4 sets it in
    // the same step.
    fd = ::accept4(Fd(s), addr, addrlen != nullptr ? &len : nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && addrlen != nullptr) *addrlen = static_cast<int>(len);
  return Checked<SOCKET>(fd);
}

int send(SOCKET s, const char* buf, int len, int flags) {
  ssize_t n;
  do {
    // Without MSG_NOSIGNAL a vanished peer would raise SIGPIPE, which by default ends the process;
    // now EPIPE comes back as WSAECONNRESET. The count returned can be below len, and sending the
    // rest is up to the caller.
    n = ::send(Fd(s), buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return Checked(static_cast<int>(n));
}

int recv(SOCKET s, char* buf, int len, int flags) {
  ssize_t n;
  do {
    n = ::recv(Fd(s), buf, static_cast<size_t>(len), flags);
  } while (n < 0 && errno == EINTR);
  return Checked(static_cast<int>(n));
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  return Checked(::setsockopt(Fd(s), level, name, value, static_cast<socklen_t>(length)));
}

int getsockname(SOCKET s, sockaddr* addr, int* addrlen) {
  socklen_t len = addrlen != nullptr ? static_cast<socklen_t>(*addrlen) : 0;
  const int rc = Checked(::getsockname(Fd(s), addr, &len));
  if (rc == 0 && addrlen != nullptr) *addrlen = static_cast<int>(len);
  return rc;
}

int SetSendTimeout(SOCKET s, DWORD milliseconds) {
  // 2500 ms becomes 2 s and 500000 µs; 0 turns the limit off.
  timeval limit{static_cast<time_t>(milliseconds / 1000),
                static_cast<suseconds_t>(milliseconds % 1000) * 1000};
  return Checked(::setsockopt(Fd(s), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit));
}

bool PeerClosed(SOCKET s) {
  // POLLRDHUP sees the peer's close behind data not read yet; the plain
  // readable state would not tell the two apart.
  pollfd p{Fd(s), POLLRDHUP, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  // poll reports POLLHUP, POLLERR and POLLNVAL without being asked for them. A failed poll counts
  // as not closed.
  return rc > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

SOCKET WakeBlockedCalls(SOCKET s) {
  if (s != INVALID_SOCKET) ::shutdown(Fd(s), SHUT_RDWR);
  return s;
}

int shutdown(SOCKET s, int how) { return Checked(::shutdown(Fd(s), how)); }

// Not repeated on EINTR: Linux has already freed the number, and a second close could hit another
// thread's new descriptor.
int closesocket(SOCKET s) { return Checked(::close(Fd(s))); }

}  // namespace platform

#endif
