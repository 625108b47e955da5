/*
 * Sizes one burn with the rocket equation, uploads it as a plan and prints the sizing with the
 * plan read back. RunPlanBurn drives the exchange in a fixed order: usage checks before anything
 * is sent, vessel data for masses and date, sizing and refusals, the body tree for the reference
 * body, and last the upload. The sizing, refusal and direction functions do no link traffic, so
 * they work on plain values. Dates are in days (MJD) and durations in seconds, converted where the
 * two meet.
 */
#include "tools/client/BurnPlanner.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <rapidxml/rapidxml.hpp>
#include <vector>

#include "tools/client/Commands.h"
#include "tools/client/OptionChecks.h"
#include "tools/client/PlanDocument.h"

namespace burnwise::client {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Seconds the engines need to give deltaV starting at mass m0.
double BurnSeconds(const Propulsion& p, double m0, double deltaV) {
  // Propellant is m0 * (1 - exp(-deltaV / isp)); expm1 keeps the digits that the subtraction would
  // lose for a small deltaV. With m0 10000 kg, isp 3000 m/s and deltaV 300 m/s it gives about
  // 951.6 kg.
  const double burnt = m0 * -std::expm1(-deltaV / p.isp);
  // Mass flow is thrust / isp. At 20000 N the 951.6 kg above last about 142.7 s.
  return burnt * p.isp / p.thrust;
}

// The document of an answer: its text after the two code digits, parsed in
// place in the caller's buffer. None when the code differs or it does not
// parse.
rapidxml::xml_node<>* ParseAnswer(const std::string& answer, const char* code,
                                  std::vector<char>& buffer, rapidxml::xml_document<>& doc) {
  if (answer.size() < 2 || answer.compare(0, 2, code) != 0) return nullptr;
  // The nodes point into this buffer, so the caller must keep both it and doc alive as long as it
  // reads the result.
  buffer.assign(answer.begin() + 2, answer.end());
  buffer.push_back('\0');
  try {
    doc.parse<0>(buffer.data());
  } catch (const rapidxml::parse_error&) {
    return nullptr;
  }
  return doc.first_node();
}

// A null node gives none, so a failed ParseAnswer shows up as missing fields. Text after a leading
// number is ignored: "12 kg" reads as 12.
std::optional<double> NumberChild(rapidxml::xml_node<>* node, const char* name) {
  rapidxml::xml_node<>* child = node ? node->first_node(name) : nullptr;
  if (child == nullptr) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(child->value(), &end);
  if (end == child->value()) return std::nullopt;
  return v;
}

// Every body of the CelBodyData tree, with its id, in document order.
struct NamedBody {
  long id;
  std::string name;
};
// Siblings are taken by the loop and children by recursion, which puts a parent ahead of its
// moons. Elements that are not bodies are still descended into, since they may wrap bodies; a body
// lacking id or name is left out, but its children are not.
void CollectBodies(rapidxml::xml_node<>* node, std::vector<NamedBody>& out) {
  for (; node != nullptr; node = node->next_sibling()) {
    if (std::string_view(node->name()) == "CelBodyData") {
      const auto nodeId = NumberChild(node, "id");
      rapidxml::xml_node<>* name = node->first_node("name");
      if (nodeId && name != nullptr) out.push_back({static_cast<long>(*nodeId), name->value()});
    }
    CollectBodies(node->first_node(), out);
  }
}

// Seventeen significant digits let a double survive the trip through text unchanged.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string PlanDocument(const BurnWindow& w, const std::string& body, const BurnDirection& d,
                         double deltaV) {
  return "<ArrayOfManeuverData><ManeuverData><mjdStart>" + Number(w.mjdStart) +
         "</mjdStart><mjdEnd>" + Number(w.mjdEnd) + "</mjdEnd><refBodyName>" + EscapedXml(body) +
         "</refBodyName><thrustDir><x>" + Number(d.x) + "</x><y>" + Number(d.y) + "</y><z>" +
         Number(d.z) + "</z></thrustDir><deltaV>" + Number(deltaV) +
         "</deltaV></ManeuverData></ArrayOfManeuverData>";
}

int LinkFailure(LinkConnection& link, const char* what, std::ostream& err) {
  err << "burnwise-client: " << what << ": " << link.LastError() << "\n";
  return 1;
}

}  // namespace

std::string StartRefusal(const BurnWindow& window, double nowMjd) {
  // A start equal to now passes, so --in 0 works. With --centred it is refused, because the window
  // then opens before the given time.
  if (!(window.mjdStart < nowMjd)) return "";
  char line[200];
  std::snprintf(line, sizeof line,
                "refused: the burn would start at MJD %.6f, %.1f s before the vessel's date MJD "
                "%.6f",
                window.mjdStart, (nowMjd - window.mjdStart) * kSecondsPerDay, nowMjd);
  return line;
}

