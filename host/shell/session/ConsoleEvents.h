// Host events the console reports, one line each with the simulated time:
// time acceleration changed (and by whom), an engine group (main, retro,
// hover) switched on or off, a vessel deleted. The attitude groups are
// pulsed many times a second by a controller, so they are told as one
// stretch: on at the first pulse, off once they have been quiet for
// kAttitudeQuiet. Found by comparing the host with what was seen at the last
// look, after every step and every console command.
#pragma once

#include <string>
#include <vector>

#include "host/shell/api/HostState.h"
#include "host/shell/session/ConsoleOutput.h"

namespace simhost {

class ConsoleEvents {
 public:
  // Takes the host as it is now as seen (nothing is reported for it).
  void Reset(HostState& host);
  // Reports what changed since the last look; `by` names who changed the
  // time acceleration meanwhile ("console" or "module").
  void Check(HostState& host, const char* by, ConsoleOutput& out);

 private:
  static constexpr double kAttitudeQuiet = 2.0;  // [s] simulated

  struct Seen {
    const Vessel* vessel;
    std::string name;
    unsigned groupsOn = 0;      // bit g: group g above level 0
    bool attitudeOn = false;    // as last reported
    double lastAttitude = 0.0;  // [s] simulated time of the last pulse seen
  };
  static unsigned GroupsOn(const Vessel& v);
  void ReportGroups(const HostState& host, Seen& seen, unsigned groupsOn, ConsoleOutput& out);

  double timeAcc_ = 1.0;
  std::vector<Seen> vessels_;  // in the world's order
};

}  // namespace simhost
