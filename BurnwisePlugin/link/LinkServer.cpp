// Placeholder until the link worker lands: the record exists and starting
// it does nothing.
#include "link/LinkServer.h"

#include <cstring>

LinkServer::LinkServer()
    : listenSocket(-1), port{}, worker(nullptr), requestKind(None), state(NoClient),
      answer(32768), answerLength(0) {
  std::strcpy(port, "39399");
}

LinkServer::~LinkServer() = default;

bool LinkServer::Start() { return false; }

void LinkServer::Shutdown() {}