// Names must match exactly, including case.
std::string RefBodyRefusal(const std::string& wanted, const std::vector<std::string>& known) {
  for (const std::string& k : known) {
    if (k == wanted) return "";
  }
  std::string line = "refused: no body \"" + wanted + "\" in the simulation; the known ones are ";
  for (size_t i = 0; i < known.size(); ++i) line += (i == 0 ? "" : ", ") + known[i];
  if (known.empty()) line += "none";
  return line;
}

// Sets either window or refusal, not both. The inputs are checked before the arithmetic because
// thrust and isp are divisors.
Sizing SizeBurn(const Propulsion& p, double deltaV, double atMjd, bool centred) {
  Sizing s;
  const double m0 = p.emptyMass + p.fuelMass;
  // Written as !(x > 0) so that NaN, which fails every ordered comparison, is refused too.
  if (!(p.thrust > 0.0) || !std::isfinite(p.thrust) || !(p.isp > 0.0) || !std::isfinite(p.isp)) {
    s.refusal = "refused: the vessel has no main-engine thrust";
    return s;
  }
  if (!(deltaV > 0.0) || !std::isfinite(deltaV)) {
    s.refusal = "refused: the delta-v must be a positive number of m/s";
    return s;
  }
  if (!(m0 > 0.0) || !std::isfinite(m0) || !std::isfinite(atMjd)) {
    s.refusal = "refused: the vessel reports no usable mass or date";
    return s;
  }
  const double burnt = m0 * -std::expm1(-deltaV / p.isp);
  // The rocket equation alone would burn up to the whole mass, so the tank sets the limit. With
  // 8000 kg empty and 2000 kg fuel at isp 3000 m/s, the largest deltaV is 3000 * ln(10000 / 8000),
  // about 669 m/s.
  if (!(burnt <= p.fuelMass)) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "refused: %.1f m/s needs %.1f kg of propellant, the vessel has %.1f kg", deltaV,
                  burnt, p.fuelMass);
    s.refusal = line;
    return s;
  }
  BurnWindow w;
  w.seconds = BurnSeconds(p, m0, deltaV);
  w.propellant = burnt;
  // The first half of the delta-v takes longer than the second because the vessel is heavier. In
  // the 300 m/s example 150 m/s takes about 73.2 s of 142.7 s, so half the window would be the
  // wrong lead.
  const double lead = centred ? BurnSeconds(p, m0, deltaV / 2.0) : 0.0;
  w.mjdStart = atMjd - lead / kSecondsPerDay;
  w.mjdEnd = w.mjdStart + w.seconds / kSecondsPerDay;
  s.window = w;
  return s;
}

// Tries the fixed names first, then three numbers split by commas. "3,0,4" has length 5 and
// becomes 0.6, 0, 0.8.
std::optional<BurnDirection> ParseBurnDirection(const std::string& text) {
  struct Named {
    const char* name;
    BurnDirection dir;
  };
  static const Named kNamed[] = {{"prograde", {0, 1, 0}}, {"retrograde", {0, -1, 0}},
                                 {"normal", {0, 0, 1}},   {"antinormal", {0, 0, -1}},
                                 {"outward", {1, 0, 0}},  {"inward", {-1, 0, 0}}};
  for (const Named& n : kNamed) {
    if (text == n.name) return n.dir;
  }
  double v[3];
  const char* p = text.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    v[i] = std::strtod(p, &end);
    // strtod leaves end at p when it finds no number, as in "1,,0".
    if (end == p) return std::nullopt;
    p = end;
    if (i < 2) {
      if (*p != ',') return std::nullopt;
      ++p;
    }
  }
  // Anything after the third number is refused, including a fourth component or a trailing blank.
  if (*p != '\0') return std::nullopt;
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Guards the division below; components so large that their squares overflow are refused here as
  // well.
  if (!(len > 0.0) || !std::isfinite(len)) return std::nullopt;
  return BurnDirection{v[0] / len, v[1] / len, v[2] / len};
}

