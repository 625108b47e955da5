// The probe world as a test fixture: maneuvers, orientations, and the
// commands read back from what the world recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "testkit/ProbeWorld.h"

namespace autopilot_test {

// (group, level) of one thruster command.
struct Command {
  int group;
  double level;
  bool operator==(const Command&) const = default;
};

inline void PrintTo(const Command& c, std::ostream* os) {
  *os << "{group " << c.group << ", level " << c.level << "}";
}

class AutopilotFixture : public ::testing::Test, protected ProbeWorld {
 protected:
  ManeuverData Maneuver(VECTOR3 thrustDir, double startInSeconds = 600.0,
                        double lengthSeconds = 60.0) const {
    const double start = kStartMjd + startInSeconds / kSecondsPerDay;
    return {start, start + lengthSeconds / kSecondsPerDay, earth_, thrustDir, 10.0};
  }

  // The MJD of a case given as seconds to the start: kStartMjd, except that
  // the edges of the window are taken exactly.
  static double CaseMjd(const ManeuverData& m, double secondsToStart, double lengthSeconds) {
    if (secondsToStart == 0.0) return m.mjdStart;
    if (secondsToStart == -lengthSeconds) return m.mjdEnd;
    return kStartMjd;
  }

  // As if the attitude step had measured the vessel against m in the step
  // just before, a step of stepLength seconds that ended now.
  void MeasuredLastStep(const ManeuverData& m, double stepLength) {
    core_.autopilot.lastStepLength = stepLength;
    core_.autopilot.attitudeHistory.measured = true;
    for (bool& a : core_.autopilot.attitudeHistory.angleMeasured) a = true;
    core_.autopilot.attitudeHistory.nextStepTime = world_.SimTime();
    core_.autopilot.attitudeHistory.vessel = core_.vessel;
    core_.autopilot.attitudeHistory.maneuver = m;
  }

  void Orient(const MATRIX3& rotation, VECTOR3 angularVel = {0, 0, 0}) {
    world_.SetRotation(ship_, rotation, angularVel);
  }

  // Thruster commands on the vessel since the last ClearRecords, in order.
  std::vector<Command> Commands() const {
    std::vector<Command> out;
    for (const auto& c : world_.ThrusterCommands()) {
      if (c.vessel == ship_) out.push_back({c.group, c.level});
    }
    return out;
  }

  // Every commanded level is a number from 0 to 1.
  void ExpectSaneLevels() const {
    for (const auto& c : world_.ThrusterCommands()) {
      EXPECT_TRUE(std::isfinite(c.level) && c.level >= 0.0 && c.level <= 1.0)
          << "group " << c.group << " level " << c.level;
    }
  }
};

}  // namespace autopilot_test
