#include "tools/client/EndedBurns.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace burnwise::client {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr char kOpen[] = "<ManeuverData>";
constexpr char kClose[] = "</ManeuverData>";

// The number in <name>...</name> within text[from, to); none without one.
std::optional<double> ElementNumber(const std::string& text, const std::string& name,
                                    size_t from = 0, size_t to = std::string::npos) {
  const std::string open = "<" + name + ">";
  const size_t at = text.find(open, from);
  if (at == std::string::npos || (to != std::string::npos && at >= to)) return std::nullopt;
  const char* start = text.c_str() + at + open.size();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start || *end != '<') return std::nullopt;
  return v;
}

// Inserts, after each maneuver's opening tag, what `mark` gives for it
// (ended or not); the text between stays as it is.
std::string MarkManeuvers(
    const std::string& plan, double nowMjd,
    const std::function<std::string(bool ended, const std::string& indent, double mjdEnd)>& mark) {
  std::string out;
  size_t copied = 0;
  for (size_t at = plan.find(kOpen); at != std::string::npos; at = plan.find(kOpen, at + 1)) {
    const size_t body = at + sizeof kOpen - 1;
    const size_t close = plan.find(kClose, body);
    const auto mjdEnd = ElementNumber(plan, "mjdEnd", body, close);
    // The module's rule: passed over once the date is past the end.
    const bool ended = mjdEnd && nowMjd > *mjdEnd;
    // The indentation of the maneuver's first child, so the mark lines up.
    const size_t childStart = plan.find_first_not_of(" \t\r\n", body);
    const size_t lineBreak = plan.find('\n', body);
    const std::string indent = lineBreak != std::string::npos && lineBreak < childStart
                                   ? plan.substr(lineBreak, childStart - lineBreak)
                                   : std::string();
    out.append(plan, copied, body - copied);
    out += mark(ended, indent, mjdEnd.value_or(0));
    copied = body;
  }
  out.append(plan, copied, std::string::npos);
  return out;
}

}  // namespace

std::optional<double> VesselMjd(const std::string& vesselDocument) {
  const auto epoch = ElementNumber(vesselDocument, "epoch");
  if (!epoch) return std::nullopt;
  return *epoch / kSecondsPerDay;
}

std::string MarkEndedInXml(const std::string& plan, double nowMjd) {
  return MarkManeuvers(plan, nowMjd, [nowMjd](bool ended, const std::string& indent, double end) {
    if (!ended) return std::string();
    char text[160];
    std::snprintf(text, sizeof text,
                  "<!-- ended: its window closed at MJD %.10f, before MJD %.10f (now); the "
                  "module keeps it and passes over it -->",
                  end, nowMjd);
    return indent + text;
  });
}

std::string MarkEndedAsElements(const std::string& plan, double nowMjd) {
  return MarkManeuvers(plan, nowMjd, [](bool ended, const std::string&, double) {
    return std::string("<ended>") + (ended ? "true" : "false") + "</ended>";
  });
}

}  // namespace burnwise::client
