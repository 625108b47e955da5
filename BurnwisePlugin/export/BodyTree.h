// The tree of celestial bodies for the client (answer to "01").
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "export/OrbitElements.h"
#include "host/api/HostApi.h"
#include "xml/XmlWriter.h"

class BurnwiseCore;
struct LinkServer;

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
// The CelBodyData element of node with all its descendants.
void WriteCelBodyData(const CelBodyData& node, XmlWriter& out);

// Builds the tree for the date, prints it into the answer buffer and
// completes the answer.
void AnswerCelestialBodies(BurnwiseCore& core, LinkServer& link, double mjd);
