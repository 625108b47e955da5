// Small pieces the in-process link tests share: a body, and a bounded
// wait for a request hand-off.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "testkit/LoopbackPorts.h"

namespace burnwise::test {

inline OBJHANDLE AddEarth(simhost::TestWorld& world, const std::string& parent = "") {
  simhost::BodySpec earth;
  earth.name = "Earth";
  earth.mass = 5.972e24;
  earth.radius = 6.371e6;
  earth.parent = parent;
  earth.orbit.a = 1.496e11;
  return world.AddBody(earth);
}

// Gives the module object a link record that has not been started, as the
// worker's and the post-step's view of messages without sockets.
inline LinkServer& AttachLink(BurnwiseCore& core) {
  core.link.reset(new LinkServer(core));
  return *core.link;
}

// Polls until the worker waits for an answer.
inline bool ReachesPending(const LinkServer& link) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (link.state.load() != RequestPending) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace burnwise::test
