// simhost's own console line after a module's line that says the link
// could not listen. The module's line stays as it is (peers read it) and
// names only a Windows Sockets code; this line adds the address tried, the
// reason in words and the way out.
#pragma once

#include <optional>
#include <string>

namespace simhost {

// The note for a module log line, or nullopt when the line is no bind
// failure. `listenSetting` is the BURNWISE_LISTEN text the module read
// (null or empty: none).
std::optional<std::string> ListenFailureNote(const std::string& moduleLine,
                                             const char* listenSetting);

}  // namespace simhost
