// What the planner starts from: the focus vessel ("02") and the body tree
// ("01") read into numbers, the vessel's state about its gravity reference
// in the link's frame (z the pole), and the bodies with their orbits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testkit/LinkConnection.h"
#include "tools/client/BurnPlanner.h"
#include "tools/orbit/FiniteBurn.h"

namespace burnwise::client {

// The gravitational constant of the link's body tree.
inline constexpr double kGravitationalConstant = 6.67259e-11;

struct BodyInfo {
  long id = 0;
  std::string name;
  double mass = 0;    // kg
  double radius = 0;  // m
  long parent = -1;   // id, -1 for the root
  // The six elements of "01", about the parent at orbitEpoch.
  double a = 0, e = 0, i = 0, theta = 0, omegab = 0, L = 0;
  double orbitEpoch = 0;  // s
};

struct VesselInfo {
  std::string name;
  Propulsion propulsion;
  orbit::State state;  // about the reference body, m and m/s
  double epoch = 0;    // s since MJD 0
  long bodyId = 0;
};

struct Situation {
  VesselInfo vessel;
  std::vector<BodyInfo> bodies;
  const BodyInfo* body = nullptr;  // the vessel's reference body in bodies
  double mu = 0;                   // of the reference body, m^3/s^2

  double NowMjd() const { return vessel.epoch / 86400.0; }
  double Mass() const { return vessel.propulsion.emptyMass + vessel.propulsion.fuelMass; }
  orbit::Engine Engine() const { return {vessel.propulsion.thrust, vessel.propulsion.isp}; }
  const BodyInfo* FindBody(const std::string& name) const;
};

// A "VesselData" document read into numbers; false with error set when
// it does not parse or lacks a field.
bool ReadVessel(const std::string& document, VesselInfo& vessel, std::string& error);
bool ReadBodies(const std::string& document, std::vector<BodyInfo>& bodies, std::string& error);

// Asks the link for "02" and "01"; false with error set (one line).
bool ReadSituation(LinkConnection& link, Situation& situation, std::string& error);

// The state of a body about its parent at date seconds (s since MJD 0),
// from its elements; none for the root.
std::optional<orbit::State> BodyStateAt(const Situation& s, const BodyInfo& body, double seconds);

}  // namespace burnwise::client
