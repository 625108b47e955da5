// Windows side of the socket operations that are not the system's own.
#include "platform/Socket.h"

#include <mutex>

namespace platform {

int WSAStartup(WORD versionRequested, WSADATA* data) {
  static std::mutex startMutex;
  static bool started = false;
  static WSADATA startData{};
  if (data == nullptr) return WSAEFAULT;
  std::lock_guard<std::mutex> lock(startMutex);
  if (!started) {
    const int rc = ::WSAStartup(versionRequested, &startData);
    if (rc != 0) return rc;
    started = true;
  }
  *data = startData;
  return 0;
}

int WSACleanup() { return 0; }

int SetSendTimeout(SOCKET s, DWORD milliseconds) {
  return ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&milliseconds),
                      sizeof milliseconds);
}

bool PeerClosed(SOCKET s) {
  WSAPOLLFD p{};
  p.fd = s;
  p.events = POLLRDNORM;
  if (::WSAPoll(&p, 1, 0) <= 0) return false;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  if ((p.revents & POLLRDNORM) == 0) return false;
  // Readable: either data or the peer's close. The close shows as a zero
  // peek only when nothing is left unread before it.
  char byte;
  return ::recv(s, &byte, 1, MSG_PEEK) == 0;
}

SOCKET WakeBlockedCalls(SOCKET s) {
  if (s == INVALID_SOCKET) return s;
  // Ends the connection's transfers in both directions first, as on POSIX;
  // the close then wakes accept too.
  ::shutdown(s, SD_BOTH);
  ::closesocket(s);
  return INVALID_SOCKET;
}

}  // namespace platform
