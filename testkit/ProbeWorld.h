// One vessel in a circular low orbit about a fixed body, bound to a
// BurnwiseCore whose autopilot state is as simulation start leaves it. The
// link is not started: the autopilot needs none.
#pragma once

#include <cmath>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"

namespace autopilot_test {

constexpr double kEarthMass = 5.972e24;   // kg
constexpr double kEarthRadius = 6.371e6;  // m
constexpr double kOrbitRadius = 6.771e6;  // m, 400 km up
constexpr double kSecondsPerDay = 86400.0;
constexpr double kGravity = 6.67259e-11;
constexpr double kMainThrust = 2000.0;  // N
constexpr double kMainIsp = 3000.0;     // m/s

// Orientations of the vessel in the world of the fixture (vessel at +x
// from the body, moving along +z, so prograde is global +z and the orbit
// normal global +y).
constexpr MATRIX3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr MATRIX3 kTurnedAround{-1, 0, 0, 0, 1, 0, 0, 0, -1};  // nose along -z
constexpr MATRIX3 kNoseUp{1, 0, 0, 0, 0, 1, 0, -1, 0};         // nose along +y

struct ProbeWorld {
  ProbeWorld() : core_(nullptr) {
    simhost::BodySpec earth;
    earth.name = "Earth";
    earth.mass = kEarthMass;
    earth.radius = kEarthRadius;
    earth_ = world_.AddBody(earth);

    simhost::VesselSpec ship;
    ship.name = "Probe";
    ship.emptyMass = 1000.0;
    ship.propellant = 500.0;
    ship.maxPropellant = 500.0;
    ship.pmi = VECTOR3{2, 2, 1};
    ship.thrusters = Thrusters();
    ship.refBody = "Earth";
    ship.relPos = {kOrbitRadius, 0, 0};
    ship.relVel = {0, 0, std::sqrt(kGravity * kEarthMass / kOrbitRadius)};
    ship_ = world_.AddVessel(ship);
    world_.SetFocus(ship_);
    world_.SetMjd(kStartMjd);

    core_.vessel = world_.Interface(ship_);
    core_.vesselHandle = ship_;
    ResetAutopilot();
    world_.ClearRecords();
  }

  // One main engine along +z, and attitude pairs that push the nose, the
  // tail or the sides the way each group's name turns the vessel.
  static std::vector<simhost::ThrusterSpec> Thrusters() {
    constexpr double kRcs = 20.0;  // N
    constexpr double kIsp = 3000.0;
    std::vector<simhost::ThrusterSpec> t;
    t.push_back({{0, 0, -2}, {0, 0, 1}, kMainThrust, kMainIsp, {THGROUP_MAIN}});
    auto pair = [&](int group, VECTOR3 pos, VECTOR3 dir) {
      t.push_back({pos, dir, kRcs, kIsp, {group}});
      t.push_back({{-pos.x, -pos.y, -pos.z}, {-dir.x, -dir.y, -dir.z}, kRcs, kIsp, {group}});
    };
    pair(THGROUP_ATT_PITCHUP, {0, 0, 2}, {0, 1, 0});     // nose up
    pair(THGROUP_ATT_PITCHDOWN, {0, 0, 2}, {0, -1, 0});  // nose down
    pair(THGROUP_ATT_YAWLEFT, {0, 0, 2}, {-1, 0, 0});    // nose left (-x)
    pair(THGROUP_ATT_YAWRIGHT, {0, 0, 2}, {1, 0, 0});    // nose right
    pair(THGROUP_ATT_BANKLEFT, {0, 1, 0}, {-1, 0, 0});   // +y towards -x
    pair(THGROUP_ATT_BANKRIGHT, {0, 1, 0}, {1, 0, 0});
    return t;
  }

  // The autopilot memory as simulation start sets it.
  void ResetAutopilot() {
    core_.autopilot.autoBurn = false;
    core_.autopilot.autoAttitude = false;
    core_.autopilot.bankControl = true;
    core_.store.currentManeuver = nullptr;
    core_.autopilot.Reset();
    core_.autopilot.lastStepLength = 1.0;  // each test starts as after loading
  }

  static constexpr double kStartMjd = 60000.0;

  simhost::TestWorld world_;
  OBJHANDLE earth_ = nullptr;
  OBJHANDLE ship_ = nullptr;
  BurnwiseCore core_;
};

}  // namespace autopilot_test
