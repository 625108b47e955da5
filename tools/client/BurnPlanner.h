// "plan burn": sizes one burn from the vessel's reported masses and main
// engines with the rocket equation, uploads it as a one-maneuver plan and
// reads the plan back.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "testkit/LinkConnection.h"

namespace CLI {
class App;
}

namespace burnwise::client {

// What the "02" answer tells about the vessel's propulsion.
struct Propulsion {
  double emptyMass = 0;  // kg, everything but own propellant
  double fuelMass = 0;   // kg
  double thrust = 0;     // N, whole main-engine group
  double isp = 0;        // m/s, exhaust velocity
};

struct BurnWindow {
  double mjdStart = 0;
  double mjdEnd = 0;
  double seconds = 0;     // length of the window
  double propellant = 0;  // kg burnt
};

// The window of a burn of deltaV (m/s) at atMjd: starting there, or with
// its middle in delta-v there when centred. Without a window, refusal says
// why in one line.
struct Sizing {
  std::optional<BurnWindow> window;
  std::string refusal;
};
Sizing SizeBurn(const Propulsion& p, double deltaV, double atMjd, bool centred);

// Why a sized window cannot be flown from the vessel's date nowMjd (it would
// start before it), in one line; empty when it can.
std::string StartRefusal(const BurnWindow& window, double nowMjd);

// Why wanted cannot be the reference body when the body tree holds the
// names known (it names them), in one line; empty when it can.
std::string RefBodyRefusal(const std::string& wanted, const std::vector<std::string>& known);

// Burn-frame direction (x outward, y prograde, z normal), unit length.
struct BurnDirection {
  double x = 0, y = 0, z = 0;
};
// "prograde", "retrograde", "normal", "antinormal", "outward", "inward" or
// "X,Y,Z" (normalised); none for anything else or a zero vector.
std::optional<BurnDirection> ParseBurnDirection(const std::string& text);

struct PlanBurnRequest {
  std::string direction = "prograde";
  double deltaV = 0;                   // m/s
  std::optional<double> atMjd;         // --at
  std::optional<double> inSeconds;     // --in
  std::optional<std::string> refBody;  // default: the vessel's gravity reference
  bool centred = false;
};

// Runs the whole exchange on a connected, greeted link. Returns the exit
// code: 0 done, 1 refused or a link failure (one line on err), 2 bad usage.
int RunPlanBurn(LinkConnection& link, const PlanBurnRequest& request, std::ostream& out,
                std::ostream& err);

// The options of one burn ("plan burn", "plan add"), checked as they are
// parsed.
void AddBurnOptions(CLI::App& cmd, PlanBurnRequest& request);

// Adds "burn" under the client's "plan" command. connect opens and greets
// the link (printing its own failure line) and returns false when it could
// not; exitCode receives RunPlanBurn's result.
void AddPlanBurnCommand(CLI::App& plan, std::function<bool(LinkConnection&)> connect,
                        int& exitCode);

}  // namespace burnwise::client
