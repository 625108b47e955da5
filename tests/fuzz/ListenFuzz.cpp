// The listen setting on any text: a value that is read gives an address
// that names one host and a port in plain decimal from 0 to 65535, and
// writing that back as ADDRESS:PORT reads as the same setting.
//
// Input: the value of BURNWISE_LISTEN.
#include <string>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/LinkAdapter.h"

namespace burnwise::fuzz {
namespace {

bool PlainPort(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
  }
  return (port == "0" || port[0] != '0') && std::stol(port) <= 65535;
}

bool OneHost(const std::string& address) {
  if (address.empty()) return false;
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= ' ' || c == ':' || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

void RunOne(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto setting = ReadListenSetting(text);
  if (!setting) return;
  FUZZ_CHECK(OneHost(setting->address), "address '" + setting->address + "' from '" + text + "'");
  FUZZ_CHECK(PlainPort(setting->port), "port '" + setting->port + "' from '" + text + "'");
  const auto again = ReadListenSetting(setting->address + ":" + setting->port);
  FUZZ_CHECK(again && again->address == setting->address && again->port == setting->port,
             "'" + text + "' does not read back as what it gave");
}

}  // namespace burnwise::fuzz
