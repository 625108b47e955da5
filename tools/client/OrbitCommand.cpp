/*
 * Reads the vessel's situation over the link, derives its orbital elements and prints them as text
 * or JSON. Values the orbit does not have travel as NaN or infinity through the arithmetic and are
 * turned into null or a "none" line only on output. Both forms take the event times from the same
 * list.
 */
#include "tools/client/OrbitCommand.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "tools/client/JsonAnswer.h"
#include "tools/client/Printf.h"
#include "tools/client/TerminalText.h"

namespace burnwise::client {
namespace {

constexpr double kRadiansPerDegree = orbit::kPi / 180;

struct Event {
  const char* name;
  double seconds;  // from now; NaN when the orbit has no such point
};

// The times to apoapsis, periapsis and the two nodes of a closed orbit.
std::vector<Event> Events(const orbit::State& st, double mu, const orbit::Elements& el) {
  const bool closed = el.e < 1;
  // Near a circle the apsides have no definite place, so their times are left undefined.
  const bool apsides = closed && el.e > orbit::kCircularEccentricity;
  // The sine is small near 0 and near 180 degrees alike, so equatorial orbits in either direction
  // have no nodes.
  const bool nodes = closed && std::sin(el.i) > orbit::kEquatorialSine;
  auto at = [&](bool defined, double angle) {
    // NaN marks an undefined event; SecondsToAdvance is not called for it.
    return defined ? orbit::SecondsToAdvance(st, mu, angle) : NAN;
  };
  // Angles from the position now: to periapsis 2 pi - nu, to the ascending
  // node minus the argument of latitude.
  const double u = el.argPeriapsis + el.trueAnomaly;
  // With periapsis at argument 30 and a true anomaly of 100 degrees, u is 130: the ascending node
  // is 230 degrees ahead, the descending one 50. Past a point the difference can be negative (u
  // 350 gives -170), so SecondsToAdvance is handed angles below zero too.
  return {{"apoapsis", at(apsides && closed, orbit::kPi - el.trueAnomaly)},
          {"periapsis", at(apsides, orbit::kTwoPi - el.trueAnomaly)},
          {"ascending_node", at(nodes, orbit::kTwoPi - u)},
          {"descending_node", at(nodes, orbit::kPi - u)}};
}

// JSON has no way to write NaN or infinity, so both become null.
std::string JsonNumber(double v) { return std::isfinite(v) ? Printf("%.10g", v) : "null"; }

}  // namespace

// The JSON form gives lengths in metres, the text form in kilometres; angles are in degrees in
// both.
std::string OrbitText(const Situation& s, bool json) {
  const orbit::State& st = s.vessel.state;
  const orbit::Elements el = orbit::ElementsFromState(st, s.mu);
  // An open orbit has no apoapsis: its radius is infinite, stays so when the body's radius is
  // taken off, and ends as null in the JSON.
  const double rp = el.a * (1 - el.e), ra = el.e < 1 ? el.a * (1 + el.e) : INFINITY;
  const double period = el.e < 1 ? orbit::Period(s.mu, el.a) : NAN;
  const double R = s.body->radius, now = s.NowMjd();
  const std::vector<Event> events = Events(st, s.mu, el);
  if (json) {
    std::string j =
        "{\"vessel\": " + JsonString(s.vessel.name) + ", \"body\": " + JsonString(s.body->name) +
        ", \"mjd\": " + JsonNumber(now) + ", \"a\": " + JsonNumber(el.a) +
        ", \"e\": " + JsonNumber(el.e) + ", \"i_deg\": " + JsonNumber(el.i / kRadiansPerDegree) +
        ", \"lan_deg\": " + JsonNumber(el.node / kRadiansPerDegree) +
        ", \"argpe_deg\": " + JsonNumber(el.argPeriapsis / kRadiansPerDegree) +
        ", \"true_anomaly_deg\": " + JsonNumber(el.trueAnomaly / kRadiansPerDegree) +
        ", \"periapsis_radius\": " + JsonNumber(rp) + ", \"apoapsis_radius\": " + JsonNumber(ra) +
        ", \"periapsis_alt\": " + JsonNumber(rp - R) + ", \"apoapsis_alt\": " + JsonNumber(ra - R) +
        ", \"period\": " + JsonNumber(period);
    for (const Event& e : events) {
      // Each event yields two keys, such as time_to_apoapsis and mjd_apoapsis. A NaN time makes
      // the date NaN as well, so both are null together.
      j += std::string(", \"time_to_") + e.name + "\": " + JsonNumber(e.seconds) + ", \"mjd_" +
           e.name + "\": " + JsonNumber(now + e.seconds / 86400.0);
    }
    return j + "}\n";
  }
  std::string t =
      Printf("%s about %s at MJD %.8f\n", s.vessel.name.c_str(), s.body->name.c_str(), now);
  t += Printf("a: %.3f km\ne: %.8f\ni: %.6f deg\nlan: %.6f deg\nargpe: %.6f deg\n", el.a / 1000,
              el.e, el.i / kRadiansPerDegree, el.node / kRadiansPerDegree,
              el.argPeriapsis / kRadiansPerDegree);
  t += Printf("true anomaly: %.6f deg\n", el.trueAnomaly / kRadiansPerDegree);
  t += Printf("periapsis: %.3f km altitude, %.3f km radius\n", (rp - R) / 1000, rp / 1000);
  t += Printf("apoapsis: %.3f km altitude, %.3f km radius\n", (ra - R) / 1000, ra / 1000);
  t += Printf("period: %.3f s\n", period);
  for (const Event& e : events) {
    std::string name = e.name;
    // The event names are written as JSON keys; here "ascending_node" becomes "ascending node".
    for (char& c : name) c = c == '_' ? ' ' : c;
    t += std::isfinite(e.seconds) ? Printf("%s in: %.3f s, at MJD %.8f\n", name.c_str(), e.seconds,
                                           now + e.seconds / 86400.0)
                                  : Printf("%s in: none (the orbit has none)\n", name.c_str());
  }
  return t;
}

void AddOrbitCommand(CLI::App& app, const Connector& connect, int& exitCode) {
  // The callback runs during parsing, after this function has returned, so the flag is shared with
  // it rather than kept on the stack.
  auto json = std::make_shared<bool>(false);
  CLI::App* cmd = app.add_subcommand(
      "orbit",
      "print the focus vessel's orbit about its reference body (from \"02\" and \"01\"): "
      "elements in the link's frame, apsides, period, times to the apsides and nodes");
  cmd->add_flag("--json", *json, "print it as JSON");
  // connect is copied into the callback, but exitCode is held by reference and must outlive the
  // parsing of app.
  cmd->callback([connect, &exitCode, json] {
    LinkConnection link;
    if (!connect(link)) {
      exitCode = kExitLinkFailure;
      return;
    }
    Situation s;
    std::string error;
    // A failed read prints only to the error stream, so a script reading the output never gets
    // half an orbit.
    if (!ReadSituation(link, s, error)) {
      std::cerr << "burnwise-client: " << error << "\n";
      exitCode = kExitLinkFailure;
      return;
    }
    PrintOut(OrbitText(s, *json));
    exitCode = kExitOk;
  });
}

}  // namespace burnwise::client
