// The link record of one simulation run: listening socket, worker thread
// and the request hand-off between the worker and the simulation thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "link/MessageLog.h"
#include "platform/Event.h"
#include "platform/Socket.h"
#include "platform/WinTypes.h"

enum LinkState : std::int32_t { NoClient = 0, Ready = 1, RequestPending = 2, AnswerReady = 3 };

// In a namespace of its own: the host's headers declare a global class
// Vessel, which a global enumerator of that name would collide with. The
// kind is written RequestKind::Vessel; the other enumerators stay global.
namespace request_kind {
enum RequestKind : std::int32_t {
  None = 0,
  CelestialBodies = 1,
  Vessel = 2,
  ManeuverPlan = 3,
  TargetList = 4
};
}  // namespace request_kind
using request_kind::CelestialBodies;
using request_kind::ManeuverPlan;
using request_kind::None;
using request_kind::RequestKind;
using request_kind::TargetList;

// Room of a new answer buffer; it grows for larger documents.
constexpr std::size_t kAnswerBufferSize = 32768;
// Where the link listens unless BURNWISE_LISTEN says otherwise.
constexpr char kDefaultListenAddress[] = "127.0.0.1";
constexpr char kDefaultPort[] = "39399";

struct LinkServer {
  LinkServer();
  ~LinkServer();
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  // Starts the socket library, opens the listening socket and starts the
  // worker. False after a logged failure.
  bool Start();
  // Closes the listening socket and ends the worker wherever it waits;
  // afterwards the worker no longer touches this record. Safe to call
  // more than once, and after a failed Start.
  void Shutdown();

  // Invalid until Start has created it; atomic, as Shutdown may close it
  // (Windows) while the worker reads it.
  std::atomic<SOCKET> listenSocket;
  char port[8];  // "39399" unless BURNWISE_LISTEN moves it; once bound, the port bound
  void* worker;  // thread handle of the link worker
  std::atomic<std::int32_t> requestKind;
  std::atomic<std::int32_t> state;  // LinkState: the only synchronising variable
  std::vector<char> answer;         // 32768 bytes, grown when a document needs more
  std::int32_t answerLength;        // valid bytes in answer once state is AnswerReady

  // --- Worker control, used only by the worker and Shutdown.
  std::string listenAddress;   // "127.0.0.1" unless BURNWISE_LISTEN opens it wider
  std::atomic<bool> stopping;  // set by Shutdown; the worker leaves at its next check
  // Wakes the worker waiting for an answer: signalled after AnswerReady is
  // stored, and by Shutdown.
  platform::Event answerReady;
  // Guards clientSocket, so that Shutdown never acts on a socket the worker
  // has already closed (its number may have been given to a new one).
  std::mutex clientMutex;
  SOCKET clientSocket;       // the connected client, or invalid
  MessageLogLimit logLimit;  // the log lines of the connected client's messages
  bool socketsStarted;       // WSAStartup succeeded; WSACleanup is owed
};

// The link worker's thread entry; its argument is the LinkServer. Returns
// 0 when it ends.
DWORD WINAPI LinkWorker(void* link);
