/*
 * Recognises one kind of module log line, the bind failure, and builds a second line from it for
 * the user. The text after the fixed beginning must be a bare number, which chooses the reason;
 * the address comes from the listen setting, with defaults for missing parts. Nothing is kept
 * between calls.
 */
#include "host/shell/session/ConsoleListenNote.h"

#include <cstdlib>

namespace simhost {
namespace {

// Matched byte for byte at the start of the line, so it must change together with the text the
// module logs.
constexpr char kBindFailed[] = "Burnwise Error: bind failed with error: ";
constexpr char kDefaultAddress[] = "127.0.0.1";
constexpr char kDefaultPort[] = "39399";
constexpr char kWayOut[] =
    "; start simhost with BURNWISE_LISTEN=127.0.0.1:PORT for another port (0 lets the system "
    "pick one) and give burnwise-client the same setting";

// ADDRESS:PORT as the module reads its setting: digits alone are a port,
// a missing part keeps its default.
std::string AddressTried(const char* setting) {
  const std::string text = setting != nullptr ? setting : "";
  if (text.empty()) return std::string(kDefaultAddress) + ":" + kDefaultPort;
  if (text.find_first_not_of("0123456789") == std::string::npos) {
    return std::string(kDefaultAddress) + ":" + text;
  }
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return text + ":" + kDefaultPort;
  return (colon == 0 ? std::string(kDefaultAddress) : text.substr(0, colon)) + text.substr(colon);
}

// The Windows Sockets codes a bind fails with, in words.
std::string Reason(long code) {
  switch (code) {
    case 10048:
      return "the address is already in use (another simhost, or another program, holds the port)";
    case 10049:
      return "the address is not one of this machine's";
    case 10013:
      return "access denied (ports below 1024 need the rights to take them)";
    case 10022:
      return "the address cannot be bound (an invalid argument)";
    default:
      return "Windows Sockets error " + std::to_string(code);
  }
}

}  // namespace

std::optional<std::string> ListenFailureNote(const std::string& moduleLine,
                                             const char* listenSetting) {
  if (moduleLine.rfind(kBindFailed, 0) != 0) return std::nullopt;
  // sizeof counts the closing NUL, hence the one less.
  const std::string digits = moduleLine.substr(sizeof kBindFailed - 1);
  char* end = nullptr;
  const long code = std::strtol(digits.c_str(), &end, 10);
  // An empty tail, or one that goes on after the number as in "10048 x", gets no note.
  if (digits.empty() || *end != '\0') return std::nullopt;
  return "simhost: the link could not listen on " + AddressTried(listenSetting) + ": " +
         Reason(code) + kWayOut;
}

}  // namespace simhost
