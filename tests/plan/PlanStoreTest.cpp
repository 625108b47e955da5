// Current-maneuver selection, replacement and the direction words.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"

namespace {

// Each ordered comparison with NaN is false, so a NaN end or time falls through whatever test it
// meets; the NaN cases below pin down which way that goes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Window {
  double start;
  double end;
};

// One call of the selection and the index in the plan it must give (-1: none).
struct Pick {
  double mjd;
  int expected;
};

// One plan and a run of calls against a single store. A pick's expected index can depend on the
// picks before it, so reordering them changes the case.
struct SelectionCase {
  const char* name;
  std::vector<Window> plan;
  std::vector<Pick> picks;  // in order: the selection keeps state between them
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

// Compares addresses, not contents: a pointer to an equal copy gives -2, which no case expects, so
// the test fails.
int IndexOf(const BurnwiseCore& core, const ManeuverData* record) {
  if (record == nullptr) return -1;
  int i = 0;
  for (const auto& r : core.store.plan) {
    if (&r == record) return i;
    ++i;
  }
  return -2;  // not a record of the plan at all
}

TEST_P(SelectionTest, PicksInPlanOrder) {
  BurnwiseCore core(nullptr);
  std::list<ManeuverData> plan;
  // The tag in deltaV identifies each record independently of its address.
  int tag = 0;
  for (const auto& w : GetParam().plan) {
    // The tag counts up from 0 with the records, so it equals the plan index and can be checked
    // against the expected pick.
    plan.push_back({w.start, w.end, nullptr, {0, 1, 0}, double(tag++)});
  }
  // Held to the end of the test, because the returned pointers refer to records inside the store.
  const auto lock = core.store.Lock();
  core.store.ReplacePlan(plan);
  for (const auto& pick : GetParam().picks) {
    const ManeuverData* got = core.store.SelectCurrentManeuver(pick.mjd);
    EXPECT_EQ(IndexOf(core, got), pick.expected) << "at MJD " << pick.mjd;
    EXPECT_EQ(core.store.currentManeuver, got);
    // A pick of -1 returns null, which has no tag to read.
    if (got != nullptr) {
      EXPECT_EQ(got->deltaV, pick.expected);
    }
  }
}

// Only the end decides. In "plan order, not time order", time 4 precedes both starts and 6 lies in
// the second window, yet record 0 is picked until it ends at 20. In "end is inclusive", 10 still
// gives record 0 and the next double above it gives record 1. In "a chosen record stays until its
// end", 6 passes over record 0; going back to 4 would let it qualify again, but record 1 is kept.
INSTANTIATE_TEST_SUITE_P(
    Plans, SelectionTest,
    ::testing::Values(
        SelectionCase{"empty plan", {}, {{5, -1}}},
        SelectionCase{"all ended", {{1, 2}, {3, 4}}, {{5, -1}}},
        SelectionCase{"end is inclusive",
                      {{0, 10}, {0, 20}},
                      {{10, 0}, {std::nextafter(10.0, 11.0), 1}, {20, 1}, {20.5, -1}}},
        SelectionCase{"plan order, not time order",
                      {{15, 20}, {5, 8}},
                      {{4, 0}, {6, 0}, {9, 0}, {16, 0}, {21, -1}}},
        SelectionCase{"a chosen record stays until its end", {{0, 5}, {0, 20}}, {{6, 1}, {4, 1}}},
        SelectionCase{
            "a record ended on arrival is never picked", {{1, 2}, {3, 9}}, {{2.5, 1}, {1.5, 1}}},
        SelectionCase{
            "NaN end is passed over", {{0, kNaN}, {0, 10}, {0, kNaN}}, {{5, 1}, {11, -1}}},
        SelectionCase{"NaN end only", {{0, kNaN}}, {{0, -1}, {-1e300, -1}}},
        SelectionCase{"NaN time keeps the current record", {{0, 10}}, {{5, 0}, {kNaN, 0}}},
        SelectionCase{"NaN time without a current record", {{0, 10}}, {{kNaN, -1}, {5, 0}}}));

TEST(PlanStoreTest, ReplacementRestartsFromTheFirstRecord) {
  BurnwiseCore core(nullptr);
  const std::list<ManeuverData> plan{{0, 5, nullptr, {0, 1, 0}, 0}, {0, 20, nullptr, {0, 1, 0}, 1}};
  const auto lock = core.store.Lock();
  core.store.ReplacePlan(plan);
  // Record 0 ended at 5, so time 6 moves the selection on to record 1. Without a reset on
  // replacement, the later call at 4 would still give 1.
  ASSERT_EQ(IndexOf(core, core.store.SelectCurrentManeuver(6)), 1);
  core.store.ReplacePlan(plan);
  EXPECT_EQ(core.store.currentManeuver, nullptr);
  EXPECT_EQ(IndexOf(core, core.store.SelectCurrentManeuver(4)), 0);
}

TEST(PlanStoreTest, ReplacingThePlanWithItselfKeepsIt) {
  BurnwiseCore core(nullptr);
  const auto lock = core.store.Lock();
  core.store.AppendManeuver({1, 2, nullptr, {1, 0, 0}, 7});
  core.store.AppendManeuver({3, 4, nullptr, {0, 0, 1}, 8});
  // The argument is the very list being replaced, so its records must survive any clearing done on
  // the way.
  core.store.ReplacePlan(core.store.plan);
  ASSERT_EQ(core.store.plan.size(), 2u);
  EXPECT_EQ(core.store.plan.front().deltaV, 7);
  EXPECT_EQ(core.store.plan.back().deltaV, 8);
}

TEST(PlanStoreTest, AppendKeepsRecordsInPlaceAndClearForgetsTheCurrentOne) {
  BurnwiseCore core(nullptr);
  const auto lock = core.store.Lock();
  core.store.AppendManeuver({0, 10, nullptr, {0, 1, 0}, 0});
  ManeuverData* first = core.store.SelectCurrentManeuver(1);
  ASSERT_NE(first, nullptr);
  // The pointer taken above must outlive 99 appends, as a std::list node does; vector elements
  // would move on reallocation.
  for (int i = 1; i < 100; ++i) core.store.AppendManeuver({0, 10, nullptr, {0, 1, 0}, double(i)});
  EXPECT_EQ(core.store.SelectCurrentManeuver(2), first);
  EXPECT_EQ(core.store.plan.back().deltaV, 99);
  core.store.ClearPlan();
  EXPECT_TRUE(core.store.plan.empty());
  // A current pointer kept past the clearing would refer to a destroyed record.
  EXPECT_EQ(core.store.currentManeuver, nullptr);
  EXPECT_EQ(core.store.SelectCurrentManeuver(1), nullptr);
}

TEST(PlanStoreTest, TargetsKeepTheirOrder) {
  BurnwiseCore core(nullptr);
  const auto lock = core.store.Lock();
  for (const char* name : {"ISS", "Moon", "", "Space Station"}) core.store.AppendTarget(name);
  EXPECT_EQ(std::vector<std::string>(core.store.targets.begin(), core.store.targets.end()),
            (std::vector<std::string>{"ISS", "Moon", "", "Space Station"}));
  core.store.ClearTargets();
  EXPECT_TRUE(core.store.targets.empty());
}

struct DirectionCase {
  VECTOR3 dir;
  const char* word;
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
  *os << "(" << c.dir.x << ", " << c.dir.y << ", " << c.dir.z << ")";
}

class DirectionWordTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionWordTest, FirstMatchingTestGivesTheWord) {
  const auto& c = GetParam();
  // Compares the characters, since equal words need not share an address.
  EXPECT_STREQ(DirectionTypeWord(c.dir), c.word)
      << "(" << c.dir.x << ", " << c.dir.y << ", " << c.dir.z << ")";
}

