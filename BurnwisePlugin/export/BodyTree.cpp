#include "export/BodyTree.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/IeeeDivision.h"
#include "export/BodyTreeIndex.h"
#include "math/Vector3.h"
#include "protocol/AnswerDocument.h"

namespace {

constexpr double kRootSoi = 1e100;
constexpr double kSoiExponent = 0.4;

VECTOR3 RelativePos(OBJHANDLE body, OBJHANDLE ref) {
  VECTOR3 p{0, 0, 0};
  oapiGetRelativePos(body, ref, &p);
  return p;
}

VECTOR3 RelativeVel(OBJHANDLE body, OBJHANDLE ref) {
  VECTOR3 v{0, 0, 0};
  oapiGetRelativeVel(body, ref, &v);
  return v;
}

// Rounding of the host's distances against the differences of its global
// positions stays far below this share of the positions' sizes; the index
// rules out a sphere only beyond it, so the host decides every comparison
// that could go either way.
constexpr double kBoundShare = 1e-6;

// A body's own data, read once per request.
std::unique_ptr<CelBodyData> ReadBody(std::int32_t i, double orbitEpoch, VECTOR3& globalPos) {
  auto node = std::make_unique<CelBodyData>();
  node->id = i;
  node->handle = oapiGetGbodyByIndex(i);
  oapiGetObjectName(node->handle, node->name, sizeof node->name);
  node->mass = oapiGetMass(node->handle);
  node->radius = oapiGetSize(node->handle);
  node->orbitEpoch = orbitEpoch;
  globalPos = {0, 0, 0};
  oapiGetGlobalPos(node->handle, &globalPos);
  return node;
}

// The body's place in the tree: the first body before it in the list
// whose sphere strictly contains it, searching downwards from the nearest
// index, by the host's distances. The index names the only spheres that
// can hold it; body 0, whose sphere of 1e100 is not in the index, takes
// every body left over, also one whose distance is not a number, so that
// no body is lost on bad host data. Returns the body's position relative
// to the parent, which the orbit needs again. A massless parent (the host
// allows them) divides by zero: the sphere becomes infinite or NaN, and
// the client is sent what follows from it as it comes.
BURNWISE_IEEE_DIVISION VECTOR3 PlaceBody(CelBodyData& node, const VECTOR3& globalPos,
                                         const std::vector<CelBodyData*>& table,
                                         SphereIndex& index) {
  CelBodyData* parent = table[0];
  VECTOR3 p{0, 0, 0};
  bool found = false;
  for (std::int32_t j : index.Candidates(globalPos)) {
    p = RelativePos(node.handle, table[j]->handle);
    if (Norm(p) < table[j]->soi) {
      parent = table[j];
      found = true;
      break;
    }
  }
  if (!found) p = RelativePos(node.handle, parent->handle);
  node.parent = parent;
  node.soi = std::pow(node.mass / parent->mass, kSoiExponent) * Norm(p);
  return p;
}

// State of a body with moons: the barycentre of the body and its direct
// moons moves on a clean orbit about the parent; the body gets that
// orbit's direction of motion, with the speed vis-viva gives at the body's
// own distance.
BURNWISE_IEEE_DIVISION void BarycentreState(const CelBodyData& body, const CelBodyData& parent,
                                            const VECTOR3& parentPos, const VECTOR3& ownPos,
                                            double mu, VECTOR3& p, VECTOR3& v) {
  VECTOR3 bary{0, 0, 0};
  oapiGetBarycentre(body.handle, &bary);
  const VECTOR3 pb{bary.x - parentPos.x, bary.y - parentPos.y, bary.z - parentPos.z};

  double m = body.mass;
  const VECTOR3 ownVel = RelativeVel(body.handle, parent.handle);
  VECTOR3 s{body.mass * ownVel.x, body.mass * ownVel.y, body.mass * ownVel.z};
  for (const auto& child : body.children) {
    const VECTOR3 cv = RelativeVel(child->handle, parent.handle);
    m = m + child->mass;
    s = {s.x + child->mass * cv.x, s.y + child->mass * cv.y, s.z + child->mass * cv.z};
  }
  const VECTOR3 vb{s.x / m, s.y / m, s.z / m};
  const double speed = Norm(vb);

  const double ab = -mu / (speed * speed - 2.0 * mu / Norm(pb));
  p = ownPos;
  const double r = Norm(p);
  const double scale = std::sqrt(2.0 * mu / r - mu / ab) / speed;
  v = {vb.x * scale, vb.y * scale, vb.z * scale};
}

// ownPos: the body's position relative to its parent, as the placement
// read it.
void ComputeOrbit(CelBodyData& node, const std::vector<VECTOR3>& globalPos, const VECTOR3& ownPos) {
  const CelBodyData& parent = *node.parent;
  const double mu = kGravitationalConstant * (parent.mass + node.mass);
  VECTOR3 p{0, 0, 0};
  VECTOR3 v{0, 0, 0};
  if (node.children.empty()) {
    p = ownPos;
    v = RelativeVel(node.handle, parent.handle);
  } else {
    BarycentreState(node, parent, globalPos[static_cast<std::size_t>(parent.id)], ownPos, mu, p, v);
  }
  node.orbit = StateToElements({p.x, p.z, p.y}, {v.x, v.z, v.y}, mu);
}

}  // namespace

