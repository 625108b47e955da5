#include "link/LinkServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/HostText.h"
#include "host/api/HostApi.h"
#include "link/ListenSetting.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

namespace {

constexpr WORD kSocketVersion = 0x0202;
constexpr int kBacklog = 1;
constexpr std::size_t kLogLineSize = 255;

constexpr char kStartupFailed[] = "Burnwise Error: WSAStartup returned %d";
constexpr char kResolveFailed[] = "Burnwise Error: getaddrinfo returned: %d";
constexpr char kSocketFailed[] = "Burnwise Error: couldn't create socked, errorcode: %d";
constexpr char kBindFailed[] = "Burnwise Error: bind failed with error: %d";
constexpr char kListenFailed[] = "Tethra::listen failed with accepted socket: %d";
constexpr char kThreadFailed[] = "Burnwise Error: couldn't start the link worker";
constexpr char kBadListenSetting[] =
    "Burnwise Error: BURNWISE_LISTEN=%.60s is not ADDRESS[:PORT] or PORT; the link does not "
    "listen";
constexpr char kListening[] = "Burnwise: link listening on %s:%s";

template <typename... Args>
void Log(const char* format, Args... args) {
  char line[kLogLineSize];
  std::snprintf(line, sizeof line, format, args...);
  oapiWriteLog(line);
}

// The setting as it may stand in a log line: no byte of it breaks the line.
std::string Printable(const char* text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

// Logs the address and port the socket is bound to, as numbers, and keeps
// the port (the one the system chose, for port 0) in port.
void LogListening(SOCKET s, char (&port)[8]) {
  sockaddr_storage bound{};
  int length = sizeof bound;
  char host[64] = "?";
  char service[sizeof port] = "?";
  if (platform::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    platform::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, host, sizeof host, service,
                          sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  }
  Log(kListening, host, service);
  if (service[0] != '?') std::snprintf(port, sizeof port, "%s", service);
}

}  // namespace

LinkServer::LinkServer()
    : listenSocket(INVALID_SOCKET),
      port{},
      worker(nullptr),
      requestKind(None),
      state(NoClient),
      answer(kAnswerBufferSize),
      answerLength(0),
      listenAddress(kDefaultListenAddress),
      stopping(false),
      clientSocket(INVALID_SOCKET),
      socketsStarted(false) {
  std::strncpy(port, kDefaultPort, sizeof port - 1);
}

LinkServer::~LinkServer() { Shutdown(); }

bool LinkServer::Start() {
  if (const char* setting = std::getenv(kListenVariable); setting != nullptr && *setting != '\0') {
    const ListenSetting defaults{listenAddress, port};
    const auto parsed = ParseListenSetting(setting, defaults);
    // No fallback to the default port: it may be another instance's.
    if (!parsed) {
      Log(kBadListenSetting, Printable(setting).c_str());
      return false;
    }
    listenAddress = parsed->address;
    std::snprintf(port, sizeof port, "%s", parsed->port.c_str());
  }

  WSADATA wsaData;
  if (int rc = platform::WSAStartup(kSocketVersion, &wsaData); rc != 0) {
    Log(kStartupFailed, rc);
    return false;
  }
  socketsStarted = true;

  addrinfo hints{};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* result = nullptr;
  if (int rc = platform::getaddrinfo(listenAddress.c_str(), port, &hints, &result); rc != 0) {
    Log(kResolveFailed, rc);
    Shutdown();
    return false;
  }

  listenSocket = platform::socket(result->ai_family, result->ai_socktype, result->ai_protocol);
  if (listenSocket == INVALID_SOCKET) {
    Log(kSocketFailed, platform::WSAGetLastError());
    platform::freeaddrinfo(result);
    Shutdown();
    return false;
  }

  if (platform::bind(listenSocket, result->ai_addr, static_cast<int>(result->ai_addrlen)) ==
      SOCKET_ERROR) {
    Log(kBindFailed, platform::WSAGetLastError());
    platform::freeaddrinfo(result);
    Shutdown();
    return false;
  }
  platform::freeaddrinfo(result);

  if (platform::listen(listenSocket, kBacklog) == SOCKET_ERROR) {
    Log(kListenFailed, platform::WSAGetLastError());
    Shutdown();
    return false;
  }

  LogListening(listenSocket, port);

  worker = platform::CreateThread(nullptr, 0, LinkWorker, this, 0, nullptr);
  if (worker == nullptr) {
    oapiWriteLog(HostText(kThreadFailed));
    Shutdown();
    return false;
  }
  return true;
}

void LinkServer::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(clientMutex);
    stopping.store(true);
    // Wakes a worker blocked in receive or send; it closes the socket,
    // unless waking closed it already (Windows): then the number is
    // forgotten here, and the worker closes nothing.
    clientSocket = platform::WakeBlockedCalls(clientSocket);
  }
  // Wakes a worker waiting for an answer that will not come.
  answerReady.Signal();
  // Wakes a worker blocked in accept. A socket that waking leaves open is
  // closed only once the worker has ended, so that its number cannot be
  // reused under it.
  listenSocket = platform::WakeBlockedCalls(listenSocket);
  if (worker != nullptr) {
    platform::WaitForSingleObject(worker, INFINITE);
    platform::CloseHandle(worker);
    worker = nullptr;
  }
  if (listenSocket != INVALID_SOCKET) {
    platform::closesocket(listenSocket);
    listenSocket = INVALID_SOCKET;
  }
  if (socketsStarted) {
    platform::WSACleanup();
    socketsStarted = false;
  }
}
