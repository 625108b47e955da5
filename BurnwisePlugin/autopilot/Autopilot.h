// The burn autopilot: its switches and all it remembers between steps,
// and the steps that turn the bound vessel to the current maneuver, run
// its main engine in the burn window and pace time acceleration.
#pragma once

#include <cmath>
#include <optional>

#include "autopilot/AttitudeHistory.h"
#include "autopilot/WarpMemory.h"
#include "host/api/HostApi.h"
#include "plan/ManeuverData.h"

// Indexes of the per-axis autopilot arrays.
enum AttitudeAxis { kYaw = 0, kPitch = 1, kBank = 2 };

// One axis of the attitude law as ControlAxis reads it, and the level it
// commands.
struct AxisControl {
  THGROUP_TYPE raiseGroup;      // fires to make the error angle larger
  THGROUP_TYPE lowerGroup;      // fires to make it smaller
  double effectiveness_rad_s2;  // angular acceleration per unit level at time acceleration 1
  double rate_rad_s;            // the error angle's rate
  double angle_rad;             // the error angle
  // The largest change of turn rate, rad/s, each group may give in the
  // step (see Autopilot::CommandAxes).
  double raiseTurn_rad_s = HUGE_VAL;
  double lowerTurn_rad_s = HUGE_VAL;
  double level = 0.0;  // out: the level of the group that fires, 0 when none does
};

class Autopilot {
 public:
  // vessel: the core's binding of the controlled vessel, read at each use.
  explicit Autopilot(VESSEL* const& vessel) : vessel(vessel) {}
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // All the memory as a simulation starts; the switches stay as they are.
  void Reset();

  // stepStart: simulation time at which the step begins, s (asked of the
  // host when not given).
  void AttitudeStep(const ManeuverData& maneuver, double dt, double timeAcc,
                    std::optional<double> stepStart = std::nullopt);
  // Commands axis's pair for a step of dt seconds at time acceleration
  // timeAcc and sets axis.level. Returns which group fired: -1 the raising
  // one, +1 the lowering one, 0 none.
  int ControlAxis(AxisControl& axis, double dt, double timeAcc);
  void ToggleAutoAttitude();
  // Every group the autopilot holds on the bound vessel back to 0, with one
  // log line naming the vessel; the groups it never held stay as they are.
  void ReleaseCommandedGroups();
  // The level of a group of the bound vessel, as the autopilot commands it.
  void CommandGroup(THGROUP_TYPE group, double level);
  void HoldAttitudeGroups();
  void HoldPair(THGROUP_TYPE first, THGROUP_TYPE second);
  void StopAutopilotThrust();
  // Lowers the factor as the window nears or while the turn would not fit,
  // and gives the pilot's factor back once the vessel is lined up.
  void LimitTimeAcceleration(const ManeuverData& maneuver, double mjd, double timeAcc);
  // Whether the last attitude step found the vessel lined up with maneuver
  // and turning slower than it can stop within that step.
  bool LinedUpFor(const ManeuverData& maneuver) const;
  // Sets the factor from `from` to `to` with a log line giving the reason.
  void SetWarp(double from, double to, const char* reason);
  void ControlMainEngine(const ManeuverData& maneuver, double mjd);
  // Stops the main engine if the autopilot had it running (autoburn off).
  void ReleaseMainEngine();
  // The factor under which the vessel can still turn to the burn before
  // its window at the controller's rate limit; unlimited when lined up.
  double TurnLimitedFactor(const ManeuverData& maneuver, double mjd) const;
  // Whether the last attitude step measured this vessel against maneuver.
  bool AttitudeMeasuredFor(const ManeuverData& maneuver) const;

  // The switches, set by the pilot (display, scenario).
  bool autoBurn = false;
  bool autoAttitude = false;
  bool bankControl = true;

  // The memory; Reset gives each its value here.
  double errorAngle[3] = {0.0, 0.0, 0.0};     // rad: yaw, pitch, bank
  double effectiveness[3] = {1.0, 1.0, 1.0};  // rad/s^2 per unit thrust level: yaw, pitch, bank
  double thrustLevel[3] = {0.0, 0.0, 0.0};    // last commanded level 0..1: yaw, pitch, bank
  VECTOR3 lastAngularVel{0.0, 0.0, 0.0};      // rad/s, vessel frame
  double lastStepLength = 1.0;                // s: the last step that had a current maneuver
  AttitudeHistory attitudeHistory;            // the attitude step's last measurement
  bool mainEngineByAutopilot = false;         // the autopilot last set the main engine running
  unsigned commandedGroups = 0;  // bit g: the autopilot holds group g of the bound vessel
  WarpMemory warpMemory;         // the pilot's factor and why the module changed it
  std::optional<ManeuverData> undirectedReported;  // the burn without a direction last logged

 private:
  struct StepMeasurement;
  StepMeasurement Measure(const ManeuverData& maneuver, double dt, double stepStart);
  void Learn(const StepMeasurement& now);
  void CommandAxes(const StepMeasurement& now, double dt, double timeAcc);

  VESSEL* const& vessel;
};
