// Small worlds and helpers shared by the world's tests.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/world/World.h"

namespace simhost::test {

inline constexpr double kEarthMass = 5.9722e24;  // [kg]
inline constexpr double kEarthRadius = 6.371e6;  // [m]

inline std::string ConfigDir() { return WORLD_CONFIG_DIR; }

// Collects what loaders report.
struct Problems {
  std::vector<LoadProblem> list;
  ProblemSink Sink() {
    return [this](const LoadProblem& p) { list.push_back(p); };
  }
};

// Points w at the default vessel classes with its reports going to problems,
// and loads one (empty on failure).
inline std::optional<VesselClass> DefaultClass(World& w, Problems& problems,
                                               const std::string& name) {
  w.SetProblemSink(problems.Sink());
  w.SetClassDirectory(ConfigDir() + "/Vessels");
  return w.LoadClass(name);
}

// A thrusterless vessel class of the given mass.
inline VesselClass Ballast(double mass, const std::string& name = "Ballast") {
  VesselClass c;
  c.name = name;
  c.emptyMass = mass;
  c.pmi = {1, 1, 1};
  return c;
}

// The world's Earth alone, fixed at the origin.
inline Body* AddEarth(World& w) {
  BodyDef earth;
  earth.name = "Earth";
  earth.mass = kEarthMass;
  earth.radius = kEarthRadius;
  return w.AddBody(earth);
}

// Specific orbital energy of v about body. [J/kg]
inline double SpecificEnergy(const World& w, const Vessel& v, const Body& body) {
  const Vec3 r = w.RelativePos(v, body), u = w.RelativeVel(v, body);
  return Dot(u, u) / 2 - body.Mu() / Norm(r);
}

namespace {

// Table cases show as their name in test listings rather than as bytes.
template <class Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace
}  // namespace simhost::test
