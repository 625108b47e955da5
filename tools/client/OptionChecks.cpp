/*
 * Builds the CLI11 validators for option values. Each one returns an empty string to accept the
 * text, or a message saying what was expected and what was given. Numeric checks other than the
 * port share one strict parser.
 */
#include "tools/client/OptionChecks.h"

#include <cmath>
#include <cstdlib>

#include "tools/client/BurnPlanner.h"

namespace burnwise::client {
namespace {

constexpr char kDirections[] =
    "prograde, retrograde, normal, antinormal, outward, inward or X,Y,Z (a vector in the burn "
    "frame: x outward, y prograde, z normal)";

std::string Not(const std::string& wanted, const std::string& given) {
  return "expects " + wanted + ", not \"" + given + "\"";
}

// The text as a finite number; none when any of it is not the number.
std::optional<double> Number(const std::string& text) {
  // On empty text strtod stops at the terminator and returns 0, which the check below would accept
  // as a number.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // "12abc" fails because parsing stops at the a; "nan", "inf" and an overflowing "1e999" fail as
  // not finite.
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

CLI::Validator PortNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // Digits only rules out signs and blanks, and five of them at most keep strtol far from
        // overflow. Text that fails becomes port 0, which the range test refuses.
        const bool digits = !text.empty() && text.size() <= 5 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        const long port = digits ? std::strtol(text.c_str(), nullptr, 10) : 0;
        return port >= 1 && port <= 65535 ? "" : Not("a port number from 1 to 65535", text);
      },
      "PORT");
}

CLI::Validator Seconds(bool zeroAllowed) {
  // Captured by value because the validator runs after this function has returned.
  return CLI::Validator(
      [zeroAllowed](std::string& text) -> std::string {
        const auto v = Number(text);
        if (v && (*v > 0 || (zeroAllowed && *v == 0))) return "";
        return Not(zeroAllowed ? "a number of seconds, 0 or more" : "a number of seconds above 0",
                   text);
      },
      "SECONDS");
}

CLI::Validator FiniteNumber(const char* what) {
  // Only the pointer is captured, so the text behind what must outlive the validator, as a string
  // literal does.
  return CLI::Validator(
      [what](std::string& text) -> std::string { return Number(text) ? "" : Not(what, text); },
      "NUMBER");
}

CLI::Validator BurnDirectionName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return ParseBurnDirection(text) ? "" : Not(kDirections, text);
      },
      "DIRECTION");
}

}  // namespace burnwise::client
