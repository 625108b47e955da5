// The socket calls of the link, under their Windows Sockets names in
// namespace platform. On Windows they are the system's; here they map onto
// POSIX sockets, with last-error codes given as their Windows Sockets
// numbers so that log lines read the same on both.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {
using ::accept;
using ::bind;
using ::closesocket;
using ::freeaddrinfo;
using ::getaddrinfo;
using ::getnameinfo;
using ::getsockname;
using ::listen;
using ::recv;
using ::send;
using ::setsockopt;
using ::shutdown;
using ::socket;
using ::WSAGetLastError;

// The socket library is started by the first successful call and stays
// started for the life of the process; later calls report that start.
// Paired clean-ups then have nothing to release. A module that started
// and released the library at every simulation run would pull it from
// under the host's own sockets if the host had not started it itself.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
}  // namespace platform

#else

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdint>

#include "platform/WinTypes.h"

using SOCKET = std::intptr_t;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// shutdown() directions.
constexpr int SD_RECEIVE = SHUT_RD;
constexpr int SD_SEND = SHUT_WR;
constexpr int SD_BOTH = SHUT_RDWR;

// Last-error codes the link looks at.
constexpr int WSAEINTR = 10004;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
};

inline constexpr WORD MAKEWORD(BYTE low, BYTE high) {
  return static_cast<WORD>(low | (static_cast<WORD>(high) << 8));
}

namespace platform {

using ::freeaddrinfo;
using ::getaddrinfo;
using ::getnameinfo;

// Starts the socket library for this user; 0 on success. Every successful
// start is paired with one WSACleanup.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
// The error of the calling thread's last failed socket call.
int WSAGetLastError();

SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const sockaddr* addr, int addrlen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// Never raises a signal when the peer has gone; interrupted calls are
// resumed.
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
// The local address a socket is bound to (the port the system chose for a
// bind to port 0).
int getsockname(SOCKET s, sockaddr* addr, int* addrlen);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);

}  // namespace platform

#endif

// Beyond the Windows Sockets calls: small operations whose form differs
// between the systems, with one meaning on both.
namespace platform {

// Makes every send on s give up with an error (WSAETIMEDOUT or
// WSAEWOULDBLOCK) once it has made no progress for the given time; 0 on
// success, SOCKET_ERROR otherwise.
int SetSendTimeout(SOCKET s, DWORD milliseconds);

// True when the peer of the connected socket s has closed its side, or the
// connection has failed, even while bytes it sent before are still unread.
// Never blocks; false when the system cannot tell.
bool PeerClosed(SOCKET s);

// Makes the calls that other threads are blocked in on s (accept, recv,
// send) fail, so that they return. Returns the socket that the caller
// still has to close once those threads are done with it: s itself on
// POSIX, where shutdown() wakes them and the number stays taken until the
// close; INVALID_SOCKET on Windows, where shutdown() of a listening socket
// fails (WSAENOTCONN) and leaves accept blocked, so s is closed here. The
// caller then forgets the number: the system may give it to a new socket
// at once, which nobody here may close.
SOCKET WakeBlockedCalls(SOCKET s);

}  // namespace platform
