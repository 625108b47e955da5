// The commands of burnwise-client that map onto one link exchange each.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "testkit/LinkConnection.h"

namespace CLI {
class App;
}

namespace burnwise::client {

// Exit codes of the client.
constexpr int kExitOk = 0;
constexpr int kExitLinkFailure = 1;
constexpr int kExitUsage = 2;

// The client's name, and how each of its messages on stderr begins.
constexpr char kClientName[] = "burnwise-client";
constexpr char kClientPrefix[] = "burnwise-client: ";

// What --version prints.
constexpr char kClientVersion[] = "burnwise-client 1.0 (link protocol 01.00)";

// Largest upload payload the server takes: its receive buffer less the code
// digits and the terminator.
constexpr std::size_t kMaxUploadPayload = 15997;

// Opens and greets the link, printing its own failure line; false when
// the link could not be reached.
using Connector = std::function<bool(LinkConnection&)>;

// The groups that further commands may join ("plan burn" joins plan).
struct CommandGroups {
  CLI::App* plan = nullptr;
  CLI::App* targets = nullptr;
};

// Adds greeting, bodies, vessel, plan get/put/clear, targets get/put and
// raw; bodies, vessel, plan get and targets get take --json.
// Each command sets exitCode when it runs.
CommandGroups AddLinkCommands(CLI::App& app, Connector connect, int& exitCode);

// An ArrayOfString document of the names, with & < > " ' escaped.
std::string TargetListDocument(const std::vector<std::string>& names);

// Text with the five XML special characters escaped, for element content.
std::string EscapedXml(const std::string& text);

}  // namespace burnwise::client