int RunPlanBurn(LinkConnection& link, const PlanBurnRequest& request, std::ostream& out,
                std::ostream& err) {
  const auto direction = ParseBurnDirection(request.direction);
  if (!direction) {
    err << "burnwise-client: unknown burn direction \"" << request.direction << "\"\n";
    return 2;
  }
  // Equal flags mean both or neither was given. The option parser rejects only the pair, so the
  // case of neither is caught here.
  if (request.atMjd.has_value() == request.inSeconds.has_value()) {
    err << "burnwise-client: give the burn time with exactly one of --at and --in\n";
    return 2;
  }

  const auto vesselAnswer = link.Request("02");
  if (!vesselAnswer) return LinkFailure(link, "no vessel data", err);
  std::vector<char> vesselText;
  rapidxml::xml_document<> vesselDoc;
  rapidxml::xml_node<>* vessel = ParseAnswer(*vesselAnswer, "02", vesselText, vesselDoc);
  Propulsion p;
  const auto empty = NumberChild(vessel, "emptyMass");
  const auto fuel = NumberChild(vessel, "fuelMass");
  const auto thrust = NumberChild(vessel, "mainEngineThrust");
  const auto isp = NumberChild(vessel, "mainEngineISP");
  const auto epoch = NumberChild(vessel, "epoch");
  const auto bodyId = NumberChild(vessel, "celBodyId");
  if (!empty || !fuel || !thrust || !isp || !epoch || !bodyId) {
    err << "burnwise-client: the vessel answer lacks masses, engines or epoch\n";
    return 1;
  }
  p = {*empty, *fuel, *thrust, *isp};
  // The epoch arrives in seconds, while the plan and --at count days.
  const double nowMjd = *epoch / kSecondsPerDay;
  const double at = request.atMjd ? *request.atMjd : nowMjd + *request.inSeconds / kSecondsPerDay;

  const Sizing sizing = SizeBurn(p, request.deltaV, at, request.centred);
  if (!sizing.window) {
    err << "burnwise-client: " << sizing.refusal << "\n";
    return 1;
  }
  // Checked before the body request, so a late burn ends with nothing uploaded.
  if (const std::string late = StartRefusal(*sizing.window, nowMjd); !late.empty()) {
    err << "burnwise-client: " << late << "\n";
    return 1;
  }

  // The body tree names the bodies a burn frame can be built from.
  const auto bodies = link.Request("01");
  if (!bodies) return LinkFailure(link, "no celestial bodies", err);
  std::vector<char> bodyText;
  rapidxml::xml_document<> bodyDoc;
  std::vector<NamedBody> tree;
  // An answer that fails to parse gives a null node and thus an empty tree, which ends in one of
  // the refusals below.
  CollectBodies(ParseAnswer(*bodies, "01", bodyText, bodyDoc), tree);
  std::string body;
  if (request.refBody) {
    std::vector<std::string> known;
    for (const NamedBody& b : tree) known.push_back(b.name);
    if (const std::string unknown = RefBodyRefusal(*request.refBody, known); !unknown.empty()) {
      err << "burnwise-client: " << unknown << "\n";
      return 1;
    }
    body = *request.refBody;
  } else {
    for (const NamedBody& b : tree) {
      // Ids were read as doubles; both sides are cut to long the same way before comparing. The
      // first match in document order wins.
      if (b.id == static_cast<long>(*bodyId)) {
        body = b.name;
        break;
      }
    }
    if (body.empty()) {
      err << "burnwise-client: the vessel's gravity reference is not in the body list\n";
      return 1;
    }
  }

  const BurnWindow& w = *sizing.window;
  const std::string payload = PlanDocument(w, body, *direction, request.deltaV);
  std::string held;
  // On failure nothing is written to out, so a script sees sizing lines only for an upload that
  // was verified.
  if (const int rc = UploadVerified(link, payload, ParsePlanDocument(payload), held, err);
      rc != 0) {
    return rc;
  }

  // One "key: value" a line, so that scripts can read the sizing.
  char line[640];
  std::snprintf(line, sizeof line,
                "emptyMass: %.6f\nfuelMass: %.6f\nmainEngineThrust: %.6f\nmainEngineISP: %.6f\n"
                "deltaV: %.6f\nburnSeconds: %.6f\npropellant: %.6f\nmjdStart: %.10f\n"
                "mjdEnd: %.10f\nrefBody: %s\n",
                p.emptyMass, p.fuelMass, p.thrust, p.isp, request.deltaV, w.seconds, w.propellant,
                w.mjdStart, w.mjdEnd, body.c_str());
  out << line << held << "\n";
  return 0;
}

// The options keep references into request, which must therefore outlive the parsing of cmd.
void AddBurnOptions(CLI::App& cmd, PlanBurnRequest& request) {
  cmd.add_option("--dir", request.direction,
                 "prograde|retrograde|normal|antinormal|outward|inward|X,Y,Z")
      ->required()
      ->check(BurnDirectionName());
  cmd.add_option("--dv", request.deltaV, "delta-v, m/s")
      ->required()
      ->check(FiniteNumber("a delta-v in m/s"));
  auto* at = cmd.add_option("--at", request.atMjd, "start (or middle) as MJD")
                 ->check(FiniteNumber("a date as MJD"));
  auto* in = cmd.add_option("--in", request.inSeconds, "start (or middle) in seconds from now")
                 ->check(FiniteNumber("a number of seconds from now"));
  at->excludes(in);
  cmd.add_option("--ref", request.refBody, "reference body (default: gravity reference)");
  cmd.add_flag("--centred", request.centred, "put the window's middle at the given time");
}

void AddPlanBurnCommand(CLI::App& plan, std::function<bool(LinkConnection&)> connect,
                        int& exitCode) {
  // Shared because the options and the callback use the request after this function has returned;
  // the callback's copy keeps it alive. exitCode is held by reference and must outlive the app's
  // parsing.
  auto request = std::make_shared<PlanBurnRequest>();
  CLI::App* burn = plan.add_subcommand("burn", "size one burn, upload it and read the plan back");
  AddBurnOptions(*burn, *request);
  burn->callback([request, connect, &exitCode] {
    LinkConnection link;
    if (!connect(link)) {
      exitCode = 1;
      return;
    }
    exitCode = RunPlanBurn(link, *request, std::cout, std::cerr);
  });
}

}  // namespace burnwise::client
