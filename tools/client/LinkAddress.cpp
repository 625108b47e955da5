/*
 * Turns the text of the listen setting into the host and port a client connects to, falling back
 * to the default address for null or empty text.
 */
#include "tools/client/LinkAddress.h"

#include "link/ListenSetting.h"
#include "testkit/LinkConnection.h"

namespace burnwise::client {

std::optional<LinkAddress> LinkAddressFromSetting(const char* setting, std::string& error) {
  const ListenSetting defaults{"127.0.0.1", std::to_string(kDefaultPort)};
  if (setting == nullptr || *setting == '\0') return LinkAddress{defaults.address, kDefaultPort};
  const auto parsed = ParseListenSetting(setting, defaults);
  // std::stoi runs only on a parsed port; a failed parse yields 0 and so shares the refusal of
  // port 0.
  const int port = parsed ? std::stoi(parsed->port) : 0;
  if (!parsed || port == 0) {
    error = std::string(kListenVariable) + "=" + setting +
            (parsed ? " names port 0, which only a server can take"
                    : " is not ADDRESS[:PORT] or a port");
    return std::nullopt;
  }
  return LinkAddress{parsed->address, port};
}

}  // namespace burnwise::client