// A component counts from 0.9999999999 upwards with no upper limit, so 5 passes while 0.8 in a
// unit vector does not. NaN and zero components meet no bound and end as "Mixed".
INSTANTIATE_TEST_SUITE_P(
    Vectors, DirectionWordTest,
    ::testing::Values(
        DirectionCase{{0, 0.99999999995, 0}, "Prograde"},
        DirectionCase{{0, 0.9999999999, 0}, "Prograde"},  // the bound itself
        DirectionCase{{0, 0.9999999998, 0}, "Mixed"}, DirectionCase{{0, -1, 0}, "Retrograde"},
        DirectionCase{{0, 0, 1}, "Orbit Normal"}, DirectionCase{{0, 0, -1}, "Orbit Antinormal"},
        DirectionCase{{1, 0, 0}, "Orbit Outward"}, DirectionCase{{-1, 0, 0}, "Orbit Inward"},
        DirectionCase{{0.6, 0.8, 0}, "Mixed"},
        DirectionCase{{0, 1, 1}, "Prograde"},           // y is tested before z
        DirectionCase{{1, 0, -1}, "Orbit Antinormal"},  // z before x
        DirectionCase{{0, 0, 0}, "Mixed"}, DirectionCase{{kNaN, kNaN, kNaN}, "Mixed"},
        DirectionCase{{0, 5, 0}, "Prograde"}));  // not normalised

}  // namespace
