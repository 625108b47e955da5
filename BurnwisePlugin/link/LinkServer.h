// The link record of one simulation run: listening socket, worker thread
// and the request hand-off between the worker and the simulation thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

enum LinkState : std::int32_t { NoClient = 0, Ready = 1, RequestPending = 2, AnswerReady = 3 };

enum RequestKind : std::int32_t {
  None = 0,
  CelestialBodies = 1,
  Vessel = 2,
  ManeuverPlan = 3,
  TargetList = 4
};

struct LinkServer {
  LinkServer();
  ~LinkServer();
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  // Starts the socket library, opens the listening socket and starts the
  // worker. False after a logged failure.
  bool Start();
  // Closes the listening socket and ends the worker; afterwards the worker
  // no longer touches this record.
  void Shutdown();

  std::intptr_t listenSocket;  // invalid until Start has created it
  char port[8];                // "39399"
  void* worker;                // thread handle of the link worker
  std::atomic<std::int32_t> requestKind;
  std::atomic<std::int32_t> state;  // LinkState: the only synchronising variable
  std::vector<char> answer;         // 32768 bytes, grown when a document needs more
  std::int32_t answerLength;        // valid bytes in answer once state is AnswerReady
};
