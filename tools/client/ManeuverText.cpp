/*
 * Renders a finished plan as a table or as JSON. Both walk the legs in order and turn their
 * seconds into dates by adding seconds / 86400 to nowMjd, which must therefore be the date those
 * seconds count from. The closing orbit is computed from plan.end, the state after the last burn.
 */
#include "tools/client/ManeuverText.h"

#include <cmath>
#include <cstdio>

#include "tools/client/JsonAnswer.h"
#include "tools/client/Printf.h"

namespace burnwise::client {
namespace {

constexpr double kAlong = 1 - 1e-6;
constexpr double kDegree = orbit::kPi / 180;

}  // namespace

// Tests one component at a time, with x outward, y prograde and z normal. (0, 0.9999995, 0.001) is
// still "prograde". The vector must have unit length for the threshold to hold.
std::string DirectionWord(const orbit::Vec3& d) {
  if (d.y >= kAlong) return "prograde";
  if (d.y <= -kAlong) return "retrograde";
  if (d.z >= kAlong) return "normal";
  if (d.z <= -kAlong) return "antinormal";
  if (d.x >= kAlong) return "outward";
  if (d.x <= -kAlong) return "inward";
  return Printf("mixed %.4f,%.4f,%.4f", d.x, d.y, d.z);
}

std::string OrbitLine(const PlanStart& at) {
  const orbit::Elements el = orbit::ElementsFromState(at.state, at.mu);
  // Apsis radii are a(1 - e) and a(1 + e), less the body's radius: a 7000 km, e 0.01 and a radius
  // of 6371 km give 559 and 699 km.
  return Printf("a %.3f km, e %.6f, i %.4f deg; periapsis %.3f km, apoapsis %.3f km", el.a / 1000,
                el.e, el.i / kDegree, (el.a * (1 - el.e) - at.bodyRadius) / 1000,
                (el.a * (1 + el.e) - at.bodyRadius) / 1000);
}

std::string ManeuverTable(const ManeuverPlan& plan, double nowMjd) {
  std::string t = plan.summary + "\n";
  t += Printf("%-5s %11s %16s %11s %9s  %-26s %s\n", "burn", "start in s", "MJD start",
              "delta-v m/s", "length s", "direction", "what");
  for (size_t i = 0; i < plan.legs.size(); ++i) {
    const PlanLeg& l = plan.legs[i];
    t += Printf("%-5zu %11.1f %16.8f %11.2f %9.1f  %-26s %s\n", i + 1, l.StartSeconds(),
                nowMjd + l.StartSeconds() / 86400.0, l.burn.deltaV, l.burn.seconds,
                DirectionWord(l.burn.dir).c_str(), l.what.c_str());
  }
  return t + "after: " + OrbitLine(plan.end) + "\n";
}

std::string ManeuverJson(const ManeuverPlan& plan, double nowMjd) {
  const orbit::Elements el = orbit::ElementsFromState(plan.end.state, plan.end.mu);
  std::string j = "{\"summary\": " + JsonString(plan.summary) +
                  Printf(", \"now_mjd\": %.10f, \"burns\": [", nowMjd);
  for (size_t i = 0; i < plan.legs.size(); ++i) {
    const PlanLeg& l = plan.legs[i];
    // The separator goes before each burn but the first, so a plan without legs still gives a
    // valid empty array.
    j += (i ? ", " : "") +
         Printf(
             "{\"start_in_s\": %.3f, \"mjd_start\": %.10f, \"mjd_end\": %.10f, \"delta_v\": "
             "%.6f, \"seconds\": %.3f, \"direction\": [%.9f, %.9f, %.9f], \"word\": ",
             l.StartSeconds(), nowMjd + l.StartSeconds() / 86400.0,
             nowMjd + l.EndSeconds() / 86400.0, l.burn.deltaV, l.burn.seconds, l.burn.dir.x,
             l.burn.dir.y, l.burn.dir.z) +
         JsonString(DirectionWord(l.burn.dir)) + ", \"what\": " + JsonString(l.what) + "}";
  }
  j += Printf(
      "], \"after\": {\"a\": %.3f, \"e\": %.9f, \"i_deg\": %.6f, \"periapsis_alt\": %.3f, "
      "\"apoapsis_alt\": %.3f}",
      el.a, el.e, el.i / kDegree, el.a * (1 - el.e) - plan.end.bodyRadius,
      el.a * (1 + el.e) - plan.end.bodyRadius);
  // plan.json goes in unquoted, so it must already be well-formed members, without outer braces or
  // a leading comma.
  if (!plan.json.empty()) j += ", " + plan.json;
  return j + "}\n";
}

}  // namespace burnwise::client
