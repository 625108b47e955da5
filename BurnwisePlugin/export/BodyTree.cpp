#include "export/BodyTree.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/IeeeDivision.h"
#include "export/BodyTreeIndex.h"
#include "math/Vector3.h"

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

// A body's own data, read once per request into a node new or kept.
void ReadBody(CelBodyData& node, OBJHANDLE handle, double orbitEpoch, VECTOR3& globalPos) {
  node.handle = handle;
  oapiGetObjectName(node.handle, node.name, sizeof node.name);
  node.mass = oapiGetMass(node.handle);
  node.radius = oapiGetSize(node.handle);
  node.orbitEpoch = orbitEpoch;
  globalPos = {0, 0, 0};
  oapiGetGlobalPos(node.handle, &globalPos);
}

// The body's place in the tree: the first body before it in the list
// whose sphere strictly contains it, searching downwards from the nearest
// index, by the host's distances. The index names the only spheres that
// can hold it; body 0, whose sphere of 1e100 is not in the index, takes
// every body left over, also one whose distance is not a number, so that
// no body is lost on bad host data. p: the body's position relative to
// the parent, which the sphere and the orbit need.
CelBodyData* FindParent(const CelBodyData& node, const VECTOR3& globalPos,
                        const std::vector<CelBodyData*>& table, SphereIndex& index, VECTOR3& p) {
  for (std::int32_t j : index.Candidates(globalPos, node.id)) {
    CelBodyData* const candidate = table[static_cast<std::size_t>(j)];
    p = RelativePos(node.handle, candidate->handle);
    if (Norm(p) < candidate->soi) return candidate;
  }
  p = RelativePos(node.handle, table[0]->handle);
  return table[0];
}

// A massless parent (the host allows them) divides by zero: the sphere
// becomes infinite or NaN, and the client is sent what follows from it as
// it comes.
BURNWISE_IEEE_DIVISION double SphereOfInfluence(const CelBodyData& node, const CelBodyData& parent,
                                                const VECTOR3& p) {
  return std::pow(node.mass / parent.mass, kSoiExponent) * Norm(p);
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

// Three multiplications in this order, not one by 86400.0: the two can
// differ in the last bit, and the tree's date is defined this way.
double OrbitEpoch(double mjd) { return ((mjd * 24.0) * 60.0) * 60.0; }

}  // namespace

// Index and scratch of one tree; the cache keeps them between answers.
struct BodyTreeCache::Work {
  explicit Work(double room) : room(room), index(kBoundShare, 0, room) {}
  double room;  // see SphereIndex
  SphereIndex index;
  std::vector<CelBodyData*> table;  // by id; the root is the cache's, each other node its parent's
  std::vector<VECTOR3> globalPos, toParent;
};

namespace {

// The whole tree built anew, its spheres indexed with the work's room.
std::unique_ptr<CelBodyData> BuildTree(double mjd, BodyTreeCache::Work& work) {
  const auto count = static_cast<std::int32_t>(oapiGetGbodyCount());
  if (count <= 0) return nullptr;
  const double orbitEpoch = OrbitEpoch(mjd);
  const auto n = static_cast<std::size_t>(count);
  work.table.assign(n, nullptr);
  work.globalPos.assign(n, VECTOR3{0, 0, 0});
  work.toParent.assign(n, VECTOR3{0, 0, 0});
  std::vector<std::unique_ptr<CelBodyData>> nodes(n);
  for (std::size_t i = 0; i < n; ++i) {
    nodes[i] = std::make_unique<CelBodyData>();
    nodes[i]->id = static_cast<std::int32_t>(i);
    ReadBody(*nodes[i], oapiGetGbodyByIndex(nodes[i]->id), orbitEpoch, work.globalPos[i]);
    work.table[i] = nodes[i].get();
  }
  std::unique_ptr<CelBodyData> root = std::move(nodes[0]);
  root->soi = kRootSoi;
  work.index = SphereIndex(kBoundShare, n, work.room);
  for (std::size_t i = 1; i < n; ++i) {
    CelBodyData& node = *work.table[i];
    node.parent = FindParent(node, work.globalPos[i], work.table, work.index, work.toParent[i]);
    node.soi = SphereOfInfluence(node, *node.parent, work.toParent[i]);
    work.index.Insert(node.id, work.globalPos[i], node.soi);
    node.parent->children.push_back(std::move(nodes[i]));
  }
  // Orbits only once every child list is complete: bodies with moons
  // follow their barycentre.
  for (std::size_t i = 1; i < n; ++i) {
    ComputeOrbit(*work.table[i], work.globalPos, work.toParent[i]);
  }
  return root;
}

// Each sphere is indexed this share wider in a kept tree, so that most
// answers find the spheres where the index holds them.
constexpr double kKeptRoom = 1.0 / 8;

}  // namespace

std::unique_ptr<CelBodyData> SnapshotBodies(double mjd) {
  BodyTreeCache::Work work(0.0);
  return BuildTree(mjd, work);
}

BodyTreeCache::BodyTreeCache() : work_(std::make_unique<Work>(kKeptRoom)) {}
BodyTreeCache::~BodyTreeCache() = default;

const CelBodyData* BodyTreeCache::Snapshot(double mjd) {
  try {
    if (root_ && Refresh(mjd)) return root_.get();
    // Dropped first: the work's table must never outlive the nodes it names.
    root_.reset();
    root_ = BuildTree(mjd, *work_);
    return root_.get();
  } catch (...) {
    // A host call or an allocation failed halfway: the next answer builds
    // the tree anew rather than trust the nodes and the index.
    root_.reset();
    throw;
  }
}

// The kept nodes read anew, in place; false, with the tree to be built
// anew, as soon as the bodies differ from the kept ones (count, handles)
// or a body has another parent than before. Every parent is searched for
// again, and every moved sphere kept in the index: bodies move between
// answers.
bool BodyTreeCache::Refresh(double mjd) {
  Work& work = *work_;
  const auto count = static_cast<std::int32_t>(oapiGetGbodyCount());
  if (count <= 0 || static_cast<std::size_t>(count) != work.table.size()) return false;
  const double orbitEpoch = OrbitEpoch(mjd);
  const auto n = static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < n; ++i) {
    CelBodyData& node = *work.table[i];
    const OBJHANDLE handle = oapiGetGbodyByIndex(node.id);
    if (handle != node.handle) return false;
    ReadBody(node, handle, orbitEpoch, work.globalPos[i]);
  }
  for (std::size_t i = 1; i < n; ++i) {
    CelBodyData& node = *work.table[i];
    if (FindParent(node, work.globalPos[i], work.table, work.index, work.toParent[i]) !=
        node.parent) {
      return false;
    }
    node.soi = SphereOfInfluence(node, *node.parent, work.toParent[i]);
    work.index.Update(node.id, work.globalPos[i], node.soi);
  }
  for (std::size_t i = 1; i < n; ++i) {
    ComputeOrbit(*work.table[i], work.globalPos, work.toParent[i]);
  }
  return true;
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
