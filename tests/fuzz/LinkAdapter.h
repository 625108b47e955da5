// Everything the fuzz harnesses know of the link's insides, in one place,
// so that a change of the link's shape is mended here alone.
#pragma once

#include <sys/ioctl.h>

#include <cstdint>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include "core/BurnwiseCore.h"
#include "link/LinkServer.h"
#include "link/ListenSetting.h"
#include "platform/Socket.h"
#include "protocol/PlanMessages.h"
#include "protocol/TargetMessages.h"
#include "testkit/LoopbackPorts.h"

namespace burnwise::fuzz {

// The payload of a message starts after the two code bytes, however many
// characters the code took.
constexpr std::size_t kPayloadOffset = 2;

// Makes the next link started listen on a free loopback port.
inline void ListenOnAnyLoopbackPort() { ::setenv(kListenVariable, "127.0.0.1:0", 1); }

// The link record of a simulation run of core, or nullptr.
inline LinkServer* RunningLink(BurnwiseCore& core) {
  return core.link != nullptr ? &*core.link : nullptr;
}

// The port the link listens on; 0 when it does not.
inline int ListeningPort(const LinkServer& link) { return test::LocalPort(link.listenSocket); }

// Bytes the served client has sent that the worker has not yet received;
// nullopt when the worker serves no client.
inline std::optional<int> UnreadByWorker(LinkServer& link) {
  std::lock_guard<std::mutex> lock(link.clientMutex);
  if (link.clientSocket == INVALID_SOCKET) return std::nullopt;
  int unread = 0;
  if (::ioctl(static_cast<int>(link.clientSocket), FIONREAD, &unread) != 0) return std::nullopt;
  return unread;
}

// An upload read as the link reads it, with nothing stored: true and the
// result when the payload is a plan, or a target list, the link accepts.
inline bool ReadsAsPlan(char* payload, std::list<ManeuverData>& plan, std::string& error) {
  return ParsePlan(payload, plan, error);
}
inline bool ReadsAsTargets(BurnwiseCore& scratch, char* payload, std::string& error) {
  std::list<std::string> names;
  if (!ParseTargets(payload, names, error)) return false;
  scratch.store.TakeUploadedTargets(names);
  return true;
}

// The listen setting as the link reads it, with its default address and port.
inline std::optional<ListenSetting> ReadListenSetting(const std::string& text) {
  return ParseListenSetting(text, ListenSetting{kDefaultListenAddress, kDefaultPort});
}

}  // namespace burnwise::fuzz
