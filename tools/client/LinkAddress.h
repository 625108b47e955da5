// Where burnwise-client looks for the link: the setting BURNWISE_LISTEN,
// read by the same rules as the module reads it, so that a client started
// beside a simhost finds its link without options.
#pragma once

#include <optional>
#include <string>

namespace burnwise::client {

struct LinkAddress {
  std::string host;
  int port = 0;
};

// The address for the setting's text (ADDRESS, ADDRESS:PORT, :PORT, or
// digits alone for a port); 127.0.0.1:39399 without a setting (null or
// empty). nullopt, with error set, for a text the module would refuse too,
// or port 0, which a client cannot reach.
std::optional<LinkAddress> LinkAddressFromSetting(const char* setting, std::string& error);

}  // namespace burnwise::client
