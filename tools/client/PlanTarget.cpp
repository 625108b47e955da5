/*
 * Builds a target's motion as a function of seconds from the vessel's date, using a saved vessel
 * document when a file is given and a body of the simulation otherwise. Failures are reported in
 * refusal, which a caller must test before calling motion. On success normal is the unit normal of
 * the target's orbit.
 */
#include "tools/client/PlanTarget.h"

#include <fstream>
#include <sstream>

namespace burnwise::client {

Target ResolveTarget(const Situation& s, const std::string& name, const std::string& file) {
  Target t;
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    VesselInfo v;
    std::string error;
    if (!in || !ReadVessel(text.str(), v, error)) {
      t.refusal = "refused: " + file + " holds no vessel document (" +
                  (in ? error : "cannot read it") + ")";
      return t;
    }
    if (v.name != name || v.bodyId != s.vessel.bodyId) {
      t.refusal =
          "refused: " + file + " holds " + v.name + ", not " + name + " about " + s.body->name;
      return t;
    }
    // Seconds from the saved document's date to the vessel's. Saved at 1000 with the vessel now at
    // 1100, offset is 100, and motion(0) carries the saved state forward by 100 s.
    const double mu = s.mu, offset = s.vessel.epoch - v.epoch;
    const orbit::State st = v.state;
    t.motion = [mu, offset, st](double sec) { return orbit::Propagate(st, mu, sec + offset); };
    t.normal = orbit::Unit(orbit::Cross(st.r, st.v));
    return t;
  }
  const BodyInfo* b = s.FindBody(name);
  if (b == nullptr) {
    t.refusal = "refused: no body \"" + name +
                "\"; for a vessel give --target-file with its vessel document (the link gives "
                "the focus vessel's state only: focus it, run burnwise-client vessel > FILE, "
                "focus yours again)";
    return t;
  }
  if (b->parent != s.body->id) {
    t.refusal = "refused: " + name + " does not orbit " + s.body->name;
    return t;
  }
  // motion keeps this pointer, so the Situation must outlive the Target; the body is copied.
  const Situation* sp = &s;
  const BodyInfo body = *b;
  t.motion = [sp, body](double sec) { return BodyStateAt(*sp, body, sp->vessel.epoch + sec); };
  const auto now = t.motion(0);
  if (!now) t.refusal = "refused: the orbit of " + name + " cannot be propagated";
  if (now) t.normal = orbit::Unit(orbit::Cross(now->r, now->v));
  return t;
}

}  // namespace burnwise::client
