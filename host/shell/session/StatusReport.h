// What the console's `status` and the telemetry file show of the host.
#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host/shell/api/HostState.h"

namespace simhost {

// Osculating elements about a body, in the frame (x, z, y) of the host's
// global frame, whose pole is the host's y axis. Angles [rad], lengths [m].
struct OrbitReport {
  double a = 0, e = 0, i = 0;
  double lan = 0;      // longitude of the ascending node
  double argPeri = 0;  // argument of periapsis
  double trueAnomaly = 0;
  double period = 0;     // [s]; 0 when not bound
  double periapsis = 0;  // radius [m]
  double apoapsis = 0;   // radius [m]; 0 when not bound
};
OrbitReport OrbitOf(const Vec3& relPos, const Vec3& relVel, double mu);

// "key: value" lines, keys stable, SI units, then the line "end-status".
void PrintStatus(HostState& host, std::ostream& out);

// The telemetry header's cells: the first ones bare names, the later ones
// "name [unit]".
const std::vector<std::string>& TelemetryColumns();

// CSV rows of the focus vessel: every `every` steps.
class TelemetryWriter {
 public:
  bool Open(const std::string& path, int every);
  bool IsOpen() const { return out_.is_open(); }
  void AfterStep(HostState& host);

 private:
  std::ofstream out_;
  int every_ = 1;
  long count_ = 0;
};

}  // namespace simhost
