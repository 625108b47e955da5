// The module's arithmetic on any doubles, non-finite ones included: the
// orbital elements of a state, the celestial-body tree of a small system,
// one autopilot pre-step and the MFD's time-span text. Nothing traps (the
// sanitizers watch float-cast overflow and division by zero too), no
// thruster is given a level that is not a number, and no time acceleration
// that is not a positive number is set.
//
// Input: a flags byte, then doubles of eight bytes each in the order read
// below (missing bytes read as zero).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "export/BodyTree.h"
#include "export/OrbitElements.h"
#include "host/shell/testapi/TestWorld.h"
#include "mfd/BurnwiseMFD.h"
#include "tests/fuzz/FuzzCheck.h"
#include "xml/NumberText.h"
#include "xml/XmlDocument.h"

namespace burnwise::fuzz {
namespace {

class Numbers {
 public:
  Numbers(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  double Next() {
    unsigned char bytes[sizeof(double)] = {};
    for (unsigned char& b : bytes) b = Byte();
    double d;
    std::memcpy(&d, bytes, sizeof d);
    return d;
  }
  VECTOR3 Vector() {
    const double x = Next(), y = Next(), z = Next();
    return {x, y, z};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

double FiniteOr(double x, double otherwise) { return std::isfinite(x) ? x : otherwise; }

// The answers' number text against the exact conversion.
void NumberText(double value) {
  char fast[32], exact[32];
  const int n = FormatNumber(value, fast, sizeof fast);
  FUZZ_CHECK(n == FormatNumberExact(value, exact, sizeof exact) && std::strcmp(fast, exact) == 0,
             std::string("number text ") + fast + " where the exact conversion gives " + exact);
}

void Elements(Numbers& in) {
  const VECTOR3 r = in.Vector(), v = in.Vector();
  const double mu = in.Next();
  for (double x : {r.x, r.y, r.z, v.x, v.y, v.z, mu}) NumberText(x);
  const OrbitElements e = StateToElements(r, v, mu);
  for (double x : {e.a, e.e, e.i, e.theta, e.omegab, e.L}) NumberText(x);
  std::vector<char> printed;
  XmlWriter out(printed, 0);
  WriteOrbit(e, out);
  FUZZ_CHECK(out.Finish() > 1, "the orbit element printed nothing");
}

void TimeSpan(Numbers& in) {
  char text[64];
  std::memset(text, 'x', sizeof text);
  FormatTimeSpan(in.Next(), text, sizeof text);
  FUZZ_CHECK(std::memchr(text, '\0', sizeof text) != nullptr, "the time span overran its buffer");
}

// Up to three bodies with fixed states; the host refuses the impossible ones.
void BodyTree(simhost::TestWorld& world, Numbers& in, int bodies, double mjd) {
  for (int i = 0; i < bodies; ++i) {
    simhost::BodySpec b;
    b.name = "Body" + std::to_string(i);
    b.mass = in.Next();
    b.radius = in.Next();
    b.pos = in.Vector();
    b.vel = in.Vector();
    world.AddBody(b);
  }
  const std::unique_ptr<CelBodyData> root = SnapshotBodies(mjd);
  if (root == nullptr) return;
  std::vector<char> printed;
  XmlWriter out(printed, 0);
  WriteCelBodyData(*root, out);
  FUZZ_CHECK(out.Finish() > 1, "the body tree printed nothing");
}

void PreStep(simhost::TestWorld& world, BurnwiseCore& core, Numbers& in, std::uint8_t flags,
             double mjd) {
  simhost::VesselSpec ship;
  ship.name = "Ship";
  ship.emptyMass = 1000;
  ship.refBody = "Body0";
  ship.relPos = in.Vector();
  ship.relVel = in.Vector();
  const OBJHANDLE handle = world.AddVessel(ship);
  FUZZ_CHECK(handle != nullptr, "no vessel");
  MATRIX3 rotation;
  for (double* x : {&rotation.m11, &rotation.m12, &rotation.m13, &rotation.m21, &rotation.m22,
                    &rotation.m23, &rotation.m31, &rotation.m32, &rotation.m33}) {
    *x = in.Next();
  }
  world.SetRotation(handle, rotation, in.Vector());
  world.SetTimeAcceleration(in.Next());

  ManeuverData m{};
  m.mjdStart = in.Next();
  m.mjdEnd = in.Next();
  m.thrustDir = in.Vector();
  m.deltaV = in.Next();
  m.refBody = (flags & 0x08) != 0 ? nullptr : world.Body("Body0");
  // The autopilot's memory as earlier steps can leave it: effectiveness a
  // finite magnitude, levels 0 to 1, the angular velocity as the host
  // reported it, the last step length positive.
  for (int axis = 0; axis < 3; ++axis) {
    core.autopilot.errorAngle[axis] = in.Next();
    core.autopilot.effectiveness[axis] = FiniteOr(std::fabs(in.Next()), 1.0);
    core.autopilot.thrustLevel[axis] = std::clamp(FiniteOr(in.Next(), 0.0), 0.0, 1.0);
  }
  const VECTOR3 w = in.Vector();
  core.autopilot.lastAngularVel = {FiniteOr(w.x, 0.0), FiniteOr(w.y, 0.0), FiniteOr(w.z, 0.0)};
  const double last = in.Next();
  core.autopilot.lastStepLength = std::isfinite(last) && last > 0.0 ? last : 1.0;
  core.autopilot.autoBurn = (flags & 0x01) != 0;
  core.autopilot.autoAttitude = (flags & 0x02) != 0;
  core.autopilot.bankControl = (flags & 0x04) != 0;
  const double dt = in.Next();
  {
    const auto lock = core.store.Lock();
    core.store.ReplacePlan({m});
  }
  core.BindVessel(world.Interface(handle));
  world.ClearRecords();

  core.OnPreStep(world.SimTime(), dt, mjd);

  for (const simhost::RefusedCall& call : world.RefusedCalls()) {
    FUZZ_CHECK(
        call.function != "SetThrusterGroupLevel" && call.function != "oapiSetTimeAcceleration",
        call.function + " refused: " + call.problem);
  }
  for (const simhost::ThrusterCommand& c : world.ThrusterCommands()) {
    FUZZ_CHECK(std::isfinite(c.level), "a thruster level that is not a number");
  }
  for (const simhost::TimeAccChange& c : world.TimeAccChanges()) {
    FUZZ_CHECK(std::isfinite(c.to) && c.to > 0, "a time acceleration that is not positive");
  }
}

}  // namespace

void RunOne(const std::uint8_t* data, std::size_t size) {
  static BurnwiseCore core(nullptr);
  Numbers in(data, size);
  const std::uint8_t flags = in.Byte();
  Elements(in);
  TimeSpan(in);

  // A world of its own for every input: bodies cannot be taken away.
  simhost::TestWorld world;
  core.UnbindVessel();
  const double mjd = in.Next();
  world.SetMjd(mjd);
  BodyTree(world, in, 1 + (flags >> 4) % 3, mjd);
  if (world.Body("Body0") != nullptr) PreStep(world, core, in, flags, mjd);
  core.UnbindVessel();
  const auto lock = core.store.Lock();
  core.store.ClearPlan();
}

}  // namespace burnwise::fuzz
