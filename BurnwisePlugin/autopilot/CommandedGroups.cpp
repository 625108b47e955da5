// The thruster groups the autopilot holds on the controlled vessel, so
// that a vessel it stops flying is left with nothing burning on its
// account and with the pilot's own groups untouched.
#include <string>

#include "autopilot/AttitudeGroups.h"
#include "core/BurnwiseCore.h"
#include "core/HostText.h"

namespace {

// "Burnwise: Explorer is no longer flown: autopilot thrusters off (groups 0, 3-8)"
constexpr char kReleasedBefore[] = "Burnwise: ";
constexpr char kReleasedAfter[] = " is no longer flown: autopilot thrusters off (groups ";
constexpr unsigned kGroupBits = 32;

bool Tracked(THGROUP_TYPE group) { return static_cast<unsigned>(group) < kGroupBits; }

// "0, 3-8": the groups of the mask, runs shortened.
std::string GroupList(unsigned mask) {
  std::string out;
  for (unsigned g = 0; g < kGroupBits; ++g) {
    if ((mask >> g & 1u) == 0) continue;
    unsigned last = g;
    while (last + 1 < kGroupBits && (mask >> (last + 1) & 1u) != 0) ++last;
    if (!out.empty()) out += ", ";
    out += std::to_string(g);
    if (last > g) out += (last > g + 1 ? "-" : ", ") + std::to_string(last);
    g = last;
  }
  return out;
}

}  // namespace

void BurnwiseCore::CommandGroup(THGROUP_TYPE group, double level) {
  if (Tracked(group)) commandedGroups |= 1u << group;
  vessel->SetThrusterGroupLevel(group, level);
}

void BurnwiseCore::HoldAttitudeGroups() {
  for (THGROUP_TYPE g : kAttitudeGroupList) CommandGroup(g, 0.0);
}

void BurnwiseCore::HoldPair(THGROUP_TYPE first, THGROUP_TYPE second) {
  CommandGroup(first, 0.0);
  CommandGroup(second, 0.0);
}

void BurnwiseCore::ReleaseCommandedGroups() {
  const unsigned held = commandedGroups;
  commandedGroups = 0;
  mainEngineByAutopilot = false;
  for (double& l : thrustLevel) l = 0.0;
  // The measurements were of that vessel: the next one starts afresh.
  attitudeHistory.measured = false;
  if (vessel == nullptr || held == 0) return;
  for (unsigned g = 0; g < kGroupBits; ++g) {
    if (held >> g & 1u) vessel->SetThrusterGroupLevel(static_cast<THGROUP_TYPE>(g), 0.0);
  }
  const char* name = vessel->GetName();
  const std::string line =
      kReleasedBefore + std::string(name ? name : "") + kReleasedAfter + GroupList(held) + ")";
  oapiWriteLog(HostText(line.c_str()));
}
