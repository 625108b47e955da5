// A world of one body and two vessels, and a BurnwiseCore registered with
// the host as InitModule registers it. Shared by the core, plan, scenario
// and display tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "testkit/Environment.h"

namespace core_test {

constexpr double kEarthMass = 5.972e24;   // kg
constexpr double kOrbitRadius = 6.771e6;  // m
constexpr double kGravity = 6.67259e-11;
constexpr double kStartMjd = 60000.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr int kAttitudeGroups[] = {THGROUP_ATT_PITCHUP,  THGROUP_ATT_PITCHDOWN,
                                   THGROUP_ATT_YAWLEFT,  THGROUP_ATT_YAWRIGHT,
                                   THGROUP_ATT_BANKLEFT, THGROUP_ATT_BANKRIGHT};

inline std::vector<simhost::ThrusterSpec> ShipThrusters() {
  std::vector<simhost::ThrusterSpec> t;
  t.push_back({{0, 0, -2}, {0, 0, 1}, 2000.0, 3000.0, {THGROUP_MAIN}});
  const VECTOR3 dirs[] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    const VECTOR3 pos = i < 4 ? VECTOR3{0, 0, 2} : VECTOR3{0, 1, 0};
    t.push_back({pos, dirs[i], 20.0, 3000.0, {kAttitudeGroups[i]}});
  }
  return t;
}

class CoreFixture : public ::testing::Test {
 protected:
  CoreFixture() : core_(nullptr) {
    // Each run's link listens on a port of its own, so tests run side by side.
    burnwise::test::SetEnvironment("BURNWISE_LISTEN", "127.0.0.1:0");
    simhost::BodySpec earth;
    earth.name = "Earth";
    earth.mass = kEarthMass;
    earth.radius = 6.371e6;
    earth_ = world_.AddBody(earth);
    probe_ = AddShip("Probe", kOrbitRadius);
    other_ = AddShip("Other", -kOrbitRadius);
    world_.SetFocus(probe_);
    world_.SetMjd(kStartMjd);
    oapiRegisterModule(&core_);
    world_.ClearRecords();
  }

  OBJHANDLE AddShip(const std::string& name, double x) {
    simhost::VesselSpec ship;
    ship.name = name;
    ship.emptyMass = 1000.0;
    ship.propellant = 500.0;
    ship.maxPropellant = 500.0;
    ship.pmi = VECTOR3{2, 2, 1};
    ship.thrusters = ShipThrusters();
    ship.refBody = "Earth";
    ship.relPos = {x, 0, 0};
    ship.relVel = {0, 0, std::copysign(std::sqrt(kGravity * kEarthMass / kOrbitRadius), x)};
    return world_.AddVessel(ship);
  }

  // A burn of the given length starting the given number of seconds after
  // kStartMjd, about Earth.
  ManeuverData Burn(double startInSeconds, double lengthSeconds, VECTOR3 dir = {0, 1, 0}) const {
    const double start = kStartMjd + startInSeconds / kSecondsPerDay;
    return {start, start + lengthSeconds / kSecondsPerDay, earth_, dir, 10.0};
  }

  void SetPlan(const std::list<ManeuverData>& plan) {
    const auto lock = core_.store.Lock();
    core_.store.ReplacePlan(plan);
  }

  void SetTargets(const std::vector<std::string>& names) {
    const auto lock = core_.store.Lock();
    core_.store.ClearTargets();
    for (const auto& n : names) core_.store.AppendTarget(n);
  }

  std::vector<std::string> Targets() {
    const auto lock = core_.store.Lock();
    return {core_.store.targets.begin(), core_.store.targets.end()};
  }

  // The module object outlives the world, whose end may still call it.
  BurnwiseCore core_;
  simhost::TestWorld world_;
  OBJHANDLE earth_ = nullptr;
  OBJHANDLE probe_ = nullptr;
  OBJHANDLE other_ = nullptr;
};

}  // namespace core_test
