// The tree of celestial bodies for the client (answer to "01").
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "export/OrbitElements.h"
#include "host/api/HostApi.h"
#include "xml/XmlWriter.h"

// Gravitational constant used for every orbit of the tree, m^3 kg^-1 s^-2.
constexpr double kGravitationalConstant = 6.67259e-11;

// One celestial body under the body whose sphere of influence holds it.
struct CelBodyData {
  std::int32_t id = 0;  // index in the host's body list
  char name[50] = {};
  double mass = 0;    // kg
  double radius = 0;  // m
  double soi = 0;     // m: sphere-of-influence radius; 1e100 for the root
  OBJHANDLE handle = nullptr;
  OrbitElements orbit{};  // about the parent; all zero for the root
  double orbitEpoch = 0;  // s since MJD 0, the same in every node
  CelBodyData* parent = nullptr;
  std::vector<std::unique_ptr<CelBodyData>> children;  // ascending id
};

// The tree of the host's bodies at mjd; its root is body 0. nullptr when
// the host lists no bodies.
std::unique_ptr<CelBodyData> SnapshotBodies(double mjd);
// The tree of the last "01" answer, kept for the next: its nodes are read
// anew in place and its sphere index serves again (spheres that moved
// re-placed), while the host lists the same bodies, each under the same
// parent. Otherwise the tree is built anew. Either way the tree is the one
// SnapshotBodies builds at that moment.
class BodyTreeCache {
 public:
  BodyTreeCache();
  ~BodyTreeCache();
  BodyTreeCache(const BodyTreeCache&) = delete;
  BodyTreeCache& operator=(const BodyTreeCache&) = delete;

  // The tree at mjd, kept until the next call; nullptr when the host lists
  // no bodies.
  const CelBodyData* Snapshot(double mjd);

  struct Work;  // the sphere index and scratch a tree is built with

 private:
  bool Refresh(double mjd);

  std::unique_ptr<Work> work_;
  std::unique_ptr<CelBodyData> root_;
};

// The CelBodyData element of node with all its descendants.
void WriteCelBodyData(const CelBodyData& node, XmlWriter& out);
