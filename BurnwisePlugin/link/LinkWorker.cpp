// The link worker: accepts one client at a time, greets it, cuts what it
// sends into messages at 0x03 and hands requests to the simulation thread.
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "host/api/HostApi.h"
#include "link/HandleMessage.h"
#include "link/LinkServer.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

namespace {

constexpr int kReceiveBufferSize = 16000;
constexpr char kTerminator = 0x03;
constexpr char kGreetingName[] = "Burnwise v";
constexpr char kProtocolVersion[] = "01.00";
constexpr DWORD kPollIntervalMs = 1;
constexpr char kWorkerFailed[] = "Burnwise Error: link worker ended: %s";

// Publishes the accepted client for Shutdown; false when the link is
// stopping, in which case the client has been closed.
bool AdoptClient(LinkServer& link, SOCKET client) {
  std::lock_guard<std::mutex> lock(link.clientMutex);
  if (link.stopping.load()) {
    platform::closesocket(client);
    return false;
  }
  link.clientSocket = client;
  return true;
}

void DropClient(LinkServer& link) {
  std::lock_guard<std::mutex> lock(link.clientMutex);
  if (link.clientSocket != INVALID_SOCKET) platform::closesocket(link.clientSocket);
  link.clientSocket = INVALID_SOCKET;
}

void SendAll(SOCKET client, const char* bytes, int count) {
  while (count > 0) {
    const int sent = platform::send(client, bytes, count, 0);
    if (sent <= 0) return;  // the client has gone; the next receive notices
    bytes += sent;
    count -= sent;
  }
}

void Greet(SOCKET client) {
  SendAll(client, kGreetingName, sizeof kGreetingName - 1);
  SendAll(client, kProtocolVersion, sizeof kProtocolVersion - 1);
  SendAll(client, &kTerminator, 1);
}

// Hands the request over and sends its answer. False when the link stops
// before the answer is ready.
bool AwaitAndSendAnswer(LinkServer& link, SOCKET client) {
  link.state.store(RequestPending, std::memory_order_release);
  while (link.state.load(std::memory_order_acquire) != AnswerReady) {
    if (link.stopping.load()) return false;
    platform::Sleep(kPollIntervalMs);
  }
  SendAll(client, link.answer.data(), link.answerLength);
  link.state.store(Ready, std::memory_order_release);
  return true;
}

// Serves one client until it goes, sends too much without a terminator,
// or the link stops. False when the link stops.
bool ServeClient(LinkServer& link, SOCKET client, char* buffer) {
  // Answers to requests sent together go out one after another; without
  // this each would wait for the client's delayed acknowledgement.
  const int noDelay = 1;
  platform::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                       sizeof noDelay);
  link.state.store(Ready, std::memory_order_release);
  Greet(client);
  int held = 0;
  while (held < kReceiveBufferSize) {
    const int n = platform::recv(client, buffer + held, kReceiveBufferSize - held, 0);
    if (n <= 0) break;
    int end = held + n;
    int scan = held;
    while (const void* hit = std::memchr(buffer + scan, kTerminator, end - scan)) {
      const int length = static_cast<int>(static_cast<const char*>(hit) - buffer) + 1;
      if (HandleMessage(link, buffer, length) && !AwaitAndSendAnswer(link, client)) return false;
      std::memmove(buffer, buffer + length, end - length);
      end -= length;
      scan = 0;
    }
    held = end;
    if (link.stopping.load()) return false;
  }
  return !link.stopping.load();
}

void Serve(LinkServer& link) {
  std::vector<char> buffer(kReceiveBufferSize);
  while (!link.stopping.load()) {
    const SOCKET client = platform::accept(link.listenSocket, nullptr, nullptr);
    if (client == INVALID_SOCKET) {
      // A client that gave up while queued is no reason to stop serving.
      if (platform::WSAGetLastError() == WSAECONNABORTED && !link.stopping.load()) continue;
      return;
    }
    if (!AdoptClient(link, client)) return;
    const bool goOn = ServeClient(link, client, buffer.data());
    DropClient(link);
    if (!goOn) return;
  }
}

}  // namespace

DWORD WINAPI LinkWorker(void* arg) {
  try {
    Serve(*static_cast<LinkServer*>(arg));
  } catch (const std::exception& ex) {
    char line[255];
    std::snprintf(line, sizeof line, kWorkerFailed, ex.what());
    oapiWriteLog(line);
  } catch (...) {
    oapiWriteLog("Burnwise Error: link worker ended");
  }
  return 0;
}