std::unique_ptr<CelBodyData> SnapshotBodies(double mjd) {
  const auto count = static_cast<std::int32_t>(oapiGetGbodyCount());
  if (count <= 0) return nullptr;
  // Three multiplications in this order, not one by 86400.0: the two can
  // differ in the last bit, and the tree's date is defined this way.
  const double orbitEpoch = ((mjd * 24.0) * 60.0) * 60.0;

  // The table only indexes the nodes; each node is owned by its parent,
  // the root by the caller.
  const auto n = static_cast<std::size_t>(count);
  std::vector<CelBodyData*> table(n, nullptr);
  std::vector<std::unique_ptr<CelBodyData>> nodes(n);
  std::vector<VECTOR3> globalPos(n), toParent(n);
  for (std::size_t i = 0; i < n; ++i) {
    nodes[i] = ReadBody(static_cast<std::int32_t>(i), orbitEpoch, globalPos[i]);
    table[i] = nodes[i].get();
  }
  std::unique_ptr<CelBodyData> root = std::move(nodes[0]);
  root->soi = kRootSoi;
  SphereIndex index(kBoundShare, n);
  for (std::size_t i = 1; i < n; ++i) {
    toParent[i] = PlaceBody(*table[i], globalPos[i], table, index);
    index.Insert(static_cast<std::int32_t>(i), globalPos[i], table[i]->soi);
    table[i]->parent->children.push_back(std::move(nodes[i]));
  }
  // Orbits only once every child list is complete: bodies with moons
  // follow their barycentre.
  for (std::size_t i = 1; i < n; ++i) ComputeOrbit(*table[i], globalPos, toParent[i]);
  return root;
}

void WriteCelBodyData(const CelBodyData& node, XmlWriter& out) {
  out.Open("CelBodyData");
  out.Integer("id", node.id);
  const char* const nameEnd = std::find(node.name, node.name + sizeof node.name, '\0');
  out.Text("name", std::string_view(node.name, static_cast<std::size_t>(nameEnd - node.name)));
  out.Number("mass", node.mass);
  out.Number("radius", node.radius);
  out.Number("soi", node.soi);
  WriteOrbit(node.orbit, out);
  out.Number("orbitEpoch", node.orbitEpoch);
  out.Open("children");
  for (const auto& child : node.children) WriteCelBodyData(*child, out);
  out.Close();
  out.Close();
}

void AnswerCelestialBodies(BurnwiseCore&, LinkServer& link, double mjd) {
  AnswerText(link, [&](XmlWriter& out) {
    // An empty body list still gets an (empty) answer.
    if (const auto root = SnapshotBodies(mjd)) WriteCelBodyData(*root, out);
  });
}
