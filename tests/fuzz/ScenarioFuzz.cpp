// The module's scenario block on any lines: read through opcLoadState,
// written back through opcSaveState, read and written once more. The
// written block has the module's layout (a VESSEL line first when a vessel
// is bound, one MANEUVER line per record, a TARGETS line last when there
// are targets), and reading it back gives the same vessel, the same
// targets and the same plan to the precision of the line format. Every
// record read holds finite numbers only, as one from the link does.
//
// Input: the block's lines, separated by line feeds or carriage returns
// (the host never hands out a line with a line break in it).
#include <cmath>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/testapi/TestWorld.h"
#include "scenario/ScenarioState.h"
#include "testkit/LinkTestSupport.h"
#include "tests/fuzz/FuzzCheck.h"

namespace burnwise::fuzz {
namespace {

struct Block {
  Block() : core(nullptr) {
    test::AddEarth(world);
    for (const char* name : {"Ship", "Station"}) {
      simhost::VesselSpec v;
      v.name = name;
      v.emptyMass = 1000;
      v.refBody = "Earth";
      v.relPos = {6.671e6, 0, 0};
      v.relVel = {0, 0, 7.73e3};
      world.AddVessel(v);
    }
  }

  // Loads lines into a module with nothing bound, no plan and no targets.
  void LoadFresh(const std::vector<std::string>& lines) {
    {
      const auto lock = core.store.Lock();
      core.store.ClearPlan();
      core.store.ClearTargets();
    }
    core.UnbindVessel();
    world.LoadBlock(opcLoadState, lines);
  }

  simhost::TestWorld world;
  BurnwiseCore core;
};

std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || data[i] == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool HasKey(const std::string& line, const std::string& key) {
  return line.compare(0, key.size() + 1, key + " ") == 0 || line == key;
}

// The numbers of a written MANEUVER line and its quoted name.
struct WrittenManeuver {
  double number[6];
  std::string name;
};

bool ReadWritten(const std::string& line, WrittenManeuver& m) {
  const std::size_t open = line.find('"'), close = line.rfind('"');
  if (open == std::string::npos || close == open) return false;
  m.name = line.substr(open + 1, close - open - 1);
  const std::string before = line.substr(0, open), after = line.substr(close + 1);
  return std::sscanf(before.c_str(), "MANEUVER %lf %lf", &m.number[0], &m.number[1]) == 2 &&
         std::sscanf(after.c_str(), "%lf %lf %lf %lf", &m.number[2], &m.number[3], &m.number[4],
                     &m.number[5]) == 4;
}

// Equal as far as the fixed-point formats carry: at least six decimals.
bool Close(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  return std::fabs(a - b) <= std::max(1e-6, 1e-14 * std::fabs(a));
}

void CheckLayout(const std::vector<std::string>& saved, const BurnwiseCore& core) {
  std::size_t at = 0;
  if (core.vessel != nullptr) {
    FUZZ_CHECK(!saved.empty() && HasKey(saved[0], "VESSEL"), "no VESSEL line first");
    ++at;
  }
  for (std::size_t i = 0; i < core.store.plan.size(); ++i, ++at) {
    FUZZ_CHECK(at < saved.size() && HasKey(saved[at], "MANEUVER"), "a record without its line");
  }
  if (!core.store.targets.empty()) {
    FUZZ_CHECK(at < saved.size() && HasKey(saved[at], "TARGETS"), "no TARGETS line last");
    ++at;
  }
  FUZZ_CHECK(at == saved.size(), "lines beyond the module's own");
}

std::string Quoted(const std::list<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += "[" + n + "]";
  return text;
}

}  // namespace

void RunOne(const std::uint8_t* data, std::size_t size) {
  static Block b;
  b.world.ClearRecords();

  b.LoadFresh(Lines(data, size));
  for (const ManeuverData& m : b.core.store.plan) {
    for (const double x :
         {m.mjdStart, m.mjdEnd, m.thrustDir.x, m.thrustDir.y, m.thrustDir.z, m.deltaV}) {
      FUZZ_CHECK(std::isfinite(x), "a record with a number that is not finite");
    }
  }
  const std::vector<std::string> saved = b.world.SaveBlock(opcSaveState);
  CheckLayout(saved, b.core);
  const VESSEL* vessel = b.core.vessel;
  const std::list<std::string> targets = b.core.store.targets;

  b.LoadFresh(saved);
  const std::vector<std::string> again = b.world.SaveBlock(opcSaveState);
  FUZZ_CHECK(b.core.vessel == vessel, "the vessel changed on reading the block back");
  FUZZ_CHECK(b.core.store.targets == targets,
             "the targets changed on reading the block back: " + Quoted(targets) + " became " +
                 Quoted(b.core.store.targets));
  FUZZ_CHECK(again.size() == saved.size(), "reading the block back changed its length");
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (!HasKey(saved[i], "MANEUVER")) {
      FUZZ_CHECK(again[i] == saved[i], "line " + saved[i] + " came back as " + again[i]);
      continue;
    }
    WrittenManeuver first, second;
    FUZZ_CHECK(ReadWritten(saved[i], first), "unreadable line " + saved[i]);
    FUZZ_CHECK(ReadWritten(again[i], second), "unreadable line " + again[i]);
    FUZZ_CHECK(first.name == second.name, "the body of " + saved[i] + " changed");
    for (int k = 0; k < 6; ++k) {
      FUZZ_CHECK(Close(first.number[k], second.number[k]),
                 "line " + saved[i] + " came back as " + again[i]);
    }
  }
}

}  // namespace burnwise::fuzz
