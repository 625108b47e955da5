/*
 * Turns the link's two XML answers into the numbers a plan starts from. ReadSituation asks for the
 * vessel and then the body tree; Ask checks and strips the two-character code, and ReadVessel or
 * ReadBodies parses what remains. The tree is flattened into one vector, each parent ahead of its
 * children and tied to them by id. Only then is the vessel's reference body looked up in that
 * vector, and BodyStateAt later finds parents in the same list.
 */
#include "tools/client/Situation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/client/AnswerDocument.h"

namespace burnwise::client {
namespace {

using Node = rapidxml::xml_node<char>;

// A null parent gives none, so callers can pass on the result of a failed lookup, such as a
// missing "orbit", and test only the numbers. Text after the number is ignored; text that does not
// begin with one gives none.
std::optional<double> Number(const Node* parent, const char* name) {
  const Node* child = parent != nullptr ? parent->first_node(name) : nullptr;
  if (child == nullptr) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(child->value(), &end);
  if (end == child->value()) return std::nullopt;
  return v;
}

std::optional<orbit::Vec3> Vector(const Node* parent, const char* name) {
  const Node* v = parent != nullptr ? parent->first_node(name) : nullptr;
  const auto x = Number(v, "x"), y = Number(v, "y"), z = Number(v, "z");
  if (!x || !y || !z) return std::nullopt;
  return orbit::Vec3{*x, *y, *z};
}

// Appends the body, then its children depth first. The first body that lacks a field ends the
// whole walk, and those read before it stay in out. The root needs its orbit elements too, though
// it has no parent to orbit.
bool ReadBody(const Node* node, long parent, std::vector<BodyInfo>& out, std::string& error) {
  BodyInfo b;
  const Node* name = node->first_node("name");
  const Node* el = node->first_node("orbit");
  const auto id = Number(node, "id"), mass = Number(node, "mass"), radius = Number(node, "radius");
  const auto epoch = Number(node, "orbitEpoch");
  const auto a = Number(el, "a"), e = Number(el, "e"), i = Number(el, "i");
  const auto theta = Number(el, "theta"), omegab = Number(el, "omegab"), L = Number(el, "L");
  if (name == nullptr || !id || !mass || !radius || !epoch || !a || !e || !i || !theta || !omegab ||
      !L) {
    error = "a body of the tree lacks its name, id, mass, radius or orbit";
    return false;
  }
  // The values go in by position, so their order must follow the members of BodyInfo.
  b = {static_cast<long>(*id),
       name->value(),
       *mass,
       *radius,
       parent,
       *a,
       *e,
       *i,
       *theta,
       *omegab,
       *L,
       *epoch};
  out.push_back(b);
  const Node* children = node->first_node("children");
  for (const Node* c = children ? children->first_node("CelBodyData") : nullptr; c != nullptr;
       c = c->next_sibling("CelBodyData")) {
    // b is a local copy, so its id stays valid while the recursion grows out and moves the
    // elements.
    if (!ReadBody(c, b.id, out, error)) return false;
  }
  return true;
}

bool Ask(LinkConnection& link, const char* code, std::string& document, std::string& error) {
  const auto answer = link.Request(code);
  if (!answer) {
    error = std::string("no answer to \"") + code + "\": " + link.LastError();
    return false;
  }
  // An answer shorter than two characters fails this comparison too, so the substr below cannot
  // start past the end.
  if (answer->compare(0, 2, code) != 0) {
    error = std::string("the answer to \"") + code + "\" carries another code";
    return false;
  }
  document = answer->substr(2);
  return true;
}

}  // namespace

const BodyInfo* Situation::FindBody(const std::string& name) const {
  for (const BodyInfo& b : bodies) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

bool ReadVessel(const std::string& document, VesselInfo& v, std::string& error) {
  AnswerDocument doc;
  if (!doc.Parse(document, error)) return false;
  const Node* root = doc.Root();
  const Node* name = root->first_node("name");
  const auto empty = Number(root, "emptyMass"), fuel = Number(root, "fuelMass");
  const auto thrust = Number(root, "mainEngineThrust"), isp = Number(root, "mainEngineISP");
  const auto epoch = Number(root, "epoch"), body = Number(root, "celBodyId");
  const auto r = Vector(root, "initialPosition"), vel = Vector(root, "initialVelocity");
  // A root of another name gets the same error as a missing field.
  if (std::strcmp(root->name(), "VesselData") != 0 || name == nullptr || !empty || !fuel ||
      !thrust || !isp || !epoch || !body || !r || !vel) {
    error = "the vessel answer lacks its name, masses, engines, state or epoch";
    return false;
  }
  v = {name->value(), {*empty, *fuel, *thrust, *isp}, {*r, *vel}, *epoch, static_cast<long>(*body)};
  return true;
}

bool ReadBodies(const std::string& document, std::vector<BodyInfo>& bodies, std::string& error) {
  AnswerDocument doc;
  if (!doc.Parse(document, error)) return false;
  if (std::strcmp(doc.Root()->name(), "CelBodyData") != 0) {
    error = "the answer holds no CelBodyData element";
    return false;
  }
  bodies.clear();
  return ReadBody(doc.Root(), -1, bodies, error);
}

bool ReadSituation(LinkConnection& link, Situation& s, std::string& error) {
  std::string vessel, bodies;
  if (!Ask(link, "02", vessel, error) || !ReadVessel(vessel, s.vessel, error)) return false;
  if (!Ask(link, "01", bodies, error) || !ReadBodies(bodies, s.bodies, error)) return false;
  // Set only once the list is complete: body points into s.bodies, and growing or refilling that
  // vector would leave it dangling.
  s.body = nullptr;
  for (const BodyInfo& b : s.bodies) {
    if (b.id == s.vessel.bodyId) s.body = &b;
  }
  if (s.body == nullptr) {
    error = "the vessel's gravity reference is not in the body list";
    return false;
  }
  s.mu = kGravitationalConstant * s.body->mass;
  return true;
}

std::optional<orbit::State> BodyStateAt(const Situation& s, const BodyInfo& body, double seconds) {
  const BodyInfo* parent = nullptr;
  for (const BodyInfo& b : s.bodies) {
    if (b.id == body.parent) parent = &b;
  }
  if (parent == nullptr) return std::nullopt;
  // Two-body motion of comparable masses depends on their sum, as for a large moon. In
  // ReadSituation the vessel's mass is left out of mu.
  const double mu = kGravitationalConstant * (parent->mass + body.mass);
  orbit::Elements el;
  el.a = body.a;
  el.e = body.e;
  el.i = body.i;
  el.node = body.theta;
  // omegab and L are longitudes that include the angles before them, so differences give the
  // classical elements: theta 1.0, omegab 1.5 and L 2.3 make an argument of periapsis of 0.5 and a
  // mean anomaly of 0.8.
  el.argPeriapsis = body.omegab - body.theta;
  el.trueAnomaly = orbit::TrueAnomalyFromMean(body.L - body.omegab, body.e);
  return orbit::Propagate(orbit::StateFromElements(el, mu), mu, seconds - body.orbitEpoch);
}

}  // namespace burnwise::client
