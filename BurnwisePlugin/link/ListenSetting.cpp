#include "link/ListenSetting.h"

#include <cstdlib>
#include <string>

namespace {

// The port in plain decimal, or "" when text is no port number. Port 0
// takes any free port (the listening socket tells which).
std::string PortText(const std::string& text) {
  if (text.empty() || text.size() > 5) return "";
  for (char c : text) {
    if (c < '0' || c > '9') return "";
  }
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return value <= 65535 ? std::to_string(value) : "";
}

bool IsAddress(const std::string& text) {
  for (char c : text) {
    if (c <= ' ' || c == ':' || c == '/' || c > '~') return false;
  }
  return true;
}

}  // namespace

std::optional<ListenSetting> ParseListenSetting(const std::string& text,
                                                const ListenSetting& defaults) {
  ListenSetting result = defaults;
  // Digits alone are a port: "40000" is no address anyone means.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    result.port = PortText(text);
    if (result.port.empty()) return std::nullopt;
    return result;
  }
  const std::size_t colon = text.rfind(':');
  std::string address = colon == std::string::npos ? text : text.substr(0, colon);
  if (colon != std::string::npos) {
    result.port = PortText(text.substr(colon + 1));
    if (result.port.empty()) return std::nullopt;
  }
  if (!address.empty()) {
    if (!IsAddress(address)) return std::nullopt;
    result.address = address;
  } else if (colon == std::string::npos) {
    return std::nullopt;
  }
  return result;
}
