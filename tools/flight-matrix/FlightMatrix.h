// Burns flown as a pilot flies them: simhost with the module, the plan
// sized and uploaded by the client's "plan burn" over the link, the MFD's
// buttons and the warp set on the console, and the flight read back from
// simhost's telemetry of every step. The figures are measured against the
// world, not against what the module believes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace flight_matrix {

enum class WarpMode {
  kBeforeUpload,  // the factor is set before the plan is uploaded
  kRaisedAfterAa  // the plan is uploaded at 1, raised right after auto attitude is on
};

// What happens during the flight besides the burn.
enum class FlightEvent {
  kNone,
  kAutoburnOff,     // AB pressed again halfway through the window
  kRebindMidTurn,   // 120 steps after AA: focus on "Other", and its vessel request ("02")
  kRebindMidBurn,   // the same halfway through the window
  kReplaceMidBurn,  // halfway through the window, a new plan: the rest of the burn later
  kClearMidBurn     // halfway through the window, the plan cleared
};

struct FlightCase {
  std::string direction;  // a "plan burn --dir" word or X,Y,Z in the burn frame
  double offsetDeg = 90;  // nose off the burn direction when the plan arrives
  double warp = 1;
  WarpMode mode = WarpMode::kBeforeUpload;
  double deltaV = 100;        // m/s
  double leadSeconds = 3600;  // from the upload to the window
  FlightEvent event = FlightEvent::kNone;
  int burns = 1;  // 3: the burn, then normal and retrograde ones ten minutes apart

  std::string Name() const;
};

struct FlightResult {
  std::string failure;  // why the case could not be flown; empty when it was
  std::string refusal;  // the client's refusal line, when it refused the burn
  double plannedDeltaV = 0;
  double achievedDeltaV = 0;  // m/s along the planned direction
  double errorAtIgnitionDeg = 0;
  double peakRate = 0;              // rad/s, largest |omega| over the flight
  double engineOffAfterEnd = 0;     // s from the window's end to the end of the last burning step
  double lastStepLength = 0;        // s, the step in which the engine last burnt
  long burningStepsAfterEvent = 0;  // steps with the engine on after AB off, a clear or a
                                    // replacement, outside the new plan's window
  double propellantLeft = 0;        // kg
  bool ignited = false;
  // The coast to the first window, simulated seconds: all of it, the part
  // below the pilot's warp, and the part below both the pilot's warp and
  // the clock's level while the nose is lined up (what the module kept low
  // beyond the turn's and the clock's own needs).
  double coastSeconds = 0;
  double belowPilotSeconds = 0;
  double excessBelowSeconds = 0;
  // After a change of the controlled vessel: whether the old one was left
  // with groups 0 and 3-8 at 0 a step later and at the end, the propellant
  // it burnt from then on (kg), and its rate at the end (rad/s).
  bool oldVesselLetGo = false;
  double oldVesselBurnt = 0;
  double oldVesselRate = 0;
};

struct FlyOptions {
  int stepsBeforeRaise = 30;  // steps at 1 between AA on and the raised warp
  double wallTimeoutSeconds = 600;
  std::string dumpDir;  // when set, each case's telemetry rows go to a CSV there
};

// Flies one case on its own simhost (own simulator root, own port).
FlightResult FlyCase(const FlightCase& c, const FlyOptions& options = {});

// Whether the result meets the targets; the reasons it does not otherwise.
struct Verdict {
  bool ok = true;
  std::vector<std::string> misses;
};
Verdict Judge(const FlightCase& c, const FlightResult& r);

// Targets.
inline constexpr double kMaxIgnitionErrorDeg = 0.1;
inline constexpr double kMaxDeltaVError = 0.003;  // of the plan
// rad/s: five times the rate the controller builds at warp 1 (0.05 a
// axis; with large errors the axes couple and the vessel turns at up to
// about 0.17 as a whole).
inline constexpr double kTumbleRate = 0.25;
// Of the coast, at most this share below the pilot's warp beyond what the
// turn and the clock's levels need.
inline constexpr double kMaxExcessBelowShare = 0.01;

// The whole matrix, and the subset of its hardest cases.
std::vector<FlightCase> FullMatrix();
std::vector<FlightCase> HardestCases();

// One table line (and its header) for a case and its result.
std::string TableHeader();
std::string TableRow(const FlightCase& c, const FlightResult& r);

// Runs the cases on up to `jobs` simhosts at once, results in case order.
std::vector<FlightResult> FlyAll(const std::vector<FlightCase>& cases, int jobs,
                                 const FlyOptions& options = {},
                                 void (*progress)(size_t done, size_t total) = nullptr);

}  // namespace flight_matrix
