// Docked and attached vessels: placement, moving as one body, separation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/world/WorldTestSupport.h"

namespace simhost::test {
namespace {

// A Corvette and two CargoPods in empty space.
class Joined : public ::testing::Test {
 protected:
  // A fatal failure in here makes googletest skip the test body, so the tests can dereference s, p
  // and q unchecked. q is given no state and stays where CreateVessel puts it until a test joins
  // it.
  void SetUp() override {
    auto ship = DefaultClass(w, problems, "Corvette");
    auto pod = w.LoadClass("CargoPod");
    ASSERT_TRUE(ship && pod && problems.list.empty());
    s = w.CreateVessel("ship", *ship);
    p = w.CreateVessel("pod", *pod);
    q = w.CreateVessel("pod2", *pod);
    ASSERT_TRUE(s && p && q);
    // Somewhere arbitrary, turned and moving, so that placement is not trivial.
    const Mat3 turn = Mat3::Columns({0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    w.SetState(*s, nullptr, {1000, -50, 20}, {3, 0, 1});
    w.SetAttitude(*s, turn, {});
    w.SetState(*p, nullptr, {0, 400, 0}, {});
  }
  // Rounding to a whole count keeps floating-point error in the quotient from losing a step: 2 s
  // at 1/60 s is 120 steps. A duration that is no multiple of the step runs for the nearest
  // multiple.
  void RunFor(double seconds, double step = 1.0 / 60) {
    for (long k = std::lround(seconds / step); k > 0; --k) w.Step(step);
  }
  // Where v's point lies and faces, in the global frame.
  Vec3 Where(const Vessel& v, const PortDef& d) const {
    return v.GlobalPos() + v.Rotation() * d.pos;
  }
  Vec3 Facing(const Vessel& v, const Vec3& dir) const { return v.Rotation() * dir; }
  // v's origin and rotation in the ship's frame.
  Vec3 PlaceInShip(const Vessel& v) const {
    // The transposed rotation is the inverse one and takes the global offset into the ship's axes.
    // While a join is rigid this value stays constant, however the group moves or turns.
    return Transpose(s->Rotation()) * w.RelativePos(v, *s);
  }

  World w;
  Problems problems;
  Vessel *s = nullptr, *p = nullptr, *q = nullptr;
};

TEST_F(Joined, DockingPutsPortsFaceToFace) {
  ASSERT_TRUE(w.Dock(*s, 0, *p, 0));
  const DockPort& a = *s->DockAt(0);
  const DockPort& b = *p->DockAt(0);
  EXPECT_LT(Norm(Where(*s, a.def) - Where(*p, b.def)), 1e-9);
  // Docking directions point at each other, so their sum vanishes; the rot vectors coincide, so
  // their difference does.
  EXPECT_LT(Norm(Facing(*s, a.def.dir) + Facing(*p, b.def.dir)), 1e-12);
  EXPECT_LT(Norm(Facing(*s, a.def.rot) - Facing(*p, b.def.rot)), 1e-12);
  EXPECT_EQ(s->DockStatus(a), p);
  EXPECT_EQ(p->DockStatus(b), s);
  EXPECT_EQ(s->DockStatus(*s->DockAt(1)), nullptr);
  // The vessel asked about comes first in its group, hence p before s.
  EXPECT_EQ(w.JoinedGroup(*p), (std::vector<Vessel*>{p, s}));
  // The pod took the ship's motion.
  EXPECT_LT(Norm(p->GlobalVel() - s->GlobalVel()), 1e-12);
}

TEST_F(Joined, AttachingPutsPointsTogether) {
  ASSERT_TRUE(w.Attach(*s, 0, *p, 0));
  // The flag picks the list of points: false for those that carry children, true for those that
  // hang on a parent. Attach takes the parent first. Unlike docking ports, the two directions end
  // up parallel.
  const Attachment& a = *s->AttachmentAt(false, 0);
  const Attachment& b = *p->AttachmentAt(true, 0);
  EXPECT_LT(Norm(Where(*s, a.def) - Where(*p, b.def)), 1e-9);
  EXPECT_LT(Norm(Facing(*s, a.def.dir) - Facing(*p, b.def.dir)), 1e-12);
  EXPECT_LT(Norm(Facing(*s, a.def.rot) - Facing(*p, b.def.rot)), 1e-12);
  EXPECT_EQ(s->AttachmentStatus(a), p);
  EXPECT_EQ(p->AttachmentStatus(b), s);
}

// A docked group burns as one body of the summed mass; the pod stays put
// on the ship.
TEST_F(Joined, DockedGroupBurnsAsOneBody) {
  ASSERT_TRUE(w.Dock(*s, 0, *p, 0));
  const Vec3 placed = PlaceInShip(*p);
  const Vec3 v0 = s->GlobalVel();
  const double m0 = s->Mass() + p->Mass();
  s->SetGroupLevel(0, 1.0);
  RunFor(100);
  const double m1 = s->Mass() + p->Mass();
  double thrust = 0, flow = 0;
  for (const Thruster* th : s->Group(0))
    thrust += th->def.maxThrust, flow += th->def.maxThrust / th->def.isp;
  // The rocket equation: thrust / flow is the exhaust speed, and the speed gained is that times
  // ln(m0 / m1). Both masses include the pod; leaving it out would predict too large a gain. The
  // norm equals the gain because the thrust keeps its direction, as the angular velocity check
  // below confirms.
  EXPECT_NEAR(Norm(s->GlobalVel() - v0) / (thrust / flow * std::log(m0 / m1)), 1.0, 1e-6);
  EXPECT_LT(Norm(PlaceInShip(*p) - placed), 1e-6);
  EXPECT_LT(Norm(p->GlobalVel() - s->GlobalVel()), 1e-9);
  EXPECT_LT(Norm(s->AngularVel()), 1e-12);  // thrust through the centre of mass
}

// An attached group turns about its common centre of mass with the summed
// moment of inertia (parallel-axis term included).
TEST_F(Joined, AttachedGroupTurnsAsOneBody) {
  ASSERT_TRUE(w.Attach(*s, 0, *p, 0));
  const Vec3 placed = PlaceInShip(*p);
  ASSERT_LT(Norm(placed - Vec3{0, -3, 0}), 1e-9);
  const Mat3 relRot = Transpose(s->Rotation()) * p->Rotation();
  const double m1 = s->Mass(), m2 = p->Mass();
  // Pmi is per unit of mass, hence the factors m1 and m2. The last term is the reduced mass times
  // the squared distance, 3 * 3 = 9; the whole distance counts because the pod's offset lies along
  // y, square to the x axis of the turn.
  const double ixx = m1 * s->Pmi().x + m2 * p->Pmi().x + m1 * m2 / (m1 + m2) * 9.0;
  s->SetGroupLevel(3, 1.0);
  RunFor(2);
  // Torque over inertia times time: 2 * 400 * 5 = 4000 is the torque, and the final 2 is the
  // seconds run above. Group 3 turns the ship towards negative x, so the check flips the sign.
  const double rate = 2 * 400 * 5 / ixx * 2;
  EXPECT_NEAR(-s->AngularVel().x, rate, 1e-4 * rate);
  EXPECT_LT(Norm(PlaceInShip(*p) - placed), 1e-9);
  const Mat3 nowRel = Transpose(s->Rotation()) * p->Rotation();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(nowRel.m[i][j], relRot.m[i][j], 1e-12);
  EXPECT_LT(Norm(p->AngularVel() - s->AngularVel()), 1e-12);  // same axes here
  // The pod's velocity is that of its point of the turning body.
  const Vec3 expected = s->GlobalVel() + s->Rotation() * Cross(s->AngularVel(), placed);
  EXPECT_LT(Norm(p->GlobalVel() - expected), 1e-9);
}

TEST_F(Joined, SeparatedVesselsMoveApart) {
  ASSERT_TRUE(w.Dock(*s, 0, *p, 0));
  ASSERT_TRUE(w.Attach(*s, 0, *q, 0));
  EXPECT_EQ(w.JoinedGroup(*s).size(), 3u);
  EXPECT_TRUE(w.Undock(*p, 0));
  // A second call finds nothing joined and returns false. Either partner can be named: here the
  // pod releases the dock and the child releases the attachment.
  EXPECT_FALSE(w.Undock(*p, 0));
  EXPECT_TRUE(w.Detach(*q, 0));
  EXPECT_FALSE(w.Detach(*q, 0));
  EXPECT_EQ(w.JoinedGroup(*s).size(), 1u);
  const Vec3 podVel = p->GlobalVel();
  s->SetGroupLevel(0, 1.0);
  RunFor(10);
  // Exact equality is meant: with no body and no thrust acting on it, the freed pod's velocity
  // must not change by even a rounding error.
  EXPECT_EQ(p->GlobalVel(), podVel);
  EXPECT_GT(Norm(s->GlobalVel() - podVel), 10.0);
}

TEST_F(Joined, MovingOneMemberMovesTheGroup) {
  ASSERT_TRUE(w.Dock(*s, 0, *p, 0));
  const Vec3 placed = PlaceInShip(*p);
  w.SetState(*p, nullptr, {5, 6, 7}, {1, 2, 3});
  EXPECT_LT(Norm(p->GlobalPos() - Vec3{5, 6, 7}), 1e-12);
  EXPECT_LT(Norm(PlaceInShip(*p) - placed), 1e-9);
  // The group is not turning, so the velocity set on the pod is the ship's too.
  EXPECT_LT(Norm(s->GlobalVel() - Vec3{1, 2, 3}), 1e-12);
  const Mat3 identity;
  w.SetAttitude(*p, identity, {});
  EXPECT_EQ(p->Rotation(), identity);
  EXPECT_LT(Norm(p->GlobalPos() - Vec3{5, 6, 7}), 1e-9);  // turned about the pod
  EXPECT_LT(Norm(PlaceInShip(*p) - placed), 1e-9);
}

TEST_F(Joined, RefusesImpossibleJoins) {
  ASSERT_TRUE(w.Dock(*s, 0, *p, 0));
  struct Case {
    const char* name;
    std::function<bool(Refusal*)> join;
  };
  const Case cases[] = {
      {"port in use", [&](Refusal* r) { return w.Dock(*s, 0, *q, 0, r); }},
      {"no such port", [&](Refusal* r) { return w.Dock(*s, 2, *q, 0, r); }},
      {"same vessel", [&](Refusal* r) { return w.Dock(*s, 1, *s, 0, r); }},
      {"already joined", [&](Refusal* r) { return w.Attach(*s, 0, *p, 0, r); }},
      {"no such point", [&](Refusal* r) { return w.Attach(*s, 1, *q, 0, r); }},
      {"pod has no child point", [&](Refusal* r) { return w.Attach(*q, 0, *s, 0, r); }},
  };
  for (const auto& c : cases) {
    // A fresh Refusal for every case, so that a reason left by an earlier one cannot pass for this
    // one's.
    Refusal why;
    EXPECT_FALSE(c.join(&why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  // The refused joins left nothing half done: q is still alone and can be attached next.
  EXPECT_EQ(w.JoinedGroup(*q).size(), 1u);
  // A child hangs on one parent only.
  ASSERT_TRUE(w.Attach(*s, 0, *q, 0));
  // A new ship has its attachment point free, so the refusal can come from the child's side alone.
  Vessel* other = w.CreateVessel("other", *w.LoadClass("Corvette"));
  ASSERT_TRUE(other);
  Refusal why;
  EXPECT_FALSE(w.Attach(*other, 0, *q, 0, &why));
  EXPECT_EQ(why, "child already has a parent");
}

TEST_F(Joined, DeletingAVesselFreesItsPartner) {
  ASSERT_TRUE(w.Dock(*s, 0, *p, 0));
  // Kept as a bare address to look up after the deletion; it must not be dereferenced from then
  // on.
  Vessel* gone = p;
  w.DeleteVessel(p);
  EXPECT_EQ(w.LookupVessel(gone), nullptr);
  EXPECT_EQ(w.LookupObject(gone), nullptr);
  EXPECT_EQ(w.FindVessel("pod"), nullptr);
  EXPECT_EQ(s->DockStatus(*s->DockAt(0)), nullptr);
  EXPECT_EQ(w.JoinedGroup(*s).size(), 1u);
  // Burning alone again: the ship's own mass only.
  const double m0 = s->Mass();
  const Vec3 v0 = s->GlobalVel();
  s->SetGroupLevel(0, 1.0);
  RunFor(10);
  double thrust = 0, flow = 0;
  for (const Thruster* th : s->Group(0))
    thrust += th->def.maxThrust, flow += th->def.maxThrust / th->def.isp;
  // Were the pod's mass still counted, the ship would gain less speed than this.
  EXPECT_NEAR(Norm(s->GlobalVel() - v0), thrust / flow * std::log(m0 / s->Mass()), 1e-6);
}

}  // namespace
}  // namespace simhost::test
