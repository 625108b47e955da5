#include "export/BodyTree.h"

#include <cmath>

#include "core/IeeeDivision.h"
#include "link/AnswerDocument.h"

namespace {

constexpr double kRootSoi = 1e100;
constexpr double kSoiExponent = 0.4;

double Norm(const VECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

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

// A body's data and its place in the tree: the first body before it in the
// list whose sphere strictly contains it, searching downwards from the
// nearest index. Body 0's sphere of 1e100 takes every body left over.
// A massless body (the host allows them) divides by zero: its sphere and
// its moons' orbits become infinite or NaN, which the client is sent as
// they come.
BURNWISE_IEEE_DIVISION std::unique_ptr<CelBodyData> MakeNode(
    std::int32_t i, double orbitEpoch, const std::vector<CelBodyData*>& table) {
  auto node = std::make_unique<CelBodyData>();
  node->id = i;
  node->handle = oapiGetGbodyByIndex(i);
  oapiGetObjectName(node->handle, node->name, sizeof node->name);
  node->mass = oapiGetMass(node->handle);
  node->radius = oapiGetSize(node->handle);
  node->orbitEpoch = orbitEpoch;
  if (i == 0) {
    node->soi = kRootSoi;
    return node;
  }
  for (std::int32_t j = i - 1; j >= 0; --j) {
    CelBodyData* candidate = table[j];
    const double d = Norm(RelativePos(node->handle, candidate->handle));
    // Body 0 also takes a body whose distance is not a number, so that no
    // body is lost on bad host data.
    if (d < candidate->soi || j == 0) {
      node->parent = candidate;
      node->soi = std::pow(node->mass / candidate->mass, kSoiExponent) * d;
      break;
    }
  }
  return node;
}

// State of a body with moons: the barycentre of the body and its direct
// moons moves on a clean orbit about the parent; the body gets that
// orbit's direction of motion, with the speed vis-viva gives at the body's
// own distance.
BURNWISE_IEEE_DIVISION void BarycentreState(const CelBodyData& body, const CelBodyData& parent,
                                            double mu, VECTOR3& p, VECTOR3& v) {
  VECTOR3 bary{0, 0, 0};
  VECTOR3 parentPos{0, 0, 0};
  oapiGetBarycentre(body.handle, &bary);
  oapiGetGlobalPos(parent.handle, &parentPos);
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
  p = RelativePos(body.handle, parent.handle);
  const double r = Norm(p);
  const double scale = std::sqrt(2.0 * mu / r - mu / ab) / speed;
  v = {vb.x * scale, vb.y * scale, vb.z * scale};
}

void ComputeOrbit(CelBodyData& node) {
  const CelBodyData& parent = *node.parent;
  const double mu = kGravitationalConstant * (parent.mass + node.mass);
  VECTOR3 p{0, 0, 0};
  VECTOR3 v{0, 0, 0};
  if (node.children.empty()) {
    p = RelativePos(node.handle, parent.handle);
    v = RelativeVel(node.handle, parent.handle);
  } else {
    BarycentreState(node, parent, mu, p, v);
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
  std::vector<CelBodyData*> table(static_cast<std::size_t>(count), nullptr);
  std::unique_ptr<CelBodyData> root;
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CelBodyData> node = MakeNode(i, orbitEpoch, table);
    table[i] = node.get();
    if (node->parent != nullptr) {
      node->parent->children.push_back(std::move(node));
    } else if (i == 0) {
      root = std::move(node);
    }
  }
  // Orbits only once every child list is complete: bodies with moons
  // follow their barycentre.
  for (std::int32_t i = 1; i < count; ++i) ComputeOrbit(*table[i]);
  return root;
}

XmlNode* CelBodyDataElement(const CelBodyData& node, XmlDocument& doc) {
  XmlNode* element = doc.allocate_node(rapidxml::node_element, "CelBodyData");
  element->append_node(IntegerElement(doc, "id", node.id));
  element->append_node(doc.allocate_node(rapidxml::node_element, "name", node.name));
  element->append_node(NumberElement(doc, "mass", node.mass));
  element->append_node(NumberElement(doc, "radius", node.radius));
  element->append_node(NumberElement(doc, "soi", node.soi));
  element->append_node(OrbitElement(node.orbit, doc));
  element->append_node(NumberElement(doc, "orbitEpoch", node.orbitEpoch));
  XmlNode* children = doc.allocate_node(rapidxml::node_element, "children");
  for (const auto& child : node.children) children->append_node(CelBodyDataElement(*child, doc));
  element->append_node(children);
  return element;
}

void AnswerCelestialBodies(BurnwiseCore&, LinkServer& link, double mjd) {
  // The document refers to the nodes' names: the tree outlives the printing.
  std::unique_ptr<CelBodyData> root;
  AnswerDocument(link, [&](XmlDocument& doc) {
    root = SnapshotBodies(mjd);
    // An empty body list still gets an (empty) answer.
    if (root) doc.append_node(CelBodyDataElement(*root, doc));
  });
}
