/*
 * Converts a maneuver plan between XML text and PlannedBurn records, and uploads a plan with a
 * check that it was kept. An upload reads the held plan first, sends the new one, then reads
 * again. The second read is compared with the records sent; the first serves to tell a refusal
 * from a plan that came back altered. Both reads use the same request and parser, and numbers are
 * compared with room for rounding in print.
 */
#include "tools/client/PlanDocument.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "tools/client/AnswerDocument.h"
#include "tools/client/Commands.h"

namespace burnwise::client {
namespace {

using Node = rapidxml::xml_node<char>;

constexpr char kRefused[] =
    "burnwise-client: the module refused the plan and keeps its old one; the simulator's log "
    "(simhost.log in its root) says why, after the line of the received message";
constexpr char kChanged[] = "burnwise-client: the module did not keep the plan as sent: ";
// The module prints 17 significant digits; a sent number with more digits
// comes back rounded.
constexpr double kSameNumber = 1e-15;

// The first child element named name (one letter, as x, y and z are) in
// either case.
const Node* ChildNoCase(const Node* parent, char name) {
  // The length is tested as well as the letter, so "xx" does not pass for x. Only the document's
  // letter is lowered, so name must be given in lower case; the cast is needed because tolower is
  // undefined for negative char values.
  for (const Node* c = parent->first_node(); c != nullptr; c = c->next_sibling()) {
    if (c->type() == rapidxml::node_element && c->name_size() == 1 &&
        std::tolower(static_cast<unsigned char>(c->name()[0])) == name) {
      return c;
    }
  }
  return nullptr;
}

// Empty when the element is absent or its text does not begin with a number. strtod stops at the
// first character it cannot use, so "12 m" reads as 12.
std::optional<double> Number(const Node* n) {
  if (n == nullptr) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(n->value(), &end);
  if (end == n->value()) return std::nullopt;
  return v;
}

std::string Text(double v) {
  char t[40];
  std::snprintf(t, sizeof t, "%.17g", v);
  return t;
}

// The tolerance is relative: at MJD 60000 it is 6e-11 days, about 5 microseconds. Zero therefore
// matches only zero. The plain equality lets equal infinities pass, whose difference would be NaN.
bool Same(double a, double b) {
  return a == b || std::fabs(a - b) <= kSameNumber * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

std::optional<std::vector<PlannedBurn>> ParsePlanDocument(const std::string& document) {
  AnswerDocument doc;
  std::string error;
  if (!doc.Parse(document, error)) return std::nullopt;
  std::vector<PlannedBurn> burns;
  // One incomplete record rejects the whole plan, so a caller cannot take part of it for all of
  // it. A root without child elements gives an empty list, which is a plan with no burns and not a
  // failure.
  for (const Node* m = doc.Root()->first_node(); m != nullptr; m = m->next_sibling()) {
    if (m->type() != rapidxml::node_element) continue;
    const Node* dir = m->first_node("thrustDir");
    const Node* body = m->first_node("refBodyName");
    const auto start = Number(m->first_node("mjdStart")), end = Number(m->first_node("mjdEnd"));
    const auto dv = Number(m->first_node("deltaV"));
    if (dir == nullptr || body == nullptr || !start || !end || !dv) return std::nullopt;
    const auto x = Number(ChildNoCase(dir, 'x')), y = Number(ChildNoCase(dir, 'y')),
               z = Number(ChildNoCase(dir, 'z'));
    if (!x || !y || !z) return std::nullopt;
    burns.push_back({*start, *end, body->value(), *x, *y, *z, *dv});
  }
  return burns;
}

std::string PlanXml(const std::vector<PlannedBurn>& burns) {
  std::string xml = "<ArrayOfManeuverData>";
  for (const PlannedBurn& b : burns) {
    // Text writes 17 significant digits, enough for a double to be read back exactly. The body
    // name is escaped because a & or < in it would break the XML.
    xml += "<ManeuverData><mjdStart>" + Text(b.mjdStart) + "</mjdStart><mjdEnd>" + Text(b.mjdEnd) +
           "</mjdEnd><refBodyName>" + EscapedXml(b.refBodyName) + "</refBodyName><thrustDir><x>" +
           Text(b.x) + "</x><y>" + Text(b.y) + "</y><z>" + Text(b.z) + "</z></thrustDir><deltaV>" +
           Text(b.deltaV) + "</deltaV></ManeuverData>";
  }
  return xml + "</ArrayOfManeuverData>";
}

bool SamePlan(const std::vector<PlannedBurn>& sent, const std::vector<PlannedBurn>& held) {
  if (sent.size() != held.size()) return false;
  // Burns are compared by position, so the same burns in another order count as a different plan.
  for (size_t i = 0; i < sent.size(); ++i) {
    const PlannedBurn &a = sent[i], &b = held[i];
    if (a.refBodyName != b.refBodyName || !Same(a.mjdStart, b.mjdStart) ||
        !Same(a.mjdEnd, b.mjdEnd) || !Same(a.x, b.x) || !Same(a.y, b.y) || !Same(a.z, b.z) ||
        !Same(a.deltaV, b.deltaV)) {
      return false;
    }
  }
  return true;
}

bool ReadPlan(LinkConnection& link, std::vector<PlannedBurn>& plan, std::string& document,
              std::ostream& err) {
  const auto answer = link.Request("04");
  if (!answer || answer->compare(0, 2, "04") != 0) {
    err << "burnwise-client: no plan read back: " << link.LastError() << "\n";
    return false;
  }
  // Filled before parsing, so the caller has the raw text even when the plan does not parse; plan
  // itself changes only on success.
  document = answer->substr(2);
  const auto parsed = ParsePlanDocument(document);
  if (!parsed) {
    err << "burnwise-client: the module's plan does not parse\n";
    return false;
  }
  plan = *parsed;
  return true;
}

std::string PlanDifference(const std::vector<PlannedBurn>& sent,
                           const std::vector<PlannedBurn>& held) {
  if (sent.size() != held.size()) {
    return "it holds " + std::to_string(held.size()) + " burn(s) for the " +
           std::to_string(sent.size()) + " sent";
  }
  for (size_t i = 0; i < sent.size(); ++i) {
    const PlannedBurn &a = sent[i], &b = held[i];
    const std::string burn = "burn " + std::to_string(i + 1);
    if (a.refBodyName != b.refBodyName) {
      return burn + "'s body \"" + a.refBodyName + "\" came back as \"" + b.refBodyName +
             "\" (a name the simulation does not know comes back empty)";
    }
    const std::pair<const char*, bool> fields[] = {
        {"mjdStart", Same(a.mjdStart, b.mjdStart)},
        {"mjdEnd", Same(a.mjdEnd, b.mjdEnd)},
        {"thrustDir", Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z)},
        {"deltaV", Same(a.deltaV, b.deltaV)}};
    for (const auto& [name, same] : fields) {
      if (!same) return burn + "'s " + name + " came back changed";
    }
  }
  return "";
}

int UploadVerified(LinkConnection& link, const std::string& payload,
                   const std::optional<std::vector<PlannedBurn>>& sent, std::string& document,
                   std::ostream& err) {
  std::vector<PlannedBurn> before, held;
  if (!ReadPlan(link, before, document, err)) return kExitLinkFailure;
  if (!link.Send("03" + payload)) {
    err << "burnwise-client: upload failed: " << link.LastError() << "\n";
    return kExitLinkFailure;
  }
  if (!ReadPlan(link, held, document, err)) return kExitLinkFailure;
  if (sent && SamePlan(*sent, held)) return kExitOk;
  // Reached when held does not match sent. With plan A before and B sent, reading A again is
  // reported as a refusal, and reading something else names the first difference. sent is tested
  // first because the else branch dereferences it.
  if (!sent || (SamePlan(before, held) && !SamePlan(before, *sent))) {
    err << kRefused << "\n";
  } else {
    err << kChanged << PlanDifference(*sent, held) << "\n";
  }
  return kExitLinkFailure;
}

}  // namespace burnwise::client
