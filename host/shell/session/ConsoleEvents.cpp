/*
 * Turns changes in the host's state into event lines for the console: time acceleration, thruster
 * groups and deleted vessels. Reset takes a silent snapshot, and Check compares the host with it,
 * reports and stores the new state. Reset has to come first, or Check would compare against values
 * that were never taken from the host.
 */
#include "host/shell/session/ConsoleEvents.h"

#include <cstdio>

#include "host/shell/session/ScenarioFile.h"

namespace simhost {
namespace {

// The host's group numbers 0 to 8 with the names a pilot uses.
constexpr const char* kGroupNames[] = {"main engine", "retro engine", "hover engine",
                                       "pitch up",    "pitch down",   "yaw left",
                                       "yaw right",   "bank left",    "bank right"};
constexpr int kGroups = int(sizeof kGroupNames / sizeof kGroupNames[0]);
constexpr unsigned kEngineGroups = 0x7;      // main, retro, hover
constexpr unsigned kAttitudeGroups = 0x1F8;  // pitch, yaw and bank, both ways

std::string Time(double simt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", simt);
  return buf;
}

std::string Stamp(const HostState& host) { return "event " + Time(host.world.SimTime()) + ": "; }

}  // namespace

// Packs the groups with a level above 0 into bits: main engine (0) and yaw left (5) give 0x21.
unsigned ConsoleEvents::GroupsOn(const Vessel& v) {
  unsigned on = 0;
  for (int g = 0; g < kGroups; ++g) {
    if (v.GroupLevel(g) > 0) on |= 1u << g;
  }
  return on;
}

void ConsoleEvents::Reset(HostState& host) {
  timeAcc_ = host.timeAcc;
  vessels_.clear();
  for (size_t i = 0; i < host.world.VesselCount(); ++i) {
    const Vessel* v = host.world.VesselAt(i);
    vessels_.push_back({v, v->Name(), GroupsOn(*v)});
  }
}

void ConsoleEvents::ReportGroups(const HostState& host, Seen& seen, unsigned groupsOn,
                                 ConsoleOutput& out) {
  // Only engine groups get a line for each switch. Going from 0x1 to 0x21 leaves 0 after the mask,
  // and the new yaw group is handled by the attitude part below.
  const unsigned changed = (seen.groupsOn ^ groupsOn) & kEngineGroups;
  for (int g = 0; changed != 0 && g < kGroups; ++g) {
    if ((changed >> g & 1u) == 0) continue;
    out.Line(Stamp(host) + seen.name + ": " + kGroupNames[g] + " (group " + std::to_string(g) +
             ") " + ((groupsOn >> g & 1u) ? "on" : "off"));
  }
  seen.groupsOn = groupsOn;
  const double now = host.world.SimTime();
  const unsigned attitude = groupsOn & kAttitudeGroups;
  if (attitude != 0) {
    // Renewed at each check that finds a thruster firing, so short gaps between pulses do not
    // reach kAttitudeQuiet, and a series of pulses gives a single "on" line.
    seen.lastAttitude = now;
    if (seen.attitudeOn) return;
    seen.attitudeOn = true;
    std::string which;
    for (int g = 0; g < kGroups; ++g) {
      if (attitude >> g & 1u) which += (which.empty() ? "" : ", ") + std::string(kGroupNames[g]);
    }
    out.Line(Stamp(host) + seen.name + ": attitude thrusters on (" + which + ")");
  } else if (seen.attitudeOn && now - seen.lastAttitude >= kAttitudeQuiet) {
    seen.attitudeOn = false;
    out.Line(Stamp(host) + seen.name + ": attitude thrusters off (last pulse at " +
             Time(seen.lastAttitude) + ")");
  }
}

void ConsoleEvents::Check(HostState& host, const char* by, ConsoleOutput& out) {
  if (host.timeAcc != timeAcc_) {
    // Chooses the article: "by the console", but "by a module".
    const bool console = std::string(by) == "console";
    out.Line(Stamp(host) + "time acceleration " + FormatNumber(timeAcc_) + " -> " +
             FormatNumber(host.timeAcc) + " by " + (console ? "the " : "a ") + by);
    timeAcc_ = host.timeAcc;
  }
  const World& w = host.world;
  // Stored pointers are only compared here. They are followed in the short path below once all of
  // them match vessels the world still holds.
  bool same = w.VesselCount() == vessels_.size();
  for (size_t i = 0; same && i < vessels_.size(); ++i) same = w.VesselAt(i) == vessels_[i].vessel;
  if (same) {  // the usual step: nothing to allocate
    for (Seen& seen : vessels_) ReportGroups(host, seen, GroupsOn(*seen.vessel), out);
    return;
  }
  std::vector<Seen> now;
  // A vessel not seen before enters the list without an event line.
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    const Vessel* v = w.VesselAt(i);
    Seen seen{v, v->Name(), GroupsOn(*v)};
    for (auto was = vessels_.begin(); was != vessels_.end(); ++was) {
      // The name must match as well, because a new vessel may have been given the address of a
      // deleted one.
      if (was->vessel != v || was->name != seen.name) continue;
      ReportGroups(host, *was, seen.groupsOn, out);
      vessels_.erase(was);
      break;
    }
    now.push_back(std::move(seen));
  }
  // What is left was not found again: deleted (or its place taken by another).
  for (const Seen& seen : vessels_) out.Line(Stamp(host) + "vessel " + seen.name + " deleted");
  vessels_ = std::move(now);
}

}  // namespace simhost
