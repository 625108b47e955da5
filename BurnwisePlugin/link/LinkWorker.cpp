// The link worker: accepts one client at a time, greets it, cuts what it
// sends into messages at 0x03 and hands requests to the simulation thread.
#include <chrono>
#include <cstdio>
#include <exception>

#include "core/HostText.h"
#include "host/api/HostApi.h"
#include "link/HandleMessage.h"
#include "link/LinkServer.h"
#include "link/MessageFraming.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

namespace {

constexpr char kTerminator = MessageFraming::kTerminator;
constexpr char kGreetingName[] = "Burnwise v";
constexpr char kProtocolVersion[] = "01.00";
// A client that takes nothing of an answer for this long is given up.
constexpr DWORD kSendTimeoutMs = 10000;
constexpr auto kSendDeadline = std::chrono::milliseconds(kSendTimeoutMs);
constexpr char kClientTooSlow[] = "Burnwise Error: client dropped: it took no answer for 10 s";
constexpr char kWorkerFailed[] = "Burnwise Error: link worker ended: %s";
// How long the worker watches for the answer before it sleeps on the
// wake-up. A host stepping as fast as it can answers within a step or two,
// sooner than the wake-up's own scheduling delay; a throttled host answers
// in the next frame, and then this is all a request costs in vain. Only
// while a request is pending: an idle link never spins.
constexpr auto kAnswerSpin = std::chrono::microseconds(50);

// How sending to the client, or waiting to, ended.
enum class Outcome {
  Sent,      // all bytes are on their way
  Gone,      // the client has closed the connection, or it failed
  TimedOut,  // the client read nothing for kSendTimeoutMs
  Stopping,  // the link is being shut down
};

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

// Each send gives up after kSendTimeoutMs without progress (the socket's
// send time-out); a client that keeps taking a trickle is given up once the
// whole has taken longer than that.
Outcome SendAll(SOCKET client, const char* bytes, int count) {
  const auto deadline = std::chrono::steady_clock::now() + kSendDeadline;
  while (count > 0) {
    const int sent = platform::send(client, bytes, count, 0);
    if (sent <= 0) {
      const int error = platform::WSAGetLastError();
      return error == WSAETIMEDOUT || error == WSAEWOULDBLOCK ? Outcome::TimedOut : Outcome::Gone;
    }
    bytes += sent;
    count -= sent;
    if (count > 0 && std::chrono::steady_clock::now() >= deadline) return Outcome::TimedOut;
  }
  return Outcome::Sent;
}

Outcome Greet(SOCKET client) {
  Outcome result = SendAll(client, kGreetingName, sizeof kGreetingName - 1);
  if (result == Outcome::Sent)
    result = SendAll(client, kProtocolVersion, sizeof kProtocolVersion - 1);
  if (result == Outcome::Sent) result = SendAll(client, &kTerminator, 1);
  return result;
}

// Spins until the simulation thread has stored AnswerReady or the spin
// has run out.
void WatchForAnswer(const LinkServer& link, std::chrono::microseconds spin) {
  const auto until = std::chrono::steady_clock::now() + spin;
  while (link.state.load(std::memory_order_acquire) != AnswerReady) {
    if (std::chrono::steady_clock::now() >= until) return;
    platform::CpuRelax();
  }
}

// Hands the request over, waits for the simulation thread to wake it with
// the answer (or sees it come during a short spin), and sends the answer.
// A wake-up signalled for an answer seen while spinning stays set; the next
// wait consumes it and looks at the state again.
Outcome AwaitAndSendAnswer(LinkServer& link, SOCKET client) {
  link.state.store(RequestPending, std::memory_order_release);
  WatchForAnswer(link, kAnswerSpin);
  while (link.state.load(std::memory_order_acquire) != AnswerReady) {
    if (link.stopping.load()) return Outcome::Stopping;
    link.answerReady.Wait(INFINITE);
  }
  const Outcome sent = SendAll(client, link.answer.data(), link.answerLength);
  link.state.store(Ready, std::memory_order_release);
  return sent;
}

// Serves one client until it goes, sends too much without a terminator,
// takes no answer for too long, or the link stops. False when the link
// stops.
bool ServeClient(LinkServer& link, SOCKET client, MessageFraming& framing) {
  // Answers to requests sent together go out one after another; without
  // this each would wait for the client's delayed acknowledgement.
  const int noDelay = 1;
  platform::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                       sizeof noDelay);
  platform::SetSendTimeout(client, kSendTimeoutMs);
  link.state.store(Ready, std::memory_order_release);
  framing.Clear();
  Outcome outcome = Greet(client);
  // A client that has closed its sending side may still read: each of its
  // requests is answered until a send fails. Once the client has gone,
  // what it sent is still handled (its uploads count), but no request of it
  // is answered: nobody would read the answer.
  bool departed = false;
  const auto handle = [&](char* message, int length) {
    if (!HandleMessage(link, message, length)) return true;
    outcome = departed ? Outcome::Gone : AwaitAndSendAnswer(link, client);
    if (outcome == Outcome::Gone) {
      departed = true;
      link.requestKind.store(None, std::memory_order_relaxed);
    }
    return outcome != Outcome::TimedOut && outcome != Outcome::Stopping;
  };
  while (outcome != Outcome::TimedOut && framing.RoomSize() > 0 && !link.stopping.load()) {
    const int n = platform::recv(client, framing.Room(), framing.RoomSize(), 0);
    if (n <= 0) break;
    framing.Received(n, handle);
  }
  if (outcome == Outcome::TimedOut) oapiWriteLog(HostText(kClientTooSlow));
  return !link.stopping.load();
}

void Serve(LinkServer& link) {
  MessageFraming framing;
  while (!link.stopping.load()) {
    const SOCKET client = platform::accept(link.listenSocket, nullptr, nullptr);
    if (client == INVALID_SOCKET) {
      // A client that gave up while queued is no reason to stop serving.
      if (platform::WSAGetLastError() == WSAECONNABORTED && !link.stopping.load()) continue;
      return;
    }
    if (!AdoptClient(link, client)) return;
    const bool goOn = ServeClient(link, client, framing);
    link.logLimit.Flush();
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
    oapiWriteLog(HostText("Burnwise Error: link worker ended"));
  }
  return 0;
}
